// The page over a slow link: Chromium's network emulation at 1.6 Mbit/s
// down, 750 kbit/s up and 150 ms of latency, each run on an empty cache.
// For the folder served with its compressed copies and without them: the
// first paint of the page, the first picture of the game and the bytes on
// the wire (medians of 3).
//   node bench/web_slow_link.mjs SITE_FOLDER SOURCE_FOLDER
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {kViewport, launchBrowser, temporaryFolder} from '../tests/web/support.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const source = path.resolve(process.argv[3] || '.');
const kRuns = Number(process.env.MORLEX_BENCH_RUNS || 3);
const kLink = {
  offline: false,
  latency: 150,
  downloadThroughput: 1.6e6 / 8,
  uploadThroughput: 750e3 / 8,
};
const median =
    (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

function serve(plain) {
  const args = [
    path.join(source, 'scripts/serve_site.py'), site, '--port', '0', '--quiet'
  ];
  if (plain) args.push('--plain');
  return new Promise((resolve, reject) => {
    const server = spawn('python3', args, {stdio: ['ignore', 'pipe', 'pipe']});
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) resolve({server, address: `http://127.0.0.1:${port[1]}/`});
    });
    server.stderr.on('data', (chunk) => process.stderr.write(chunk));
    server.on('error', reject);
  });
}

async function oneLoad(browser, address) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(kViewport);
  const session = await page.createCDPSession();
  await session.send('Network.enable');
  await session.send('Network.setCacheDisabled', {cacheDisabled: true});
  await session.send('Network.emulateNetworkConditions', kLink);
  await page.goto(`${address}?time=36000`, {waitUntil: 'domcontentloaded'});
  await page.waitForFunction(
      () =>
          window.Module && Module.page && Module.page.state.firstPictureMs > 0,
      {timeout: 60000, polling: 20});
  const figures = await page.evaluate(() => {
    const paint = performance.getEntriesByName('first-contentful-paint')[0] ||
        performance.getEntriesByName('first-paint')[0];
    const navigation = performance.getEntriesByType('navigation')[0];
    let bytes = navigation.transferSize;
    for (const entry of performance.getEntriesByType('resource'))
      if (entry.startTime < Module.page.state.firstPictureMs)
        bytes += entry.transferSize;
    return {
      paint: paint ? paint.startTime : NaN,
      htmlArrived: navigation.responseEnd,
      picture: Module.page.state.firstPictureMs,
      bytes,
    };
  });
  await context.close();
  return figures;
}

const work = temporaryFolder('morlex-slow-link-');
const browser = await launchBrowser(path.join(work, 'profile'));
try {
  for (const plain of [false, true]) {
    const {server, address} = await serve(plain);
    try {
      const runs = [];
      for (let run = 0; run < kRuns; ++run)
        runs.push(await oneLoad(browser, address));
      const pick = (key) => median(runs.map((r) => r[key]));
      console.log(
          `${plain ? 'uncompressed' : 'compressed  '}: first picture ` +
          `${pick('picture').toFixed(0)} ms (${
              runs.map((r) => r.picture.toFixed(0)).join(', ')}), ` +
          `first paint ${pick('paint').toFixed(0)} ms, ` +
          `${(pick('paint') - pick('htmlArrived')).toFixed(0)} ms after ` +
          `the page arrived, ${(pick('bytes') / 1024).toFixed(1)} KiB ` +
          `on the wire`);
    } finally {
      server.kill();
    }
  }
} finally {
  await browser.close();
  fs.rmSync(work, {recursive: true, force: true});
}
