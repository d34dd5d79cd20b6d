// The page's side of the web host: it gathers the player's input into a
// queue that the host drains at its wait points, wakes the host's sleep
// when something comes, draws what the host hands it onto the canvas,
// and plays the card's blocks through Web Audio (storage.js keeps the
// player's files, recordings.js the recordings). Nothing here runs on its
// own while the picture and the sound are still: no animation frame, no
// interval.
Module['page'] = (function() {
  'use strict';
  const kAudioLeadSeconds = 0.02;
  const kAudioRestMs = 3000;

  const query = new URLSearchParams(location.search);
  // The folder of the page's address: each copy of the game on a site keeps
  // what it stores under its own name.
  const folder = location.pathname.replace(/[^/]*$/, '');
  // The tests' `record` parameter keeps a list of the blocks played.
  const recording = query.get('record') === '1';
  const events = [];
  let wake = null;
  let stage, canvas, context;
  let image = null;
  let audio = null;      // the AudioContext, once the player has acted
  let audioNext = 0;     // when the next block starts, in context time
  let audioPlaying = 0;  // blocks scheduled and not yet ended
  let audioRest = null;  // lets the context go once it has been quiet
  let mouseButtons = 0;

  const state = {
    // For tests and for measurements: what the host does now.
    sleeping: false,
    forInput: false,  // the game waits for the player
    sleepUntil: 0,    // performance.now() time, Infinity for input
    wakes: 0,         // sleeps that have ended
    drawnRects: 0,
    audioBlocks: [],  // {frames, rateHz, channels, ended}, when recording
    ended: false,
    firstPictureMs: 0,
  };

  function push(event) {
    events.push(event);
    if (wake) {
      const resume = wake;
      wake = null;
      resume();
    }
  }

  function startAudio() {
    if (audio || !(window.AudioContext || window.webkitAudioContext)) return;
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      audio = new Context({latencyHint: 'interactive'});
    } catch (error) {
      audio = null;
      return;
    }
    if (audio.state === 'suspended') audio.resume();
    restAudioSoon();
  }

  // A context with nothing to play for a while is let go, as the desktop
  // closes an idle device: a running one renders silence all the while.
  // Sounds close together keep it running, without a resume's delay.
  function restAudioSoon() {
    clearTimeout(audioRest);
    audioRest = setTimeout(() => {
      if (audioPlaying === 0 && audio.state === 'running') audio.suspend();
    }, kAudioRestMs);
  }

  // Where the canvas would show the pointer's spot unzoomed (touch.js).
  function pointerPoint(event) {
    const [x, y] = Module.touch.pointPlaced(event.clientX, event.clientY);
    return [Math.floor(x), Math.floor(y)];
  }

  function setButtons(buttons) {
    if (buttons === mouseButtons) return;
    mouseButtons = buttons;
    push(['buttons', buttons]);
  }

  function onPointer(event) {
    event.preventDefault();
    if (event.type === 'pointerdown') {
      startAudio();
      if (stage.setPointerCapture) stage.setPointerCapture(event.pointerId);
    }
    if (event.pointerType === 'touch') {
      Module.touch.onFinger(event);
      return;
    }
    const [x, y] = pointerPoint(event);
    push(['move', x, y]);
    setButtons(event.type === 'pointercancel' ? 0 : event.buttons & 7);
  }

  function toggleFullscreen() {
    const element = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (element.requestFullscreen) {
      element.requestFullscreen().catch(() => {});
    }
  }

  function onKey(event) {
    startAudio();
    if (event.key === 'F11' || (event.key === 'Enter' && event.altKey)) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    // The browser keeps its own shortcuts.
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    // The game needs no Tab, which moves between the page's own buttons;
    // a focused button keeps the keys that press it.
    if (event.key === 'Tab') return;
    if ((event.key === 'Enter' || event.key === ' ') &&
        event.target instanceof HTMLButtonElement)
      return;
    if (event.key === 'Unidentified' || event.key === 'Process' ||
        event.isComposing)
      return;
    push(['key', event.key]);
    if (!/^F\d+$/.test(event.key)) event.preventDefault();
  }

  function install() {
    stage = document.getElementById('stage');
    canvas = document.getElementById('screen');
    context = canvas.getContext('2d', {alpha: false});
    for (const type of
             ['pointerdown', 'pointermove', 'pointerup', 'pointercancel'])
      stage.addEventListener(type, onPointer);
    for (const type of ['contextmenu', 'wheel', 'touchstart', 'dblclick'])
      stage.addEventListener(
          type, (event) => event.preventDefault(), {passive: false});
    window.addEventListener('keydown', onKey);
    window.addEventListener('resize', () => push(['resize']));
    document.addEventListener('fullscreenchange', () => push(['resize']));
    // A release that happens elsewhere never comes here.
    window.addEventListener('blur', () => setButtons(0));
    const button = document.getElementById('fullscreen');
    if (button) button.addEventListener('click', toggleFullscreen);
    Module.touch.install({stage, canvas, push, startAudio});
  }

  // The page's BLASTER parameter sets the sound card as the variable of
  // that name does on the desktop.
  function setEnvironment() {
    if (query.has('BLASTER')) ENV['BLASTER'] = query.get('BLASTER');
  }

  Module['preRun'] = (Module['preRun'] || []).concat([setEnvironment]);

  return {
    state,
    query,
    folder,
    install,

    // A wait point's sleep: until `ms` pass, or at once when input comes.
    sleep(ms, forInput) {
      if (events.length > 0 || ms <= 0) return Promise.resolve();
      return new Promise((resolve) => {
        state.sleeping = true;
        state.forInput = Boolean(forInput);
        state.sleepUntil = ms === Infinity ? Infinity : performance.now() + ms;
        const done = () => {
          state.sleeping = false;
          ++state.wakes;
          if (timer !== null) clearTimeout(timer);
          wake = null;
          resolve();
        };
        // Timers count whole milliseconds; one that fired early would cost
        // a second wake-up for the rest.
        const timer = ms === Infinity ? null : setTimeout(done, Math.ceil(ms));
        wake = done;
      });
    },

    // Ends a sleep without an event: something the host waits for outside
    // the game (a stored file) has come.
    wakeNow() {
      if (!wake) return;
      const resume = wake;
      wake = null;
      resume();
    },

    // The next queued event for the host: its kind (0 for none) returned,
    // two numbers into `numbers` and a key's name into `text`.
    takeEventInto(numbers, text, textSize) {
      const event = events.shift();
      if (!event) return 0;
      HEAP32[numbers >> 2] = event[1] | 0;
      HEAP32[(numbers >> 2) + 1] = event[2] | 0;
      if (event[0] === 'key') stringToUTF8(event[1], text, textSize);
      return {move: 1, buttons: 2, key: 3, resize: 4}[event[0]] || 0;
    },

    timeOfDay() {
      const fixed = Number(query.get('time') ?? NaN);
      if (query.has('time') && fixed >= 0 && fixed < 86400) return fixed;
      const now = new Date();
      return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() +
          now.getMilliseconds() / 1000;
    },

    // The host's wait after the end: it never comes back.
    halt() {
      return new Promise(() => {});
    },

    pendingEvents() {
      return events.length;
    },

    // The stage's size in CSS pixels and in device pixels, as four numbers.
    sizeInto(out) {
      const ratio = window.devicePixelRatio || 1;
      const width = stage.clientWidth, height = stage.clientHeight;
      const size = [
        width, height, Math.round(width * ratio), Math.round(height * ratio)
      ];
      for (let i = 0; i < 4; ++i) HEAP32[(out >> 2) + i] = size[i];
    },

    placeCanvas(x, y, width, height) {
      const style = canvas.style;
      style.left = x + 'px';
      style.top = y + 'px';
      style.width = width + 'px';
      style.height = height + 'px';
    },

    draw(pixels, width, height, x, y, w, h) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        image = null;
      }
      const bytes = width * height * 4;
      if (!image || image.data.buffer !== HEAPU8.buffer ||
          image.data.byteOffset !== pixels)
        image = new ImageData(
            new Uint8ClampedArray(HEAPU8.buffer, pixels, bytes), width, height);
      context.putImageData(image, 0, 0, x, y, w, h);
      ++state.drawnRects;
      if (!state.firstPictureMs) {
        state.firstPictureMs = performance.now();
        if (Module['onFirstPicture']) Module['onFirstPicture']();
      }
    },

    // For tests: a file of the page's file system as text.
    readText(path) {
      try {
        return FS.readFile(path, {encoding: 'utf8'});
      } catch (error) {
        return null;
      }
    },

    // One block of the card, scheduled right behind the one before so that
    // they meet without a gap; the browser resamples it to its own rate.
    queueAudio(samples, frames, rateHz, channels) {
      if (!audio || audio.state === 'closed') return;
      let buffer;
      try {
        buffer = audio.createBuffer(channels, frames, rateHz);
      } catch (error) {
        return;
      }
      for (let c = 0; c < channels; ++c) {
        const out = buffer.getChannelData(c);
        for (let i = 0; i < frames; ++i)
          out[i] = (HEAPU8[samples + i * channels + c] - 128) / 128;
      }
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      if (audio.state === 'suspended') audio.resume();
      const start = Math.max(audioNext, audio.currentTime + kAudioLeadSeconds);
      source.start(start);
      audioNext = start + frames / rateHz;
      ++audioPlaying;
      const block = {frames, rateHz, channels, ended: false};
      clearTimeout(audioRest);
      source.onended = () => {
        block.ended = true;
        if (--audioPlaying === 0) restAudioSoon();
      };
      if (recording) state.audioBlocks.push(block);
    },

    audioFigures() {
      if (!audio) return null;
      return {
        rateHz: audio.sampleRate,
        baseLatency: audio.baseLatency,
        outputLatency: audio.outputLatency || 0,
        leadSeconds: kAudioLeadSeconds
      };
    },

    // The program has ended: the last screen stays, with a way back in.
    end(status, message) {
      state.ended = true;
      // The game no longer draws its own pointer.
      canvas.classList.add('ended');
      if (message) console.error('morlex:' + message);
      const panel = document.getElementById('ended');
      if (panel) {
        panel.hidden = false;
        const text = document.getElementById('ended-message');
        if (text && message) text.textContent = message.trim();
        const again = document.getElementById('again');
        if (again) {
          again.onclick = () => location.reload();
          again.focus();
        }
      }
      if (audio) audio.close().catch(() => {});
      return status;
    },
  };
})();
