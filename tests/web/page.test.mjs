// The game in a real browser: Debian's chromium, headless, on the built
// page served from 127.0.0.1, played with real pointer, touch and key
// events. Every picture the page shows at a step must be the headless
// host's frame, pixel for pixel, for the recording the page made of the
// same run.
//   node --test page.test.mjs SITE_FOLDER NATIVE_TOOLS_FOLDER
import assert from 'node:assert/strict';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {boardOf, canvasPicture, closeSite, expectHeadlessPicturesOf, firstDifference, kViewport, letterKey, openGamePage, openSite, Player, pointFor, temporaryFolder, testArguments, waitIdle,} from './support.mjs';

const [site, tools] = testArguments();
const work = temporaryFolder('morlex-web-');
let opened, browser, address;

before(async () => ({browser, address} = opened = await openSite(site, work)));
after(() => closeSite(opened, work));

function openGame(
    context = browser, extra = '', viewport = kViewport, prepare = null) {
  return openGamePage(context, address, viewport, extra, prepare);
}

function expectHeadlessPictures(player, name) {
  return expectHeadlessPicturesOf(tools, work, player, name);
}

let storedScores = null;

test(
    'the tour: question, title, dissolve, a lost and a won game, HELP, ' +
        'HIGH-SCORES and QUIT, each picture as the headless host draws it',
    async () => {
      const page = await openGame();
      const player = new Player(page);
      await player.play(`
         snap question
         key 1
         snap title
         click 232 152
         snap menu
         click 100 64
         snap mine-count
         click 220 144
         snap board`);
      const first = await boardOf(
          tools, await player.recording(), path.join(work, 'first'));
      await player.play(`
         click ${first.mines[0].join(' ')}
         snap lost
         click 200 96
         snap menu-again
         click 100 64
         ${'click 160 120\n'.repeat(15)}
         click 220 144
         snap second-board`);
      const second = await boardOf(
          tools, await player.recording(), path.join(work, 'second'));
      assert.equal(second.mines.length, 5);
      await player.play(
          second.safe.map((p) => `click ${p.join(' ')}`).join('\n'));
      await player.play(`
         snap won
         click 200 96
         snap name-keyboard
         click ${letterKey('W')}
         click ${letterKey('E')}
         click ${letterKey('B')}
         snap name
         click 216 144
         snap menu-after-win
         click 100 128
         snap help
         click 280 168
         snap menu-after-help
         click 160 64
         snap high-scores
         click 280 168
         snap menu-last`);
      // QUIT: the program ends at the press, before any wait for the
      // release.
      await player.play('move 160 128\npress left');
      await page.mouse.up();
      await page.waitForFunction(
          () => Module.page.state.ended, {timeout: 10000});
      const reference = await expectHeadlessPictures(player, 'tour');

      // The card's blocks reached the audio graph whole, each played to
      // its end.
      await page.waitForFunction(
          () => Module.page.state.audioBlocks.every((block) => block.ended),
          {timeout: 10000});
      const played = await page.evaluate(() => Module.page.state.audioBlocks);
      assert.ok(reference.audio.length > 0, 'the tour played no sound');
      assert.deepEqual(
          played.map((block) => [block.rateHz, block.channels, block.frames]),
          reference.audio);

      // The last screen stays, with a way to play again.
      const lastDifference =
          firstDifference(await canvasPicture(page), reference.last);
      assert.equal(lastDifference, null, `the last screen: ${lastDifference}`);
      assert.equal(await page.$eval('#ended', (panel) => panel.hidden), false);
      storedScores = await page.evaluate(
          () => Module.page.readText('/persist/morlex/morlex.hsc') !== null);
      assert.ok(storedScores, 'no high-score file among the stored files');
      assert.deepEqual(page.problems, []);
      await Promise.all([page.waitForNavigation(), page.click('#again')]);
      await waitIdle(page);
      assert.equal(
          (await canvasPicture(page)).width, 720,
          'Play again starts at the sound question');
      await page.close();
    });

// The high-score list of a fresh page, through the title and the menu.
async function highScoresOfFreshPage(context, name) {
  const page = await openGame(context);
  const player = new Player(page);
  await player.play(`
    key 2
    click 232 152
    click 160 64
    snap ${name}`);
  const recorded = await player.recording();
  return {page, player, recorded};
}

test('the scores survive a reload of the page', async () => {
  assert.ok(storedScores, 'the tour stored no scores');
  const {page, player, recorded} =
      await highScoresOfFreshPage(browser, 'scores-after-reload');
  // The recording names the file's bytes as the page found them.
  const found = /^file MORLEX\.HSC \d+ ([0-9a-f]+)$/im.exec(recorded);
  assert.ok(found, 'the reloaded page found no high-score file');
  assert.ok(
      Buffer.from(found[1], 'hex').includes('WEB'),
      'the name typed in the tour is not in the stored file');
  await expectHeadlessPictures(player, 'reload');
  await page.close();
});

test(
    'a damaged stored high-score file is handled as on the desktop',
    async () => {
      const context = await browser.createBrowserContext();
      const first = await openGame(context);
      await first.evaluate(
          (bytes) => Module.files.storeFile('morlex.hsc', bytes),
          [...Buffer.from('not a high-score file at all\n')]);
      await first.close();
      const {page, player, recorded} =
          await highScoresOfFreshPage(context, 'damaged');
      assert.match(recorded, /^file MORLEX\.HSC 29 /im);
      await expectHeadlessPictures(player, 'damaged');
      await context.close();
    });

