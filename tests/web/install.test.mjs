// The page as an app: Chromium finds nothing against installing it; after
// one visit it loads and plays with no network and no server; after a
// rebuild a later visit runs the new build, every file of it, and never a
// page of two builds.
//   node install.test.mjs SITE_FOLDER NATIVE_TOOLS_FOLDER
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {closeSite, expectHeadlessPicturesOf, kViewport, openSite, Player, serveSite, temporaryFolder, testArguments, waitIdle,} from './support.mjs';

const [folder, tools] = testArguments();
const work = temporaryFolder('morlex-web-install-');
// Each test serves the page itself, to stop its server or change its files.
let opened, browser;

before(async () => ({browser} = opened = await openSite(folder, work)));
after(() => closeSite(opened, work));

// A visit of the game that lasts until its service worker is active, and
// so its build is kept.
async function visit(context, address) {
  const page = await context.newPage();
  await page.setViewport(kViewport);
  await page.goto(`${address}?time=36000&record=1`);
  await waitIdle(page);
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    return registration.active.state;
  });
  return page;
}

// The width and height that a PNG's header gives.
function pngSize(bytes) {
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test(
    'Chromium finds nothing against installing the page, whose manifest ' +
        'names it, its icons and how it shows',
    async () => {
      const {server, address} = await serveSite(folder);
      try {
        // A profile's own context: a private one can never install.
        const page = await visit(browser.defaultBrowserContext(), address);
        const session = await page.createCDPSession();
        const {installabilityErrors} =
            await session.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, []);
        const {errors, data} = await session.send('Page.getAppManifest');
        assert.deepEqual(errors, []);
        const manifest = JSON.parse(data);
        assert.deepEqual(
            {
              name: manifest.name,
              short_name: manifest.short_name,
              display: manifest.display,
              orientation: manifest.orientation,
              background_color: manifest.background_color,
            },
            {
              name: 'MORLEX',
              short_name: 'MORLEX',
              display: 'fullscreen',
              orientation: 'landscape',
              background_color: '#000000',
            });
        const sizes = manifest.icons.map((icon) => {
          const [width, height] =
              pngSize(fs.readFileSync(path.join(folder, icon.src)));
          assert.equal(icon.sizes, `${width}x${height}`, icon.src);
          return width;
        });
        assert.deepEqual(sizes.sort((a, b) => a - b), [192, 512]);
        // Each is the favicon's drawing, each pixel of it a square.
        const unlike = await page.evaluate(async (names) => {
          const pixels = async (name) => {
            const image = new Image();
            image.src = name;
            await image.decode();
            const canvas = document.createElement('canvas');
            canvas.width = image.width;
            canvas.height = image.height;
            const context = canvas.getContext('2d');
            context.drawImage(image, 0, 0);
            return {
              size: image.width,
              data: context.getImageData(0, 0, image.width, image.height).data
            };
          };
          const small = await pixels('icon-16.png');
          const unlike = [];
          for (const name of names) {
            const large = await pixels(name);
            const scale = large.size / small.size;
            for (let i = 0; i < large.data.length; ++i) {
              const pixel = i >> 2, x = pixel % large.size;
              const y = Math.floor(pixel / large.size);
              const at =
                  ((Math.floor(y / scale) * small.size + Math.floor(x / scale))
                   << 2) +
                  (i & 3);
              if (large.data[i] !== small.data[at]) {
                unlike.push(`${name} at ${x}, ${y}`);
                break;
              }
            }
          }
          return unlike;
        }, manifest.icons.map((icon) => icon.src));
        assert.deepEqual(unlike, []);
        await page.close();
      } finally {
        server.kill();
      }
    });

// Plays from the sound question to the board, each picture compared with
// the headless host's.
async function playToBoard(page, name) {
  const player = new Player(page);
  await player.play(`
     key 2
     snap title
     click 232 152
     snap menu
     click 100 64
     click 220 144
     snap board`);
  await expectHeadlessPicturesOf(tools, work, player, name);
}

