// The page's load as a player sees it: a line with the bytes that came
// from the first paint to the game's first picture; a load that fails says
// why in the page; the server of make web-run sends the compressed copies
// that make web wrote beside the files, to browsers that accept them.
//   node load.test.mjs SITE_FOLDER NATIVE_TOOLS_FOLDER
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {after, before, test} from 'node:test';
import zlib from 'node:zlib';

import {closeSite, kViewport, openSite, serveSite, temporaryFolder, testArguments, waitIdle,} from './support.mjs';

const [folder, tools] = testArguments();
const work = temporaryFolder('morlex-web-load-');
let opened, browser, address;
// make web-run's server, which sends the compressed copies.
let compressing;

before(async () => {
  ({browser, address} = opened = await openSite(folder, work));
  compressing = await serveSite(folder);
});
after(async () => {
  if (compressing) compressing.server.kill();
  await closeSite(opened, work);
});

const kGameParts = ['morlex.js', 'morlex.wasm', 'morlex.data'];

test(
    'over a slow link the page says how many bytes of the game have come, ' +
        'until its first picture',
    async () => {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(kViewport);
      // Every change of the line, as it was shown.
      await page.evaluateOnNewDocument(() => {
        window.loadingLines = [];
        new MutationObserver(() => {
          const line = document.getElementById('loading');
          if (!line) return;
          const now = {
            text: line.textContent,
            shown: !line.hidden && line.getClientRects().length > 0,
            picture: Boolean(window.Module?.page?.state.firstPictureMs),
          };
          const last = window.loadingLines.at(-1);
          if (!last || last.text !== now.text || last.shown !== now.shown)
            window.loadingLines.push(now);
        }).observe(document, {
          subtree: true,
          childList: true,
          characterData: true,
          attributes: true
        });
      });
      const session = await page.createCDPSession();
      await session.send('Network.enable');
      await session.send('Network.emulateNetworkConditions', {
        offline: false,
        latency: 150,
        downloadThroughput: 1.6e6 / 8,
        uploadThroughput: 750e3 / 8,
      });
      await page.goto(
          `${compressing.address}?time=36000`, {waitUntil: 'domcontentloaded'});
      await waitIdle(page, 60, 60000);
      const lines = await page.evaluate(() => window.loadingLines);

      const totalKiB = Math.round(
          kGameParts.reduce(
              (sum, name) => sum + fs.statSync(path.join(folder, name)).size,
              0) /
          1024);
      assert.match(lines[0].text, /^Loading MORLEX/);
      assert.ok(lines[0].shown, 'the first line is not shown');
      const counts = lines.map((line) => /(\d+) of (\d+) KiB/.exec(line.text))
                         .filter(Boolean)
                         .map((found) => [Number(found[1]), Number(found[2])]);
      assert.ok(
          counts.some(([got]) => got > 0 && got < totalKiB),
          `no count between none and all: ${JSON.stringify(lines)}`);
      assert.ok(counts.every(([, total]) => total === totalKiB));
      assert.deepEqual(
          counts.map(([got]) => got),
          counts.map(([got]) => got).sort((a, b) => a - b),
          'the count went back');
      assert.equal(counts.at(-1)[0], totalKiB, 'the count never reached all');
      const shownWhileLoading = lines.filter((line) => !line.picture);
      assert.ok(shownWhileLoading.every((line) => line.shown));
      assert.deepEqual(
          lines.at(-1), {...lines.at(-1), shown: false, picture: true},
          'the line stays after the first picture');
      await context.close();
    });

// How the page fetches a part of the game: answered as the case says.
const kFailures = [
  {
    what: 'a program the server does not have',
    part: 'morlex.wasm',
    answer: {status: 404, body: 'not here'},
    says: /morlex\.wasm: the server answered 404/
  },
  {
    what: 'a script the server does not have',
    part: 'morlex.js',
    answer: {status: 404, body: 'not here'},
    says: /morlex\.js: the server answered 404/
  },
  {
    what: 'a fetch of the data that fails',
    part: 'morlex.data',
    answer: 'failed',
    says: /morlex\.data: the fetch failed/
  },
  {
    what: 'a program that is no program',
    part: 'morlex.wasm',
    answer: {status: 200, body: 'not a program at all'},
    says: /morlex\.wasm: .*(compile|magic)/i
  },
];

