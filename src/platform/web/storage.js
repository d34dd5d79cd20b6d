// The player's files in the browser's storage: one IndexedDB record a file,
// shared by every tab of the page. The game's DOS asks, through the web
// host, for the stored files before it opens or locks a kept file and for
// a store after it closes or replaces one; each of these runs under one
// lock that all tabs share (Web Locks), so that a tab works on what is
// stored now and never stores over a newer copy. A store is one
// transaction: a tab that closes or dies in the middle leaves the old file
// or the new one. When the storage fails the game plays on with the files
// in the page's memory, and a line outside the picture says why.
// Each copy of the game on a site (each folder of its addresses) has a
// database and a lock of its own; one that has stored nothing yet takes
// the files that every copy shared before, which stay for the others.
Module['files'] = (function() {
  'use strict';
  const kDirectory = '/persist/morlex';
  // The store and record shape of the page's earlier file system, and the
  // database that all copies on the site shared then.
  const kSharedDatabase = '/persist';
  const kDatabase = 'morlex-files ' + Module.page.folder;
  const kDatabaseVersion = 21;
  const kStore = 'FILE_DATA';
  const kFileMode = 0o100666;
  const kLockName = kDatabase;

  const state = {
    // For tests: loads and stores done, and why storing fails now ('' when
    // it works).
    loads: 0,
    stores: 0,
    failure: '',
  };
  let database = null;
  let opening = null;
  // Each stored file as this tab last read or wrote it: the record's time
  // stamp and bytes. A store over a record that has changed since would
  // store an older copy.
  const known = new Map();
  // Every operation runs after the one before, under the lock.
  let queue = Promise.resolve();
  let release = null;  // lets the lock go, while this tab holds it
  let holds = 0;       // locks of the game's that want the lock kept
  let lastTicket = 0, readyTicket = 0;
  const abandoned = new Set();
  let adopted = false;  // whether this tab has looked for the shared files

  function fail(reason) {
    state.failure = reason;
    const line = document.getElementById('storage-failure');
    if (!line) return;
    const shown = !line.hidden;
    line.textContent = 'High scores cannot be kept in this browser: ' +
        reason + '.';
    line.hidden = false;
    // The picture makes room for the line.
    if (!shown) window.dispatchEvent(new Event('resize'));
  }

  function works() {
    if (!state.failure) return;
    state.failure = '';
    const line = document.getElementById('storage-failure');
    if (!line) return;
    line.hidden = true;
    window.dispatchEvent(new Event('resize'));
  }

  function describe(error) {
    if (!error) return 'unknown error';
    if (error.name && error.message) return `${error.name}: ${error.message}`;
    return String(error.name || error.message || error);
  }

  // The database, opened once; null (with the line shown) when it cannot
  // be, in which case the next operation tries again.
  function open() {
    if (database) return Promise.resolve(database);
    if (opening) return opening;
    opening = new Promise((resolve) => {
      const done = (value, reason) => {
        opening = null;
        if (reason) fail(reason);
        resolve(value);
      };
      let request;
      try {
        if (!window.indexedDB)
          return done(null, 'this browser gives the page no IndexedDB');
        request = window.indexedDB.open(kDatabase, kDatabaseVersion);
      } catch (error) {
        return done(null, 'its storage cannot be opened (' + describe(error) + ')');
      }
      request.onupgradeneeded = () => {
        const db = request.result;
        const store = db.objectStoreNames.contains(kStore) ?
            request.transaction.objectStore(kStore) :
            db.createObjectStore(kStore);
        if (!store.indexNames.contains('timestamp'))
          store.createIndex('timestamp', 'timestamp', {unique: false});
      };
      request.onsuccess = () => {
        database = request.result;
        // Another tab's newer page may need the database changed.
        database.onversionchange = () => {
          database.close();
          database = null;
        };
        done(database, '');
      };
      request.onerror = (event) => {
        event.preventDefault();
        done(null, 'its storage cannot be opened (' + describe(request.error) + ')');
      };
      request.onblocked = () =>
          done(null, 'another tab of the page keeps its storage closed');
    });
    return opening;
  }

  function takeLock() {
    if (release || !navigator.locks) return Promise.resolve();
    return new Promise((granted) => {
      navigator.locks
          .request(kLockName, () => new Promise((letGo) => {
            release = () => {
              release = null;
              letGo();
            };
            granted();
          }))
          .catch(() => granted());
    });
  }

  function letLockGo() {
    if (holds === 0 && release) release();
  }

  function inPlayerDirectory(path) {
    return path.startsWith(kDirectory + '/');
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i)
      if (a[i] !== b[i]) return false;
    return true;
  }

  // The records of the player's directory in `db`: {records} or, when they
  // cannot be read, {error}.
  function readRecords(db) {
    return new Promise((resolve) => {
      const records = [];
      let transaction;
      try {
        transaction = db.transaction([kStore], 'readonly');
        const store = transaction.objectStore(kStore);
        const range = IDBKeyRange.bound(kDirectory + '/', kDirectory + '/\uffff');
        const cursor = store.openCursor(range);
        cursor.onsuccess = () => {
          const at = cursor.result;
          if (!at) return;
          records.push({path: String(at.key), record: at.value});
          at.continue();
        };
      } catch (error) {
        return resolve({error});
      }
      transaction.oncomplete = () => resolve({records});
      transaction.onerror = transaction.onabort = (event) => {
        if (event) event.preventDefault();
        resolve({error: transaction.error});
      };
    });
  }

  // What the database that all copies shared holds for the player; it is
  // not made where it is missing.
  function sharedRecords() {
    return new Promise((resolve) => {
      let request;
      try {
        request = window.indexedDB.open(kSharedDatabase);
      } catch (error) {
        return resolve([]);
      }
      request.onupgradeneeded = () => request.transaction.abort();
      request.onerror = (event) => {
        event.preventDefault();
        resolve([]);
      };
      request.onsuccess = () => {
        const db = request.result;
        readRecords(db).then((read) => {
          db.close();
          resolve(read.records || []);
        });
      };
    });
  }

  // A copy that has stored nothing yet starts from the shared files, as
  // they are: true when it has taken any.
  async function adoptSharedFiles(db) {
    const shared = await sharedRecords();
    if (shared.length === 0) return false;
    return new Promise((resolve) => {
      const refused = (error) => {
        fail('the records kept before cannot be copied (' + describe(error) + ')');
        resolve(false);
      };
      let transaction;
      try {
        transaction = db.transaction([kStore], 'readwrite');
        const store = transaction.objectStore(kStore);
        for (const entry of shared) store.put(entry.record, entry.path);
      } catch (error) {
        return refused(error);
      }
      transaction.oncomplete = () => resolve(true);
      transaction.onerror = transaction.onabort = (event) => {
        if (event) event.preventDefault();
        refused(transaction.error);
      };
    });
  }

  // Every stored file that this tab does not have as stored: the page's
  // copy replaced by it. A file that only the page has stays.
  async function load() {
    const db = await open();
    if (!db) return;
    let read = await readRecords(db);
    if (read.records && !adopted) {
      adopted = true;
      if (read.records.length === 0 && await adoptSharedFiles(db))
        read = await readRecords(db);
    }
    if (!read.records) {
      fail('its storage cannot be read (' + describe(read.error) + ')');
      return;
    }
    // (The build's minifier drops a destructuring loop variable.)
    for (const entry of read.records) {
      const path = entry.path, record = entry.record;
      if (!record || !record.contents || !record.timestamp) continue;
      const stamp = new Date(record.timestamp).getTime();
      const mine = known.get(path);
      if (mine && mine.stamp === stamp) continue;
      const bytes = new Uint8Array(record.contents);
      FS.mkdirTree(kDirectory);
      FS.writeFile(path, bytes);
      known.set(path, {stamp, bytes});
    }
    ++state.loads;
  }

  // The files of the player's directory that differ from what is stored.
  function changedFiles() {
    const changed = [];
    let names = [];
    try {
      names = FS.readdir(kDirectory);
    } catch (error) {
      return changed;
    }
    for (const name of names) {
      const path = kDirectory + '/' + name;
      let bytes;
      try {
        if (!FS.isFile(FS.stat(path).mode)) continue;
        bytes = FS.readFile(path);
      } catch (error) {
        continue;
      }
      const mine = known.get(path);
      if (!mine || !sameBytes(mine.bytes, bytes)) changed.push({path, bytes});
    }
    return changed;
  }

  // One transaction for all of them: each record is put only where it is
  // still the one this tab knows.
  async function put(files) {
    if (files.length === 0) return;
    const db = await open();
    if (!db) return;
    await new Promise((resolve) => {
      const written = [];
      let newer = false, thrown = null;
      let transaction;
      try {
        transaction = db.transaction([kStore], 'readwrite');
        const store = transaction.objectStore(kStore);
        for (const file of files) {
          const request = store.get(file.path);
          request.onsuccess = () => {
            const stored = request.result;
            const storedStamp =
                stored && stored.timestamp ? new Date(stored.timestamp).getTime() : null;
            const mine = known.get(file.path);
            if (storedStamp !== null && (!mine || mine.stamp !== storedStamp)) {
              newer = true;
              return;
            }
            const stamp = Math.max(Date.now(), (storedStamp ?? 0) + 1);
            try {
              store.put(
                  {timestamp: new Date(stamp), mode: kFileMode, contents: file.bytes},
                  file.path);
              written.push({path: file.path, stamp, bytes: file.bytes});
            } catch (error) {
              thrown = error;
              transaction.abort();
            }
          };
        }
      } catch (error) {
        fail('it refused to store them (' + describe(error) + ')');
        return resolve();
      }
      transaction.oncomplete = () => {
        for (const file of written) known.set(file.path, file);
        ++state.stores;
        if (newer)
          fail('another tab changed them at the same time, and its copy stays');
        else
          works();
        resolve();
      };
      transaction.onerror = transaction.onabort = (event) => {
        if (event) event.preventDefault();
        fail('it refused to store them (' +
             describe(thrown || transaction.error) + ')');
        resolve();
      };
    });
  }

  function enqueue(work) {
    queue = queue.then(work).catch((error) => {
      console.error('morlex: the stored files:', error);
    });
  }

  function wakeHost() {
    if (Module.page && Module.page.wakeNow) Module.page.wakeNow();
  }

  // The database opens while the game starts, so that a failure is said
  // at once.
  Module['preRun'] = (Module['preRun'] || []).concat([() => {
    FS.mkdirTree(kDirectory);
    open();
  }]);

  return {
    state,

    // The stored files brought in, under the lock; kept held when `hold`
    // until the next store. Returns a ticket for broughtIn.
    bringIn(hold) {
      const ticket = ++lastTicket;
      enqueue(async () => {
        await takeLock();
        if (abandoned.delete(ticket)) {
          letLockGo();
          return;
        }
        await load();
        if (hold) ++holds;
        readyTicket = ticket;
        letLockGo();
        wakeHost();
      });
      return ticket;
    },

    broughtIn(ticket) {
      return readyTicket >= ticket ? 1 : 0;
    },

    // The game has gone on without: nothing is brought in for it any more.
    giveUp(ticket) {
      if (readyTicket < ticket) abandoned.add(ticket);
    },

    // What the player's directory holds now, stored as it is at this call;
    // the lock goes when no lock of the game's holds it any more.
    store() {
      const files = changedFiles();
      enqueue(async () => {
        await takeLock();
        try {
          await put(files);
        } finally {
          if (holds > 0) --holds;
          letLockGo();
        }
      });
    },

    // For tests: a stored file replaced at once, outside any game's use of
    // it; settles once it is stored.
    storeFile(name, bytes) {
      const path = kDirectory + '/' + name;
      return new Promise((resolve, reject) => enqueue(async () => {
        await takeLock();
        try {
          await load();
          FS.writeFile(path, new Uint8Array(bytes));
          await put([{path, bytes: new Uint8Array(bytes)}]);
          state.failure ? reject(new Error(state.failure)) : resolve();
        } finally {
          letLockGo();
        }
      }));
    },
  };
})();
