// The high scores in the browser's storage, in Debian's chromium: tabs of
// one profile that each win a game keep each other's records, a tab that
// only lists them stores nothing over a newer one, a renderer killed in
// the middle of a store leaves a whole file, and storage that fails is
// said in a line outside the picture while the game plays on. Copies of
// the game in two folders of one site keep records of their own, and a
// copy finds the records that all copies on the site shared before.
//   node storage.test.mjs SITE_FOLDER NATIVE_TOOLS_FOLDER
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {boardOf, findChromium, headlessReference, kViewport, launchBrowser, letterKey, Player, serveFolder, temporaryFolder, testArguments, waitIdle, withSnaps} from './support.mjs';

const [site, tools] = testArguments();
const work = temporaryFolder('morlex-web-storage-');
const kScoresPath = '/persist/morlex/morlex.hsc';
const kRecordBytes = 21;
const kFileBytes = 60 * kRecordBytes;
let server, address;
const browsers = [];
const servers = [];

before(async () => {
  assert.ok(
      site && fs.existsSync(path.join(site, 'index.html')),
      `no built page in '${site}'`);
  assert.ok(findChromium(), 'no chromium on PATH (or in $CHROMIUM)');
  ({server, address} = await serveFolder(site));
});

after(async () => {
  for (const browser of browsers) await browser.close().catch(() => {});
  if (server) server.kill();
  for (const other of servers) other.kill();
  fs.rmSync(work, {recursive: true, force: true});
});

async function freshBrowser(name) {
  const browser = await launchBrowser(path.join(work, name));
  browsers.push(browser);
  return browser;
}

// A page of the game at the fixed time of day that seeds the mines;
// `prepares` run before the page's own script.
function openGame(browser, ...prepares) {
  return openGameAt(browser, address, ...prepares);
}

async function openGameAt(browser, at, ...prepares) {
  const page = await browser.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  for (const prepare of prepares) await page.evaluateOnNewDocument(prepare);
  await page.setViewport(kViewport);
  await page.goto(`${at}?time=36000&record=1`);
  await waitIdle(page);
  return page;
}

// From the sound question: a won game with `mines` mines, the winner's
// name typed, back at the menu. A win takes a second at least: a time of
// 0 s is no record.
// `confirm` false leaves the name typed, its OK not yet clicked.
async function winGame(page, mines, name, confirm = true) {
  await page.bringToFront();
  const player = new Player(page);
  await player.play(`
    key 2
    click 232 152
    click 100 64
    ${'click 160 120\n'.repeat((80 - mines) / 5)}
    click 220 144`);
  const board = await boardOf(
      tools, await player.recording(), path.join(work, `board-${name}`));
  assert.equal(board.mines.length, mines);
  const clicks = board.safe.map((p) => `click ${p.join(' ')}`);
  await player.play(clicks.slice(0, -1).join('\n'));
  await player.play(`wait 1.2\n${clicks.at(-1)}\nclick 200 96`);
  await player.play([...name].map((l) => `click ${letterKey(l)}`).join('\n'));
  if (confirm) await player.play('click 216 144');
  return player;
}

// From the menu: the HIGH-SCORES page, snapped as `snap`.
async function openHighScores(player, snap) {
  await player.page.bringToFront();
  await player.play(`click 160 64\nsnap ${snap}`);
}

function backToMenu(player) {
  return player.play('click 280 168');
}

// The names in a high-score file's records, by mine count.
function winners(bytes) {
  const found = {};
  for (let at = 0; at + kRecordBytes <= bytes.length; at += kRecordBytes) {
    const seconds = bytes.readInt32LE(at + 17);
    if (seconds === 0) continue;
    found[bytes.readInt16LE(at)] =
        bytes.subarray(at + 2, at + 17).toString('latin1').trim();
  }
  return found;
}

async function pageFile(page) {
  const bytes = await page.evaluate(
      (file) => {
        try {
          return [...FS.readFile(file)];
        } catch (error) {
          return null;
        }
      },
      kScoresPath);
  return bytes && Buffer.from(bytes);
}