test(
    'on a touch screen the question is answered with a button of the page, ' +
        'a tap uncovers and a long press flags',
    async () => {
      const context = await browser.createBrowserContext();
      const page = await openGame(
          context, '', {...kViewport, hasTouch: true, isMobile: true});
      const player = new Player(page);
      const tap = async (x, y) => {
        await waitIdle(page);
        const point = await pointFor(page, x, y);
        await page.touchscreen.tap(point.x, point.y);
      };
      const longPress = async (x, y) => {
        await waitIdle(page);
        const point = await pointFor(page, x, y);
        await page.touchscreen.touchStart(point.x, point.y);
        await new Promise((resolve) => setTimeout(resolve, 600));
        await page.touchscreen.touchEnd();
      };
      // The sound question on a touch screen: a tap on the text screen
      // opens no keyboard; the page's button "2" answers it.
      await tap(160, 100);
      assert.equal(
          await page.evaluate(
              () => document.activeElement.matches(
                  'input, textarea, [contenteditable]')),
          false);
      await waitIdle(page, 100);
      await page.tap('#answer button[data-key="2"]');
      await tap(232, 152);
      await tap(100, 64);
      await tap(220, 144);
      await player.snap('touch-board');
      const board = await boardOf(
          tools, await player.recording(), path.join(work, 'touch'));
      await longPress(...board.mines.at(-1));
      await player.snap('touch-flag');
      await tap(...board.safe[0]);
      await player.snap('touch-uncovered');
      const [covered, flagged, uncovered] =
          player.snaps.map((snap) => snap.picture);
      assert.notEqual(firstDifference(flagged, covered), null, 'no flag came');
      assert.notEqual(
          firstDifference(uncovered, flagged), null, 'nothing uncovered');
      await expectHeadlessPictures(player, 'touch');
      const recorded = await player.recording();
      assert.match(
          recorded, /^press right/m, 'the long press gave no right press');
      assert.equal((await canvasPicture(page)).width, 320);
      // Nothing of the browser's own over the picture: no context menu, no
      // scrolling, no zoom on a double tap.
      const kept = await page.evaluate(
          () => ['contextmenu', 'wheel', 'dblclick', 'touchstart'].filter(
              (type) => {
                const event =
                    new Event(type, {bubbles: true, cancelable: true});
                document.getElementById('screen').dispatchEvent(event);
                return !event.defaultPrevented;
              }));
      assert.deepEqual(kept, []);
      await context.close();
    });

test(
    'a page that waits asks for no animation frame and sleeps until ' +
        'the player acts, but for the blink of the text screen',
    async () => {
      const context = await browser.createBrowserContext();
      const page = await openGame(
          context, '', kViewport, (fresh) => fresh.evaluateOnNewDocument(() => {
            window.animationFrames = 0;
            const request = window.requestAnimationFrame.bind(window);
            window.requestAnimationFrame = (callback) => {
              ++window.animationFrames;
              return request(callback);
            };
          }));
      const wakesOver = async (ms) => {
        const before = await page.evaluate(() => Module.page.state.wakes);
        await new Promise((resolve) => setTimeout(resolve, ms));
        return (await page.evaluate(() => Module.page.state.wakes)) - before;
      };
      // 3.75 blinks a second: about 7 in two seconds.
      const questionWakes = await wakesOver(2000);
      assert.ok(
          questionWakes >= 6 && questionWakes <= 9,
          `${questionWakes} wake-ups in 2 s at the sound question`);
      const player = new Player(page);
      await player.play('key 2\nclick 232 152\nmove 100 150');
      await waitIdle(page);
      assert.equal(await wakesOver(1500), 0, 'wake-ups at the menu');
      assert.equal(await page.evaluate(() => window.animationFrames), 0);
      await context.close();
    });

test(
    'a fatal error ends the game as on the desktop: its message stays ' +
        'on the last screen, with a way to play again',
    async () => {
      const context = await browser.createBrowserContext();
      const page = await openGame(
          context, '&BLASTER=' + encodeURIComponent('A220 I5 D9 T3'));
      const player = new Player(page);
      // The first sound is the title's OK click.
      await player.play('key 1\nmove 232 152\npress left');
      await page.mouse.up();
      await page.waitForFunction(
          () => Module.page.state.ended, {timeout: 10000});
      assert.equal(
          await page.$eval('#ended-message', (p) => p.textContent),
          'Bad DMA Channel specified!');
      const reference = await expectHeadlessPictures(player, 'fatal');
      const difference =
          firstDifference(await canvasPicture(page), reference.last);
      assert.equal(difference, null, `the last screen: ${difference}`);
      await context.close();
    });

test(
    'in a window of another shape the picture is letterboxed at 4:3 and ' +
        'a click lands where it shows',
    async () => {
      const context = await browser.createBrowserContext();
      const page = await openGame(context, '', {width: 1000, height: 500});
      const box = await page.$eval('#screen', (canvas) => {
        const r = canvas.getBoundingClientRect();
        return [r.left, r.top, r.width, r.height];
      });
      assert.deepEqual(box, [167, 0, 666, 500]);
      const player = new Player(page);
      await player.play(`
         key 2
         click 232 152
         click 100 64
         snap mine-count-letterboxed`);
      await expectHeadlessPictures(player, 'letterboxed');
      await context.close();
    });
