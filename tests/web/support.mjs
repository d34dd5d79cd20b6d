// What the browser tests share: Debian's chromium started headless on a
// fresh profile, the built page served on 127.0.0.1, a player who steps
// through a script in the tests' format with real pointer and key events,
// and the headless host's pictures for the recording that the page made.
import {execFile, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {promisify} from 'node:util';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const run = promisify(execFile);

export const kRecordingPath = '/tmp/morlex.mrr';
// The page's viewport: the picture fills it at four times its size across.
export const kViewport = {
  width: 1280,
  height: 960
};

// $CHROMIUM, else the first chromium on PATH.
export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const directory of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(directory, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

export async function launchBrowser(profile) {
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--autoplay-policy=user-gesture-required',
  ];
  // Chromium's sandbox refuses to run as root; players are not root.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir: profile,
    args,
    ignoreDefaultArgs: ['--enable-automation'],
  });
}

// python3's own server on a free loopback port; resolves to the address.
export function serveFolder(folder) {
  return startServer(
      ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1'], folder);
}

// The server of make web-run (scripts/serve_site.py), which sends the
// compressed copies, on a free loopback port.
export function serveSite(folder) {
  const script = new URL('../../scripts/serve_site.py', import.meta.url);
  return startServer(
      ['-u', script.pathname, folder, '--port', '0', '--quiet'], folder);
}

function startServer(args, folder) {
  return new Promise((resolve, reject) => {
    const server = spawn(
        'python3', args, {cwd: folder, stdio: ['ignore', 'pipe', 'pipe']});
    let said = '';
    const onData = (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) {
        server.stdout.off('data', onData);
        server.stdout.resume();
        server.stderr.resume();
        resolve({server, address: `http://127.0.0.1:${port[1]}/`});
      }
    };
    server.stdout.on('data', onData);
    server.on('error', reject);
    server.on(
        'exit', (code) => reject(new Error(`the server ended (${code})`)));
  });
}

export function temporaryFolder(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), name));
}

// Waits until the game waits for the player: its host sleeps with no event
// queued, for input or for a blink at least `marginMs` away.
export async function waitIdle(page, marginMs = 60, timeoutMs = 20000) {
  await page.waitForFunction((margin) => {
    const p = window.Module && Module.page;
    if (!p || !p.state.sleeping || !p.state.forInput || p.pendingEvents() > 0)
      return false;
    return p.state.sleepUntil - performance.now() >= margin;
  }, {timeout: timeoutMs, polling: 5}, marginMs);
}

// The canvas's pixels as the page drew them.
export async function canvasPicture(page) {
  const picture = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d')
                     .getImageData(0, 0, canvas.width, canvas.height)
                     .data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000)
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return {width: canvas.width, height: canvas.height, bytes: btoa(text)};
  });
  return {
    width: picture.width,
    height: picture.height,
    data: Buffer.from(picture.bytes, 'base64')
  };
}

// The window point that shows picture pixel (x, y): its middle, through
// where the host placed the canvas.
export async function pointFor(page, x, y) {
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  return {
    x: Math.floor(box.left + (x + 0.5) * box.width / 320),
    y: Math.floor(box.top + (y + 0.5) * box.height / 200),
  };
}

// The name keyboard's letter keys: 13 a row on a 12-pixel pitch.
export function letterKey(letter) {
  const index = letter.charCodeAt(0) - 65;
  return `${80 + 12 * (index % 13) + 5} ${
      68 + 12 * (Math.floor(index / 13) + 1) + 5}`;
}

const kKeyNames = {
  ENTER: 'Enter',
  ESC: 'Escape',
  SPACE: ' ',
  TAB: 'Tab',
  BACKSPACE: 'Backspace'
};

// A player who carries out the steps of a script in the tests' format
// (move, press, release, click, key, wait, snap) in the page, each once
// the game waits for it; a snap keeps the canvas and how far the page's
// recording had got.
export class Player {
  constructor(page) {
    this.page = page;
    this.button = 'left';
    this.snaps = [];
    this.fresh = [];  // the snaps since the last event
    this.freshWakes = 0;
  }

  wakes() {
    return this.page.evaluate(() => Module.page.state.wakes);
  }

  // Before an event, the snaps since the last one are taken again if a
  // blink has come since: each must be the picture that the event meets.
  async beforeEvent(marginMs) {
    for (;;) {
      await waitIdle(this.page, marginMs);
      if (this.fresh.length === 0 || await this.wakes() === this.freshWakes)
        break;
      const names = this.fresh;
      this.fresh = [];
      this.snaps.splice(-names.length);
      for (const name of names) await this.snap(name);
    }
    this.fresh = [];
  }