async function offlinePage(context) {
  const page = await context.newPage();
  await page.setOfflineMode(true);
  await page.setViewport(kViewport);
  return page;
}

test(
    'after one visit the page loads and plays with the network cut and ' +
        'the server gone',
    async () => {
      const context = await browser.createBrowserContext();
      const {server, address} = await serveSite(folder);
      try {
        const first = await visit(context, address);
        await first.close();
        server.kill();
        const page = await offlinePage(context);
        await page.goto(`${address}?time=36000&record=1`);
        await waitIdle(page);
        assert.ok(
            await page.evaluate(
                () => navigator.serviceWorker.controller !== null),
            'the page did not come from the service worker');
        await playToBoard(page, 'offline');
      } finally {
        // A server left running would keep the test from ending.
        server.kill();
        await context.close();
      }
    });

const sha256 = (bytes) =>
    crypto.createHash('sha256').update(bytes).digest('hex');

// What a page of the copy shows of the build it runs, and every file of the
// site as the page gets it now, by its SHA-256.
async function buildOf(page, names) {
  return page.evaluate(async (names) => {
    const hex = (buffer) => [...new Uint8Array(buffer)]
                                .map((b) => b.toString(16).padStart(2, '0'))
                                .join('');
    const files = {};
    for (const name of names) {
      const response = await fetch(name);
      files[name] = hex(
          await crypto.subtle.digest('SHA-256', await response.arrayBuffer()));
    }
    return {
      page: document.querySelector('meta[name="morlex-test-build"]')?.content ??
          'first',
      script: window.morlexTestBuild ?? 'first',
      files,
    };
  }, names);
}

test(
    'after a rebuild a later visit runs the new build, all of it, and no ' +
        'page mixes two builds',
    async () => {
      const copy = path.join(work, 'site');
      fs.cpSync(folder, copy, {recursive: true});
      const names = fs.readdirSync(copy).filter(
          (name) => !/\.(gz|br)$/.test(name) && name !== 'sw.js');
      const context = await browser.createBrowserContext();
      const {server, address} = await serveSite(copy);
      try {
        const first = await visit(context, address);
        await first.close();

        // The rebuild: three of its files change, and the build stamps the
        // folder again.
        const change = (name, edit) => {
          const file = path.join(copy, name);
          fs.writeFileSync(file, edit(fs.readFileSync(file)));
        };
        change(
            'index.html',
            (bytes) => Buffer.from(String(bytes).replace(
                '<head>',
                '<head>\n<meta name="morlex-test-build" content="second">')));
        change('morlex.js', (bytes) => Buffer.concat([
          bytes, Buffer.from('\nwindow.morlexTestBuild = "second";\n')
        ]));
        change(
            'morlex.data',
            (bytes) => Buffer.concat([bytes, Buffer.alloc(64, 7)]));
        execFileSync('python3', [
          new URL('../../scripts/stamp_site.py', import.meta.url).pathname, copy
        ]);
        const expected = Object.fromEntries(names.map(
            (name) => [name, sha256(fs.readFileSync(path.join(copy, name)))]));

        // The next visit still runs the build it had, whole, while the new
        // one is fetched and kept beside it.
        const second = await visit(context, address);
        const during = await buildOf(second, ['index.html', 'morlex.js']);
        assert.deepEqual([during.page, during.script], ['first', 'first']);
        await second.waitForFunction(async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          return registration.waiting !== null;
        }, {timeout: 20000, polling: 100});
        await second.close();

        // A later visit, with no network, runs the new build from its files.
        server.kill();
        const third = await offlinePage(context);
        await third.goto(`${address}?time=36000&record=1`);
        await waitIdle(third);
        const now = await buildOf(third, names);
        assert.deepEqual([now.page, now.script], ['second', 'second']);
        assert.deepEqual(now.files, expected);
        const kept = await third.evaluate(
            async () => (await caches.keys())
                            .filter((name) => name.startsWith('morlex ')));
        assert.equal(kept.length, 1, `caches: ${kept.join(', ')}`);
        await playToBoard(third, 'rebuilt');
      } finally {
        server.kill();
        await context.close();
      }
    });
