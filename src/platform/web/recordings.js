// Recordings in the page. A live run is always written down (web_host.cpp),
// and "Save recording" downloads it as it stands, in the desktop's format,
// for a bug report; `morlex --replay=FILE` plays it back. The page plays a
// recording too: one named by its `replay` parameter (an address), or a
// file dropped on the page, which the page keeps for the reload that
// plays it.
Module['recordings'] = (function() {
  'use strict';
  const kRecordingPath = '/tmp/morlex.mrr';
  const kReplayPath = '/tmp/replay.mrr';
  const kDroppedKey = 'morlex-dropped-recording ' + Module.page.folder;

  const query = new URLSearchParams(location.search);
  // A recording carried in its address whole is named by what it is.
  const replayName = query.has('dropped') ?
      (query.get('dropped') || 'the dropped recording') :
      /^data:/i.test(query.get('replay') || '') ? 'the recording' :
                                                  (query.get('replay') || '');

  function twoDigits(number) {
    return String(number).padStart(2, '0');
  }

  function fileName() {
    const now = new Date();
    return 'morlex-' + now.getFullYear() + twoDigits(now.getMonth() + 1) +
        twoDigits(now.getDate()) + '-' + twoDigits(now.getHours()) +
        twoDigits(now.getMinutes()) + twoDigits(now.getSeconds()) + '.mrr';
  }

  function save() {
    let bytes;
    try {
      bytes = FS.readFile(kRecordingPath);
    } catch (error) {
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(
        new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = fileName();
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // A dropped recording is kept in the tab's session storage and played
  // after a reload, which starts the program afresh.
  function onDrop(event) {
    event.preventDefault();
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (!file) return;
    file.text().then((text) => {
      try {
        sessionStorage.setItem(
            kDroppedKey, JSON.stringify({name: file.name, text}));
      } catch (error) {
        window.alert(
            `${file.name} is too large to play from a drop here; ` +
            'serve it beside the page and open ?replay=' + file.name);
        return;
      }
      const next = new URL(location.href);
      next.search = '?dropped=' + encodeURIComponent(file.name);
      location.assign(next.href);
    });
  }

  function install() {
    const button = document.getElementById('save-recording');
    if (button) {
      button.hidden = replayName !== '';
      button.addEventListener('click', save);
    }
    window.addEventListener('dragover', (event) => event.preventDefault());
    window.addEventListener('drop', onDrop);
  }

  // The recording to play is in the page's file system before the program
  // starts; one that cannot be had leaves no file, and the program says so.
  function prepare() {
    if (query.has('dropped')) {
      let kept = null;
      try {
        kept = JSON.parse(sessionStorage.getItem(kDroppedKey) || 'null');
      } catch (error) {
        kept = null;
      }
      if (kept && kept.name === query.get('dropped'))
        FS.writeFile(kReplayPath, kept.text);
      return;
    }
    if (!query.get('replay')) return;
    const address = query.get('replay');
    addRunDependency('replay');
    fetch(address)
        .then((response) => {
          if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
          return response.arrayBuffer();
        })
        .then((bytes) => FS.writeFile(kReplayPath, new Uint8Array(bytes)))
        .catch((error) => console.error(`morlex: cannot fetch ${address}:`, error))
        .finally(() => removeRunDependency('replay'));
  }

  Module['preRun'] = (Module['preRun'] || []).concat([prepare]);
  if (document.readyState === 'loading')
    document.addEventListener('DOMContentLoaded', install);
  else
    install();

  return {
    save,
    replayName() {
      return replayName;
    },
  };
})();