// What IndexedDB holds for the file now, read beside the game: in the
// database of the page's copy, or in `database`.
async function storedFile(page, database = null) {
  const bytes = await page.evaluate((file, database) => new Promise((resolve) => {
    const request = indexedDB.open(
        database ?? 'morlex-files ' + location.pathname.replace(/[^/]*$/, ''));
    request.onsuccess = () => {
      const db = request.result;
      const get =
          db.transaction(['FILE_DATA']).objectStore('FILE_DATA').get(file);
      get.onsuccess = () => {
        db.close();
        resolve(get.result ? [...get.result.contents] : null);
      };
    };
    request.onerror = () => resolve(null);
  }), kScoresPath, database);
  return bytes && Buffer.from(bytes);
}

// The page's recording, with its snaps, replayed on the headless host: it
// shows the pictures that the page showed.
async function expectHeadlessPictures(player, name) {
  const recording = withSnaps(await player.recording(), player.snaps);
  const reference =
      await headlessReference(tools, recording, path.join(work, name));
  assert.equal(reference.status, 0, `the headless replay: ${reference.said}`);
  return recording;
}

test(
    'two tabs that each win keep both records, which both list and a ' +
        'third tab finds',
    async () => {
      const browser = await freshBrowser('two-tabs');
      const first = await openGame(browser);
      const second = await openGame(browser);
      const firstPlayer = await winGame(first, 5, 'AAA');
      const secondPlayer = await winGame(second, 10, 'BBB');
      const both = {5: 'AAA', 10: 'BBB'};
      for (const [page, player] of
               [[first, firstPlayer], [second, secondPlayer]]) {
        await openHighScores(player, 'list');
        assert.deepEqual(winners(await pageFile(page)), both);
        await backToMenu(player);
      }
      assert.deepEqual(winners(await storedFile(first)), both);

      const third = await openGame(browser);
      const thirdPlayer = new Player(third);
      await thirdPlayer.play('key 2\nclick 232 152');
      await openHighScores(thirdPlayer, 'third-list');
      const recording =
          await expectHeadlessPictures(thirdPlayer, 'third-list');
      const found = /^file MORLEX\.HSC \d+ ([0-9a-f]+)$/im.exec(recording);
      assert.ok(found, 'the third tab found no high-score file');
      assert.deepEqual(winners(Buffer.from(found[1], 'hex')), both);
      for (const page of [first, second, third])
        assert.deepEqual(page.problems, []);
    });

test(
    'a stale tab that only lists the scores leaves the newer record ' +
        'another tab stored',
    async () => {
      const browser = await freshBrowser('stale');
      const stale = await openGame(browser);
      const stalePlayer = new Player(stale);
      await stalePlayer.play('key 2\nclick 232 152');
      await openHighScores(stalePlayer, 'before');
      await backToMenu(stalePlayer);
      const fresh = await openGame(browser);
      await winGame(fresh, 15, 'NEW');
      await openHighScores(stalePlayer, 'after');
      await backToMenu(stalePlayer);
      assert.deepEqual(winners(await pageFile(stale)), {15: 'NEW'});
      assert.deepEqual(winners(await storedFile(fresh)), {15: 'NEW'});
    });

// The process ids of the browser's renderers.
async function renderers(browser) {
  const session = await browser.target().createCDPSession();
  const {processInfo} = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  return processInfo.filter((info) => info.type === 'renderer')
      .map((info) => info.id);
}

// Whether the page still runs its script within `ms`.
async function responds(page, ms) {
  return Promise.race([
    page.evaluate(() => true).catch(() => false),
    new Promise((resolve) => setTimeout(() => resolve(false), ms)),
  ]);
}

