// The page's own controls, as a page's are: after the end the pointer
// shows and "Play again" answers Enter and Space; Tab reaches the page's
// buttons and never the game; the picture is an image with a name; the
// Fullscreen button stays beside the picture at any window size.
//   node controls.test.mjs SITE_FOLDER NATIVE_TOOLS_FOLDER
import assert from 'node:assert/strict';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {closeSite, expectHeadlessPicturesOf, kViewport, openGamePage, openSite, Player, temporaryFolder, testArguments, waitIdle,} from './support.mjs';

const [folder, tools] = testArguments();
const work = temporaryFolder('morlex-web-controls-');
let opened, browser, address;

before(
    async () => ({browser, address} = opened = await openSite(folder, work)));
after(() => closeSite(opened, work));

function openGame(context, extra = '', viewport = kViewport) {
  return openGamePage(context, address, viewport, extra);
}

const cursorOverPicture = (page) =>
    page.$eval('#screen', (canvas) => getComputedStyle(canvas).cursor);

// QUIT ends at the press; the title's OK click is the first sound, which
// the bad DMA channel makes fatal.
const kEnds = [
  {
    how: 'QUIT',
    extra: '',
    script: 'key 2\nclick 232 152\nmove 160 128\npress left',
    key: 'Enter'
  },
  {
    how: 'a fatal error',
    extra: '&BLASTER=' + encodeURIComponent('A220 I5 D9 T3'),
    script: 'key 1\nmove 232 152\npress left',
    key: ' '
  },
];

for (const end of kEnds) {
  test(
      `after ${end.how} the pointer shows and '${end.key}' on the ` +
          'focused "Play again" starts again',
      async () => {
        const context = await browser.createBrowserContext();
        const page = await openGame(context, end.extra);
        assert.equal(await cursorOverPicture(page), 'none');
        await new Player(page).play(end.script);
        await page.mouse.up();
        await page.waitForFunction(
            () => Module.page.state.ended, {timeout: 10000});
        assert.notEqual(await cursorOverPicture(page), 'none');
        assert.equal(
            await page.evaluate(() => document.activeElement.id), 'again');
        await Promise.all(
            [page.waitForNavigation(), page.keyboard.press(end.key)]);
        await waitIdle(page);
        assert.equal(await page.evaluate(() => Module.page.state.ended), false);
        assert.equal(await cursorOverPicture(page), 'none');
        await context.close();
      });
}

test(
    'Tab moves to the page\'s buttons, whose keys stay theirs, and the ' +
        'game gets none of them',
    async () => {
      const context = await browser.createBrowserContext();
      const page = await openGame(context);
      const keysRecorded = async () =>
          (await new Player(page).recording()).match(/^key /gm)?.length ?? 0;
      const before = await keysRecorded();
      await page.keyboard.press('Tab');
      assert.equal(
          await page.evaluate(() => document.activeElement.id), 'fullscreen');
      await page.keyboard.press('Enter');
      await page.keyboard.press(' ');
      await waitIdle(page);
      assert.equal(await keysRecorded(), before, 'the game got a key');
      // A click on the button leaves the keys to the game again.
      await page.click('#fullscreen');
      assert.ok(
          await page.evaluate(() => document.activeElement === document.body),
          'the button kept the focus');
      await waitIdle(page, 100);
      await page.keyboard.press('2');
      await waitIdle(page);
      assert.equal(await keysRecorded(), before + 1, 'the game got no key');
      await context.close();
    });

test(
    'the picture is an image with a name for assistive technology',
    async () => {
      const context = await browser.createBrowserContext();
      const page = await openGame(context);
      const tree = await page.accessibility.snapshot({interestingOnly: true});
      const images = [];
      const walk = (node) => {
        if (node.role === 'image' || node.role === 'img') images.push(node);
        (node.children || []).forEach(walk);
      };
      walk(tree);
      assert.equal(images.length, 1, JSON.stringify(tree));
      assert.match(images[0].name, /game/i);
      await context.close();
    });

const kWindows = [
  // A 4:3 window, which the picture would fill.
  {width: 1024, height: 768},
  {width: 1280, height: 960},
  // A little wider and a little taller than 4:3.
  {width: 1100, height: 768},
  {width: 1024, height: 800},
  // Wide, with room beside the picture; and a phone both ways.
  {width: 1000, height: 500},
  {width: 844, height: 390},
  {width: 390, height: 844},
];

const boxOf = (page, selector) => page.$eval(selector, (element) => {
  const r = element.getBoundingClientRect();
  return {left: r.left, top: r.top, right: r.right, bottom: r.bottom};
});

// The window's resize event comes with the next frame.
async function resize(page, size) {
  await page.setViewport(size);
  await page.evaluate(
      () => new Promise(
          (resolve) => requestAnimationFrame(() => setTimeout(resolve))));
  await waitIdle(page);
}

const overlap = (a, b) => a.left < b.right && b.left < a.right &&
    a.top < b.bottom && b.top < a.bottom;

test(
    'the page\'s buttons never cover the picture, which takes all the ' +
        'room they leave',
    async () => {
      const context = await browser.createBrowserContext();
      const page = await openGame(context, '', kWindows[0]);
      for (const size of kWindows) {
        await resize(page, size);
        const picture = await boxOf(page, '#screen');
        const buttons = await page.$$eval(
            '#fullscreen, #save-recording',
            (shown) => shown.filter((button) => button.getClientRects().length)
                           .map((button) => {
                             const r = button.getBoundingClientRect();
                             return {
                               id: button.id,
                               left: r.left,
                               top: r.top,
                               right: r.right,
                               bottom: r.bottom
                             };
                           }));
        assert.ok(buttons.some((button) => button.id === 'fullscreen'));
        const where = `at ${size.width} x ${size.height}`;
        for (const button of buttons)
          assert.ok(
              !overlap(picture, button),
              `${where}: ${JSON.stringify({picture, button})}`);
        // The picture reaches two opposite edges of the window, or the
        // strip above the buttons.
        const highest = Math.min(...buttons.map((button) => button.top));
        const across = picture.left <= 1 && picture.right >= size.width - 1;
        const down = picture.top <= 1 &&
            (picture.bottom >= size.height - 1 ||
             picture.bottom >= highest - 16);
        assert.ok(across || down, `${where}: ${JSON.stringify(picture)}`);
      }
      // The phone's sizes give the picture the whole width, or height.
      await resize(page, {width: 390, height: 844});
      assert.equal((await boxOf(page, '#screen')).right, 390);
      await resize(page, {width: 844, height: 390});
      assert.equal((await boxOf(page, '#screen')).bottom, 390);
      await context.close();
    });

test(
    'with the picture above the button, a click lands where the picture ' +
        'shows',
    async () => {
      const context = await browser.createBrowserContext();
      const page = await openGame(context, '', {width: 1024, height: 768});
      const player = new Player(page);
      await player.play(`
         key 2
         click 232 152
         click 100 64
         snap mine-count`);
      await expectHeadlessPicturesOf(tools, work, player, 'strip');
      await context.close();
    });
