// The browser page's figures in headless chromium, from 127.0.0.1: the
// folder's size (raw and gzip-compressed), page load to the first picture
// (median of 5, each on an empty cache), the tab's CPU over 10 s while the
// game waits at the sound question, the title, the menu and the board, and
// the time from a pointer event to the picture it changes.
//   node bench/web_page.mjs SITE_FOLDER
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {kViewport, launchBrowser, pointFor, serveFolder, temporaryFolder, waitIdle,} from '../tests/web/support.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const kIdleSeconds = Number(process.env.MORLEX_BENCH_IDLE_SECONDS || 10);
const median =
    (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const kib = (bytes) => (bytes / 1024).toFixed(1);

function sizes() {
  let raw = 0, packed = 0;
  console.log('file                  bytes   gzip -9');
  // Without the compressed copies that the build writes beside the files.
  const files = fs.readdirSync(site).filter((name) => !/\.(gz|br)$/.test(name));
  for (const name of files.sort()) {
    const bytes = fs.readFileSync(path.join(site, name));
    const gzip = zlib.gzipSync(bytes, {level: 9}).length;
    raw += bytes.length;
    packed += gzip;
    console.log(
        `${name.padEnd(18)} ${String(bytes.length).padStart(8)}  ` +
        `${String(gzip).padStart(8)}`);
  }
  console.log(
      `whole folder: ${kib(raw)} KiB, ${kib(packed)} KiB gzip-compressed`);
}

async function loadTimes(browser, address) {
  const times = [];
  for (let run = 0; run < 5; ++run) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(kViewport);
    await page.goto(`${address}?time=36000`);
    await page.waitForFunction(
        () => window.Module?.page?.state.firstPictureMs > 0);
    times.push(await page.evaluate(() => Module.page.state.firstPictureMs));
    await context.close();
  }
  console.log(
      `load to the first picture: median ${median(times).toFixed(1)} ms ` +
      `(${times.map((t) => t.toFixed(1)).join(', ')})`);
}

// Nanoseconds that the page's renderer process has run, from the
// scheduler's own count.
async function rendererNanos(session, page) {
  const {processInfo} = await session.send('SystemInfo.getProcessInfo');
  const renderers = processInfo.filter((p) => p.type === 'renderer');
  let nanos = 0;
  for (const renderer of renderers) {
    try {
      nanos += Number(fs.readFileSync(`/proc/${renderer.id}/schedstat`, 'utf8')
                          .split(' ')[0]);
    } catch {
      // it ended
    }
  }
  return {nanos, count: renderers.length};
}

// The share of one core that the renderer used while `what` waited.
async function idleShare(session, page, what) {
  const before = await rendererNanos(session, page);
  await new Promise((resolve) => setTimeout(resolve, kIdleSeconds * 1000));
  const after = await rendererNanos(session, page);
  const share = 100 * (after.nanos - before.nanos) / (kIdleSeconds * 1e9);
  console.log(
      `idle at ${what.padEnd(15)}: ${share.toFixed(3)} % of a core ` +
      `(${after.count} renderer${after.count > 1 ? 's' : ''})`);
}

// Milliseconds from a pointer event in the page to the draw that shows it.
async function inputToPicture(page, act) {
  await page.evaluate(() => {
    window.benchDraws = [];
    const draw = Module.page.draw;
    Module.page.draw = (...args) => {
      window.benchDraws.push(performance.now());
      return draw(...args);
    };
    window.benchInputs = [];
    for (const type of ['pointermove', 'pointerdown', 'pointerup'])
      document.getElementById('stage').addEventListener(type, (event) => {
        window.benchInputs.push(event.timeStamp);
      }, {capture: true});
  });
  const delays = [];
  for (let i = 0; i < 20; ++i) {
    await waitIdle(page);
    await page.evaluate(() => {
      window.benchDraws = [];
      window.benchInputs = [];
    });
    await act(i);
    await page.waitForFunction(
        () => window.benchDraws.length > 0, {timeout: 5000});
    // From the last event before the first draw after them.
    delays.push(await page.evaluate(() => {
      const drawn = window.benchDraws[0];
      return drawn - Math.max(...window.benchInputs.filter((t) => t <= drawn));
    }));
  }
  return delays;
}

sizes();
const work = temporaryFolder('morlex-web-bench-');
const {server, address} = await serveFolder(site);
const browser = await launchBrowser(path.join(work, 'profile'));
try {
  await loadTimes(browser, address);
  const session = await browser.target().createCDPSession();
  // A blank page alone first: what the browser's renderer costs by itself.
  const blank = await browser.newPage();
  for (const open of await browser.pages())
    if (open !== blank) await open.close();
  await blank.goto('about:blank');
  await idleShare(session, blank, 'a blank page');
  await blank.close();
  const page = await browser.newPage();
  await page.setViewport(kViewport);
  await page.goto(`${address}?time=36000`);
  await waitIdle(page);
  await idleShare(session, page, 'sound question');
  await page.keyboard.press('2');
  await waitIdle(page);
  await idleShare(session, page, 'title');
  const click = async (x, y) => {
    await waitIdle(page);
    const point = await pointFor(page, x, y);
    await page.mouse.move(point.x, point.y);
    await waitIdle(page);
    await page.mouse.down();
    await waitIdle(page);
    await page.mouse.up();
  };
  await click(232, 152);
  await waitIdle(page);
  await idleShare(session, page, 'menu');
  await click(100, 64);
  await click(220, 144);
  await waitIdle(page);
  await idleShare(session, page, 'board');
  const moves = await inputToPicture(page, async (i) => {
    const point = await pointFor(page, 40 + 8 * i, 100);
    await page.mouse.move(point.x, point.y);
  });
  console.log(
      `pointer move to its picture: median ${median(moves).toFixed(1)} ms, ` +
      `longest ${Math.max(...moves).toFixed(1)} ms`);
  // A right click on one covered cell puts a flag on it or takes it away.
  const cell = await pointFor(page, 24, 24);
  await page.mouse.move(cell.x, cell.y);
  const clicks = await inputToPicture(page, async () => {
    await page.mouse.down({button: 'right'});
    await page.mouse.up({button: 'right'});
  });
  console.log(
      `right click to its flag: median ${median(clicks).toFixed(1)} ms, ` +
      `longest ${Math.max(...clicks).toFixed(1)} ms`);
  const audio = await page.evaluate(() => Module.page.audioFigures());
  console.log(`audio: ${JSON.stringify(audio)}`);
} finally {
  await browser.close();
  server.kill();
  fs.rmSync(work, {recursive: true, force: true});
}