test(
    'a renderer killed in the middle of a store leaves a whole file, ' +
        'which the next page lists',
    async () => {
      const browser = await freshBrowser('killed');
      const seed = await openGame(browser);
      await winGame(seed, 5, 'OLD');
      const old = await storedFile(seed);
      assert.equal(old.length, kFileBytes);
      await seed.close();
      // The store's record is put and then the page stops before the
      // transaction can commit, so that the kill comes in the middle.
      const victim = await openGame(browser, () => {
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function(...rest) {
          const result = put.apply(this, rest);
          if (window.holdStores) {
            const until = Date.now() + 20000;
            while (Date.now() < until) {
              // the renderer is held here until it is killed
            }
          }
          return result;
        };
      });
      const victimPlayer = await winGame(victim, 10, 'CUT', false);
      await victimPlayer.play('move 216 144');
      await waitIdle(victim);
      await victim.evaluate(() => {
        window.holdStores = true;
      });
      // The page may stop at the press already: the click is not awaited.
      victim.mouse.down()
          .then(() => victim.mouse.up())
          .catch(() => {});
      let held = false;
      for (let i = 0; i < 50 && !held; ++i) {
        held = !(await responds(victim, 500));
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      assert.ok(held, 'the store never began');
      // Which renderer is the page's cannot be asked: all of them go, and
      // the page is opened again on the same profile.
      for (const id of await renderers(browser)) process.kill(id, 'SIGKILL');
      await browser.close();
      const again = await freshBrowser('killed');
      const player = new Player(await openGame(again));
      await player.play('key 2\nclick 232 152');
      await openHighScores(player, 'after-kill');
      const recording = await expectHeadlessPictures(player, 'after-kill');
      const found = /^file MORLEX\.HSC (\d+) ([0-9a-f]+)$/im.exec(recording);
      assert.ok(found, 'the next page found no high-score file');
      const listed = Buffer.from(found[2], 'hex');
      assert.equal(listed.length, kFileBytes);
      const names = winners(listed);
      assert.ok(
          JSON.stringify(names) === JSON.stringify({5: 'OLD'}) ||
              JSON.stringify(names) === JSON.stringify({5: 'OLD', 10: 'CUT'}),
          `the file after the kill holds ${JSON.stringify(names)}`);
    });

// Faults of the browser's storage, put in before the page's own script.
const kFaults = [
  {
    name: 'no IndexedDB',
    inject: () => {
      Object.defineProperty(window, 'indexedDB', {value: undefined});
    },
    reason: /no IndexedDB/,
  },
  {
    name: 'an open that throws',
    inject: () => {
      IDBFactory.prototype.open = () => {
        throw new DOMException('The storage is switched off', 'SecurityError');
      };
    },
    reason: /cannot be opened \(SecurityError: The storage is switched off\)/,
  },
  {
    // The first store fails (the empty file made at the first win), the
    // next one (the record) works.
    name: 'a store over the quota',
    inject: () => {
      const put = IDBObjectStore.prototype.put;
      let failures = 1;
      IDBObjectStore.prototype.put = function(...rest) {
        if (failures-- > 0)
          throw new DOMException('The quota is used up', 'QuotaExceededError');
        return put.apply(this, rest);
      };
    },
    reason: /refused to store them \(QuotaExceededError: The quota is used up\)/,
    recovers: true,
  },
];

for (const fault of kFaults) {
  test(
      `with ${fault.name} the game plays and a line outside the picture ` +
          'says why the scores cannot be kept',
      async () => {
        const browser = await freshBrowser(fault.name.replace(/\W+/g, '-'));
        const page = await openGame(browser, fault.inject, () => {
          // Every text the line shows.
          window.storageLines = [];
          document.addEventListener('DOMContentLoaded', () => {
            const line = document.getElementById('storage-failure');
            new MutationObserver(() => {
              if (!line.hidden) window.storageLines.push(line.textContent);
            }).observe(line, {attributes: true, childList: true});
          });
        });
        const player = await winGame(page, 5, 'LOW');
        await openHighScores(player, 'listed');
        await expectHeadlessPictures(player, fault.name.replace(/\W+/g, '-'));
        assert.deepEqual(winners(await pageFile(page)), {5: 'LOW'});
        const lines = await page.evaluate(() => window.storageLines);
        assert.ok(
            lines.some((line) => fault.reason.test(line)),
            `the line said ${JSON.stringify(lines)}`);
        const shown = await page.$eval('#storage-failure', (line) => {
          const box = line.getBoundingClientRect();
          const picture = document.getElementById('screen').getBoundingClientRect();
          return {
            hidden: line.hidden,
            outside: box.bottom <= picture.top || box.top >= picture.bottom,
          };
        });
        if (fault.recovers) {
          assert.equal(shown.hidden, true, 'a store that worked left the line');
          assert.deepEqual(winners(await storedFile(page)), {5: 'LOW'});
        } else {
          assert.deepEqual(shown, {hidden: false, outside: true});
        }
        assert.deepEqual(page.problems, []);
      });
}

// The built page in two folders of one site, served on its own port.
async function twoCopies(name) {
  const folder = path.join(work, name);
  for (const copy of ['a', 'b']) {
    fs.mkdirSync(folder, {recursive: true});
    fs.symlinkSync(path.resolve(site), path.join(folder, copy));
  }
  const served = await serveFolder(folder);
  servers.push(served.server);
  return {a: `${served.address}a/index.html`, b: `${served.address}b/`};
}

// From the sound question: the names that the HIGH-SCORES page lists.
async function listedWinners(page, snap) {
  const player = new Player(page);
  await player.play('key 2\nclick 232 152');
  await openHighScores(player, snap);
  await backToMenu(player);
  return winners((await pageFile(page)) ?? Buffer.alloc(0));
}

async function reopen(page) {
  await page.reload();
  await waitIdle(page);
}

test(
    'copies of the game in two folders of a site keep their own records, ' +
        'each across a reload',
    async () => {
      const at = await twoCopies('separate');
      const browser = await freshBrowser('separate');
      const a = await openGameAt(browser, at.a);
      const b = await openGameAt(browser, at.b);
      await winGame(a, 5, 'AAA');
      assert.deepEqual(await listedWinners(b, 'b-before'), {});
      await reopen(b);
      await winGame(b, 10, 'BBB');
      for (const [page, expected] of [[a, {5: 'AAA'}], [b, {10: 'BBB'}]]) {
        await reopen(page);
        assert.deepEqual(await listedWinners(page, 'reloaded'), expected);
        assert.deepEqual(winners(await storedFile(page)), expected);
        assert.deepEqual(page.problems, []);
      }
    });

// A high-score file whose records hold these names, by mine count, each
// at 42 seconds.
function scoresFile(names) {
  const bytes = Buffer.alloc(kFileBytes, ' ');
  for (let record = 0; record < 60; ++record) {
    const at = record * kRecordBytes;
    const mines = 5 * (record + 1);
    bytes.writeInt16LE(mines, at);
    bytes.writeInt32LE(names[mines] ? 42 : 0, at + 17);
    if (names[mines]) bytes.write(names[mines], at + 2, 'latin1');
  }
  return bytes;
}

// Puts `bytes` as the high-score file into the database that all copies
// on the site shared, as the page's earlier file system kept it.
async function storeShared(page, bytes) {
  await page.evaluate((file, contents) => new Promise((resolve, reject) => {
    const request = indexedDB.open('/persist', 21);
    request.onupgradeneeded = () => {
      const store = request.result.createObjectStore('FILE_DATA');
      store.createIndex('timestamp', 'timestamp', {unique: false});
    };
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction(['FILE_DATA'], 'readwrite');
      transaction.objectStore('FILE_DATA').put(
          {timestamp: new Date(), mode: 0o100666,
           contents: new Uint8Array(contents)},
          file);
      transaction.oncomplete = () => {
        db.close();
        resolve();
      };
      transaction.onerror = () => reject(transaction.error);
    };
    request.onerror = () => reject(request.error);
  }), kScoresPath, [...bytes]);
}

test(
    'each copy finds the records that all copies shared before, which ' +
        'stay, and keeps its own once it has them',
    async () => {
      const at = await twoCopies('shared');
      const browser = await freshBrowser('shared');
      const listing = await browser.newPage();
      await listing.goto(at.b.replace(/b\/$/, ''));
      await storeShared(listing, scoresFile({15: 'OLD'}));
      const a = await openGameAt(browser, at.a);
      const b = await openGameAt(browser, at.b);
      for (const page of [a, b]) {
        assert.deepEqual(await listedWinners(page, 'shared'), {15: 'OLD'});
        assert.deepEqual(winners(await storedFile(page)), {15: 'OLD'});
      }
      assert.deepEqual(
          winners(await storedFile(a, '/persist')), {15: 'OLD'});
      // The shared file changes later (a page of an earlier build): a copy
      // that has its own records keeps them.
      await storeShared(listing, scoresFile({15: 'OLD', 20: 'NEW'}));
      await reopen(a);
      assert.deepEqual(await listedWinners(a, 'later'), {15: 'OLD'});
      for (const page of [a, b]) assert.deepEqual(page.problems, []);
    });