for (const failure of kFailures) {
  test(`a load that fails says so in the page: ${failure.what}`, async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (!request.url().endsWith('/' + failure.part))
        return request.continue();
      if (failure.answer === 'failed') return request.abort('failed');
      return request.respond(failure.answer);
    });
    await page.goto(`${address}?time=36000`);
    await page.waitForFunction(
        () =>
            document.getElementById('loading').getAttribute('role') === 'alert',
        {timeout: 10000});
    const said = await page.$eval(
        '#loading', (line) => ({
                      text: line.textContent,
                      shown: !line.hidden && line.getClientRects().length > 0,
                    }));
    assert.match(said.text, failure.says);
    assert.match(said.text, /Reload the page/);
    assert.ok(said.shown, 'the message is not shown');
    assert.equal(
        await page.evaluate(
            () => window.Module?.page?.state.firstPictureMs ?? 0),
        0);
    await context.close();
  });
}

test('a part cut off on its way is said in the page too', async () => {
  // Each file whole, but for the data, of which half comes before the
  // connection ends.
  const server = http.createServer((request, response) => {
    const name =
        new URL(request.url, 'http://here').pathname.slice(1) || 'index.html';
    const bytes = fs.readFileSync(path.join(folder, path.basename(name)));
    response.writeHead(200, {'Content-Length': bytes.length});
    if (name !== 'morlex.data') return response.end(bytes);
    response.write(bytes.subarray(0, bytes.length >> 1));
    setTimeout(() => response.destroy(), 200);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/?time=36000`);
    await page.waitForFunction(
        () =>
            document.getElementById('loading').getAttribute('role') === 'alert',
        {timeout: 10000});
    assert.match(
        await page.$eval('#loading', (line) => line.textContent),
        /morlex\.data: the fetch failed/);
  } finally {
    await context.close();
    server.close();
  }
});

test(
    'opened from a file, the page says that the folder must be served, ' +
        'and how',
    async () => {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const requests = [];
      page.on('request', (request) => requests.push(request.url()));
      await page.goto(`file://${path.join(folder, 'index.html')}`);
      const said = await page.$eval('#loading', (line) => line.textContent);
      assert.match(said, /web server/);
      assert.match(said, /make web-run/);
      assert.match(said, /python3 -m http\.server/);
      assert.deepEqual(
          requests.filter(
              (url) => kGameParts.some((part) => url.endsWith(part))),
          [], 'the page still fetched the game');
      await context.close();
    });

function get(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, {headers}, (response) => {
          const chunks = [];
          response.on('data', (chunk) => chunks.push(chunk));
          response.on('end', () => resolve({
                               headers: response.headers,
                               status: response.statusCode,
                               body: Buffer.concat(chunks)
                             }));
        }).on('error', reject);
  });
}

const kDecoders = {
  gzip: zlib.gunzipSync,
  br: zlib.brotliDecompressSync
};

test(
    'make web writes a compressed copy beside each file, which the server ' +
        'sends where the browser accepts it',
    async () => {
      const compressible = fs.readdirSync(folder).filter(
          (name) => /\.(html|js|wasm|data|webmanifest)$/.test(name));
      assert.ok(compressible.length >= 6, compressible.join(' '));
      for (const name of compressible) {
        const bytes = fs.readFileSync(path.join(folder, name));
        const copy = fs.readFileSync(path.join(folder, name + '.gz'));
        assert.ok(copy.length < bytes.length, `${name}.gz is no smaller`);
        assert.ok(zlib.gunzipSync(copy).equals(bytes), `${name}.gz differs`);
        const url = compressing.address + (name === 'index.html' ? '' : name);
        const cases = [
          {accept: 'gzip, deflate, br', encodings: ['br', 'gzip']},
          {accept: 'gzip;q=1, br;q=0', encodings: ['gzip']},
          {accept: undefined, encodings: [undefined]},
          {accept: 'identity', encodings: [undefined]},
        ];
        for (const {accept, encodings} of cases) {
          const answer =
              await get(url, accept ? {'Accept-Encoding': accept} : {});
          const encoding = answer.headers['content-encoding'];
          assert.equal(answer.status, 200);
          assert.ok(
              encodings.includes(encoding),
              `${name} for '${accept}' came as ${encoding}`);
          if (encoding === 'br' &&
              !fs.existsSync(path.join(folder, name + '.br')))
            assert.fail(`${name} came as br with no copy`);
          const body =
              encoding ? kDecoders[encoding](answer.body) : answer.body;
          assert.ok(body.equals(bytes), `${name} for '${accept}' differs`);
          assert.equal(answer.headers['vary'], 'Accept-Encoding');
        }
      }
      const wasm = await get(compressing.address + 'morlex.wasm', {});
      assert.equal(wasm.headers['content-type'], 'application/wasm');
    });
