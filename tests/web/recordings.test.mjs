// Recordings of the page, in Debian's chromium: "Save recording" downloads
// the run so far, which the desktop's game replays headless to the same
// pictures; the page plays a recording named by its address or dropped on
// it, to the picture that the headless host ends on; one that the game no
// longer follows, or a damaged one, ends the page with a message saying
// where.
//   node recordings.test.mjs SITE_FOLDER NATIVE_TOOLS_FOLDER MORLEX_BINARY
import assert from 'node:assert/strict';
import {execFile} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {promisify} from 'node:util';

import {boardOf, canvasPicture, closeSite, firstDifference, headlessReference, kViewport, openSite, Player, temporaryFolder, testArguments, waitIdle} from './support.mjs';

const run = promisify(execFile);
const [site, tools] = testArguments();
const morlex = process.argv[4];
const work = temporaryFolder('morlex-web-recordings-');
let opened, browser, address;
let saved = null;  // the recording that the first test downloaded

before(async () => ({browser, address} = opened = await openSite(site, work)));
after(() => closeSite(opened, work));

async function openPage(query) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  await page.setViewport(kViewport);
  await page.goto(`${address}${query}`);
  return page;
}

// The file that a click on `selector` downloads, once it is whole.
async function download(page, selector, folder) {
  fs.mkdirSync(folder, {recursive: true});
  await page.browserContext().setDownloadBehavior(
      {policy: 'allow', downloadPath: folder});
  await page.click(selector);
  for (let waited = 0; waited < 10000; waited += 100) {
    const names =
        fs.readdirSync(folder).filter((name) => !name.endsWith('.crdownload'));
    if (names.length > 0) return path.join(folder, names[0]);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error('nothing was downloaded');
}

test(
    'Save recording downloads the run so far, which the desktop game ' +
        'replays headless to the same pictures',
    async () => {
      assert.ok(morlex && fs.existsSync(morlex), `no game binary '${morlex}'`);
      // No parameter asks for it: every run is written down.
      const page = await openPage('?time=36000');
      await waitIdle(page);
      const player = new Player(page);
      await player.play(`
         key 2
         click 232 152
         click 100 64
         click 220 144`);
      const board = await boardOf(
          tools, await player.recording(), path.join(work, 'board'));
      await player.play(`
         click ${board.safe[0].join(' ')}
         click ${board.mines[0].join(' ')}
         click 200 96
         click 160 64`);
      await waitIdle(page);
      const file = await download(
          page, '#save-recording', path.join(work, 'downloads'));
      assert.match(path.basename(file), /^morlex-\d{8}-\d{6}\.mrr$/);
      saved = fs.readFileSync(file, 'utf8');
      assert.match(saved, /^morlex-recording 1\n/);
      assert.match(saved, /^file MORLEX\.HSC /im);
      const {stderr} = await run(
          morlex, [`--replay=${file}`, '--headless'],
          {cwd: work, env: {...process.env, SDL_AUDIODRIVER: 'dummy'}});
      assert.match(stderr, /without its 'end'/);
      assert.deepEqual(page.problems, []);
      await page.browserContext().close();
    });

// The message of the page's end screen, once the program has ended.
async function endMessage(page) {
  // (A wait for a function can miss the end on a page that has just
  // navigated; asking again does not. The page's own object comes a little
  // after Module, so both may still be missing.)
  for (let waited = 0;
       !(await page.evaluate(() => Boolean(window.Module?.page?.state.ended)));
       waited += 100) {
    assert.ok(waited < 60000, 'the recording never ended');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return page.$eval('#ended', (panel) => panel.hidden ?
      null : document.getElementById('ended-message').textContent);
}

// The page that plays `saved` ends on the headless host's last picture,
// saying that the recording has played to its end.
async function expectPlayedToItsEnd(page, name) {
  assert.equal(
      await endMessage(page), 'The recording has played to its end.');
  assert.equal(await page.$eval('#save-recording', (b) => b.hidden), true);
  const reference =
      await headlessReference(tools, saved, path.join(work, name));
  assert.equal(reference.status, 0, reference.said);
  const difference =
      firstDifference(await canvasPicture(page), reference.last);
  assert.equal(difference, null, `the last picture: ${difference}`);
  assert.deepEqual(page.problems, []);
}

test('the page plays a recording named by its address', async () => {
  assert.ok(saved, 'the first test saved no recording');
  const page = await openPage(addressOf(saved));
  await expectPlayedToItsEnd(page, 'by-address');
  await page.browserContext().close();
});

function addressOf(text) {
  return '?replay=' +
      encodeURIComponent(
             'data:text/plain;base64,' + Buffer.from(text).toString('base64'));
}

// A page of the game that `text` is dropped on, named `name`: the page
// that plays it.
async function dropOnPage(text, name) {
  const page = await openPage('?time=36000');
  await waitIdle(page);
  await Promise.all([
    page.waitForNavigation(),
    page.evaluate((text, name) => {
      const carried = new DataTransfer();
      carried.items.add(new File([text], name));
      window.dispatchEvent(new DragEvent(
          'drop', {dataTransfer: carried, bubbles: true, cancelable: true}));
    }, text, name),
  ]);
  assert.ok(page.url().includes('dropped=' + encodeURIComponent(name)));
  return page;
}

test('the page plays a recording dropped on it', async () => {
  assert.ok(saved, 'the first test saved no recording');
  const page = await dropOnPage(saved, 'bug.mrr');
  await expectPlayedToItsEnd(page, 'dropped');
  await page.browserContext().close();
});

// `saved` with its line `number` (from 1) replaced.
function withLine(number, line) {
  const lines = saved.split('\n');
  lines[number - 1] = line;
  return lines.join('\n');
}

function lineOf(pattern) {
  return saved.split('\n').findIndex((line) => pattern.test(line)) + 1;
}

// Recordings that the page cannot follow to their end, each said on its
// end screen.
const kRefused = [
  {
    name: 'a recording whose picture check is edited',
    text: () => withLine(lineOf(/^check [0-9a-f]+$/), 'check 0123456789abcdef'),
    message: () => 'The game no longer follows the recording: line ' +
        `${lineOf(/^check [0-9a-f]+$/)}: the picture differs from the ` +
        'recording\'s.',
  },
  {
    name: 'a recording with a damaged line',
    text: () => withLine(lineOf(/^move /), 'move here'),
    message: () => new RegExp(
        `^the recording: script line ${lineOf(/^move /)}: .*; ` +
        'the recording is damaged$'),
  },
  {
    name: 'a file that is no recording',
    dropped: true,
    text: () => 'PK\u0003\u0004\u0000\u00ff\u00fe not a recording\n',
    message: () => /^junk\.mrr: not a MORLEX recording/,
  },
];

for (const refused of kRefused) {
  test(`the page says where it stops with ${refused.name}`, async () => {
    assert.ok(saved, 'the first test saved no recording');
    const page = refused.dropped ?
        await dropOnPage(refused.text(), 'junk.mrr') :
        await openPage(addressOf(refused.text()));
    const message = await endMessage(page);
    const expected = refused.message();
    if (expected instanceof RegExp)
      assert.match(message ?? '', expected);
    else
      assert.equal(message, expected);
    assert.deepEqual(page.problems, []);
    await page.browserContext().close();
  });
}