  async play(script) {
    for (const raw of script.split('\n')) {
      const line = raw.replace(/#.*/, '').trim();
      if (!line) continue;
      try {
        await this.step(line.split(/\s+/));
      } catch (failure) {
        failure.message = `at '${line}': ${failure.message}`;
        throw failure;
      }
    }
  }

  async step([verb, ...rest]) {
    const page = this.page;
    switch (verb) {
      case 'move': {
        await this.beforeEvent(60);
        const point = await pointFor(page, Number(rest[0]), Number(rest[1]));
        await page.mouse.move(point.x, point.y);
        return;
      }
      case 'press':
        await this.beforeEvent(60);
        this.button = rest[0];
        await page.mouse.down({button: rest[0]});
        return;
      case 'release':
        await this.beforeEvent(60);
        await page.mouse.up({button: this.button});
        return;
      case 'click':
        await this.step(['move', ...rest]);
        await this.step(['press', 'left']);
        await this.step(['release']);
        return;
      case 'key':
        await this.beforeEvent(100);
        await page.keyboard.press(kKeyNames[rest[0]] || rest[0]);
        return;
      case 'wait':
        await new Promise(
            (resolve) => setTimeout(resolve, Number(rest[0]) * 1000));
        return;
      case 'snap':
        await this.snap(rest[0]);
        return;
      default:
        throw new Error(`the browser player has no step '${verb}'`);
    }
  }

  // On the text screen a snap waits for a blink to have just passed, so
  // that a key sent after it (which waits for 100 ms to the next blink)
  // most likely meets the picture the snap kept; a blink that comes while
  // it reads has it read again, one before the next event has that event
  // take it again.
  async snap(name) {
    for (;;) {
      await waitIdle(this.page, 200);
      const before = await this.wakes();
      const recorded = await this.page.evaluate(
          (file) => Module.page.readText(file), kRecordingPath);
      const picture = await canvasPicture(this.page);
      if (await this.wakes() !== before) continue;
      this.snaps.push({name, lines: recorded.split('\n').length - 1, picture});
      this.fresh.push(name);
      this.freshWakes = before;
      return;
    }
  }

  async recording() {
    return this.page.evaluate(
        (file) => Module.page.readText(file), kRecordingPath);
  }
}

const kEvent = /^(move|press|release|buttons|key|click|close)\b/;

// The page's recording with each snap put where the page took it: before
// the first event that came after it.
export function withSnaps(recording, snaps) {
  const lines = recording.split('\n');
  const before = new Map();
  for (const snap of snaps) {
    let at = snap.lines;
    while (at < lines.length && !kEvent.test(lines[at])) ++at;
    if (!before.has(at)) before.set(at, []);
    before.get(at).push(`snap ${snap.name}`);
  }
  const out = [];
  lines.forEach((line, index) => {
    out.push(...(before.get(index) || []), line);
  });
  out.push(...(before.get(lines.length) || []));
  return out.join('\n') + '\n';
}

function readFrame(file) {
  const bytes = fs.readFileSync(file);
  return {
    width: bytes.readUInt32LE(0),
    height: bytes.readUInt32LE(4),
    data: bytes.subarray(8)
  };
}

// Replays the recording headless (tests/tools/web_reference): the frames of
// its snaps and the last one, the sound card's blocks, and the replay's
// exit status.
export async function headlessReference(tools, recording, folder) {
  fs.mkdirSync(folder, {recursive: true});
  const file = path.join(folder, 'page.mrr');
  fs.writeFileSync(file, recording);
  let status = 0, said = '';
  try {
    await run(path.join(tools, 'web_reference'), [file, folder]);
  } catch (failure) {
    status = failure.code;
    said = failure.stderr;
  }
  const frames = new Map();
  for (const name of fs.readdirSync(folder)) {
    if (name.endsWith('.rgba'))
      frames.set(name.slice(0, -5), readFrame(path.join(folder, name)));
  }
  const last = frames.get('last');
  frames.delete('last');
  const audioFile = path.join(folder, 'audio.txt');
  const audio = fs.existsSync(audioFile) ?
      fs.readFileSync(audioFile, 'utf8')
          .trim()
          .split('\n')
          .filter(Boolean)
          .map((line) => line.split(' ').map(Number)) :
      [];
  return {status, said, frames, last, audio};
}

// Where the mines of the board that a recording ends on lie, and the
// points that uncover every safe cell (tests/tools/web_reference --board).
export async function boardOf(tools, recording, folder) {
  fs.mkdirSync(folder, {recursive: true});
  const file = path.join(folder, 'board.mrr');
  fs.writeFileSync(file, recording);
  const {stdout} =
      await run(path.join(tools, 'web_reference'), ['--board', file]);
  const board = {mines: [], safe: []};
  for (const line of stdout.trim().split('\n')) {
    const [kind, x, y] = line.split(' ');
    (kind === 'mine' ? board.mines : board.safe).push([Number(x), Number(y)]);
  }
  return board;
}

// The first picture pixel where two pictures differ, or null.
export function firstDifference(shown, expected) {
  if (shown.width !== expected.width || shown.height !== expected.height)
    return `size ${shown.width} x ${shown.height}, expected ` +
        `${expected.width} x ${expected.height}`;
  for (let i = 0; i < expected.data.length; i += 4) {
    for (let c = 0; c < 3; ++c) {
      if (shown.data[i + c] !== expected.data[i + c]) {
        const pixel = i / 4;
        const rgb = (d) => [d[i], d[i + 1], d[i + 2]].join(',');
        return `pixel (${pixel % shown.width}, ${
                   Math.floor(pixel / shown.width)}) ` +
            `is ${rgb(shown.data)}, expected ${rgb(expected.data)}`;
      }
    }
  }
  return null;
}

function png(picture) {
  const {width, height, data} = picture;
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; ++y)
    data.copy(
        rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  const chunk = (type, body) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(body.length);
    const typed = Buffer.concat([Buffer.from(type), body]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(zlib.crc32 ? zlib.crc32(typed) : crc32(typed));
    return Buffer.concat([length, typed, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// Keeps a picture that differs, and the expected one, as PNGs in
// $TMPDIR/morlex-web-failures; returns the folder.
export function keepFailure(name, shown, expected) {
  const folder = path.join(os.tmpdir(), 'morlex-web-failures');
  fs.mkdirSync(folder, {recursive: true});
  fs.writeFileSync(path.join(folder, `${name}-page.png`), png(shown));
  fs.writeFileSync(path.join(folder, `${name}-headless.png`), png(expected));
  return folder;
}

// A page of the game at the fixed time of day that seeds the mines, making
// its recording; `prepare` runs before the page loads.
export async function openGamePage(
    context, address, viewport = kViewport, extra = '', prepare = null) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.problems = problems;
  if (prepare) await prepare(page);
  await page.setViewport(viewport);
  await page.goto(`${address}?time=36000&record=1${extra}`);
  await waitIdle(page);
  return page;
}

// Fails unless every snap of the player is the headless host's frame for
// the page's recording; returns the reference for further checks.
export async function expectHeadlessPicturesOf(tools, folder, player, name) {
  const recording = withSnaps(await player.recording(), player.snaps);
  const reference =
      await headlessReference(tools, recording, path.join(folder, name));
  if (reference.status !== 0)
    throw new Error(`the headless replay of the page's run: ${reference.said}`);
  for (const snap of player.snaps) {
    const expected = reference.frames.get(snap.name);
    if (!expected) throw new Error(`no headless frame for '${snap.name}'`);
    const difference = firstDifference(snap.picture, expected);
    if (difference) {
      const kept = keepFailure(`${name}-${snap.name}`, snap.picture, expected);
      throw new Error(`at '${snap.name}': ${difference} (pictures in ${kept})`);
    }
  }
  return reference;
}

// What a test file is given: the built page's folder and the native tools'
// folder, on its command line or in $MORLEX_WEB_TEST_ARGS.
export function testArguments() {
  const given = process.argv.slice(2);
  return given.length >= 2 ?
      given :
      (process.env.MORLEX_WEB_TEST_ARGS || '').split(' ');
}

// The built page served on 127.0.0.1, and chromium on a fresh profile in
// `work`; closeSite ends both and removes `work`.
export async function openSite(site, work) {
  if (!site || !fs.existsSync(path.join(site, 'index.html')))
    throw new Error(`no built page in '${site}'`);
  if (!findChromium()) throw new Error('no chromium on PATH (or in $CHROMIUM)');
  const {server, address} = await serveFolder(site);
  try {
    const browser = await launchBrowser(path.join(work, 'profile'));
    return {server, address, browser};
  } catch (failure) {
    server.kill();
    throw failure;
  }
}

export async function closeSite(opened, work) {
  if (opened) {
    await opened.browser.close();
    opened.server.kill();
  }
  fs.rmSync(work, {recursive: true, force: true});
}
