// The page on a phone: Debian's chromium, headless, emulating a touch
// screen of three device pixels to the CSS pixel, upright and on its side.
// The picture takes the screen; the sound question has buttons to tap; a
// long press shows its ring and flags at 0.4 s; two fingers zoom and move
// the picture and never click; a tap on the zoomed picture lands on the
// cell it shows. Every picture is the headless host's for the page's
// recording.
//   node --test phone.test.mjs SITE_FOLDER NATIVE_TOOLS_FOLDER
import assert from 'node:assert/strict';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {boardOf, closeSite, expectHeadlessPicturesOf, firstDifference, openGamePage, openSite, Player, pointFor, temporaryFolder, testArguments, waitIdle,} from './support.mjs';

const [site, tools] = testArguments();
const work = temporaryFolder('morlex-phone-');
let opened, browser, address;

before(async () => ({browser, address} = opened = await openSite(site, work)));
after(() => closeSite(opened, work));

const kPhone = {
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true
};
const kPhones = [
  {
    name: 'upright',
    viewport: {...kPhone, width: 390, height: 844},
    fills: 'width',
    answer: '1'
  },
  {
    name: 'on its side',
    viewport: {...kPhone, width: 844, height: 390},
    fills: 'height',
    answer: '2'
  },
];

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Fingers through the DevTools protocol: each event lists every finger
// that is down after it, as [x, y] window points.
async function fingers(client, type, points = []) {
  await client.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map(([x, y], id) => ({x, y, id})),
  });
}

// Two fingers down (the second `secondAfterMs` after the first), moved in
// steps from `from` to `to`, held for `holdMs`, and lifted.
async function twoFingers(
    client, from, to, {secondAfterMs = 0, holdMs = 0, steps = 8} = {}) {
  await fingers(client, 'touchStart', [from[0]]);
  if (secondAfterMs) await sleep(secondAfterMs);
  await fingers(client, 'touchStart', from);
  for (let step = 1; step <= steps && to !== from; ++step) {
    const at = (i) => from[i].map((v, k) => v + (to[i][k] - v) * step / steps);
    await fingers(client, 'touchMove', [at(0), at(1)]);
  }
  if (holdMs) await sleep(holdMs);
  await fingers(client, 'touchEnd');
}

function rectOf(page, selector) {
  return page.$eval(selector, (element) => {
    const r = element.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
}

// The boxes of the elements that show, with their ids.
function shownBoxes(page, selector) {
  return page.$$eval(
      selector,
      (elements) =>
          elements.filter((e) => e.getClientRects().length).map((e) => {
            const r = e.getBoundingClientRect();
            return {
              id: e.id,
              left: r.left,
              top: r.top,
              width: r.width,
              height: r.height
            };
          }));
}

function overlap(a, b) {
  return a.left < b.left + b.width && b.left < a.left + a.width &&
      a.top < b.top + b.height && b.top < a.top + a.height;
}

// The clicks and the last pointer position (picture pixels) that the
// page's recording holds.
async function recorded(player) {
  const lines = (await player.recording()).split('\n');
  const clicks = lines.filter((l) => /^(press|release|buttons)\b/.test(l));
  const moves = lines.filter((l) => /^move\b/.test(l));
  const last = moves.length ? moves.at(-1).split(/\s+/) : [];
  return {clicks: clicks.length, at: [Number(last[1]), Number(last[2])]};
}

// Where every cell of the board shows a point (as the tests' tools say).
function cellPoints() {
  const points = [];
  for (let c = 1; c <= 30; ++c)
    for (let r = 1; r <= 18; ++r)
      points.push(
          [Math.floor((10 * c + 3) / 4) * 4, Math.floor((10 * r + 7) / 8) * 8]);
  return points;
}

for (const phone of kPhones) {
  test(
      `a phone ${phone.name}: the picture fills its ${phone.fills}, ` +
          'the question has buttons, a long press shows its ring, ' +
          'two fingers zoom and move without a click, and a tap on the ' +
          'zoomed picture uncovers the cell shown',
      async () => {
        const context = await browser.createBrowserContext();
        const page = await openGamePage(
            context, address, phone.viewport, '',
            (fresh) => fresh.evaluateOnNewDocument(() => {
              window.vibrated = [];
              Object.defineProperty(navigator, 'vibrate', {
                value: (pattern) => window.vibrated.push(pattern) > 0,
              });
            }));
        const client = await page.createCDPSession();
        const player = new Player(page);
        const {width, height} = phone.viewport;
        const tap = async (x, y) => {
          await waitIdle(page);
          const point = await pointFor(page, x, y);
          await page.touchscreen.tap(point.x, point.y);
        };

        // The picture, 4:3, as wide or as high as the screen.
        const picture = await rectOf(page, '#screen');
        if (phone.fills === 'width')
          assert.deepEqual([picture.left, picture.width], [0, width]);
        else
          assert.deepEqual([picture.top, picture.height], [0, height]);
        assert.ok(
            Math.abs(picture.width * 3 - picture.height * 4) <= 4,
            `the picture is ${picture.width} x ${picture.height}`);

        // The question's buttons, large, beside the text screen; a tap on
        // the text screen opens no keyboard.
        const answer = await rectOf(page, '#answer');
        assert.ok(!overlap(answer, picture), 'the buttons cover the picture');
        assert.match(
            await page.$eval('#answer', (panel) => panel.innerText),
            /tap 1 .*2/i);
        const pageButtons = await shownBoxes(page, 'body > button');
        for (const key of ['1', '2']) {
          const button = await rectOf(page, `#answer [data-key="${key}"]`);
          assert.ok(button.width >= 48 && button.height >= 48);
          assert.ok(
              button.left >= 0 && button.top >= 0 &&
                  button.left + button.width <= width &&
                  button.top + button.height <= height,
              `button ${key} is off the screen`);
          for (const other of pageButtons)
            assert.ok(
                !overlap(button, other), `button ${key} covers #${other.id}`);
        }
        await tap(160, 100);
        assert.equal(
            await page.evaluate(
                () => document.activeElement.matches(
                    'input, textarea, [contenteditable]')),
            false, 'a field that takes text has the focus');
        await player.snap('question');
        await page.tap(`#answer [data-key="${phone.answer}"]`);
        await page.waitForFunction(
            () => document.getElementById('screen').width === 320);
        assert.equal(
            await page.$eval('#answer', (panel) => panel.hidden), true);
        assert.match(
            await player.recording(),
            new RegExp(`^key ${phone.answer}\\b`, 'm'));
        await player.snap('title');
        await tap(232, 152);
        await tap(100, 64);
        await tap(220, 144);
        await player.snap('board');
        const board = await boardOf(
            tools, await player.recording(), path.join(work, phone.name));

        // A long press: the ring shows at once beside the finger and fills
        // over 0.4 s, then the flag comes, with a vibration.
        await waitIdle(page);
        const mine = await pointFor(page, ...board.mines.at(-1));
        // What the ring is at the first frame after the finger lands.
        await page.evaluate(() => {
          window.early = new Promise((resolve) => {
            document.getElementById('stage').addEventListener(
                'pointerdown',
                () => requestAnimationFrame(() => {
                  const mark = document.getElementById('press-mark');
                  const r = mark.getBoundingClientRect();
                  const fill = mark.querySelector('.fill').getAnimations()[0];
                  const {flagMs, downMs} = Module.touch.state;
                  resolve({
                    shown: !mark.hidden && r.width > 0,
                    x: r.left + r.width / 2,
                    y: r.top + r.height / 2,
                    radius: r.width / 2,
                    flagged: flagMs >= downMs,
                    duration: fill && fill.effect.getTiming().duration,
                    elapsed: fill && fill.currentTime,
                  });
                }),
                {once: true});
          });
        });
        await page.touchscreen.touchStart(mine.x, mine.y);
        const early = await page.evaluate(() => window.early);
        assert.ok(early.shown, 'no ring at the start of the press');
        assert.equal(early.flagged, false, 'flagged before 400 ms');
        assert.equal(early.duration, 400);
        assert.ok(early.elapsed < 400, `the ring at ${early.elapsed} ms`);
        const away = Math.hypot(early.x - mine.x, early.y - mine.y);
        assert.ok(
            away > early.radius + 16 && away < 120,
            `the ring's centre is ${away} px from the finger`);
        await page.waitForFunction(
            () => Module.touch.state.flagMs >= Module.touch.state.downMs,
            {polling: 10});
        const times = await page.evaluate(() => Module.touch.state);
        assert.ok(
            times.flagMs - times.downMs >= 399,
            `flagged after ${times.flagMs - times.downMs} ms`);
        assert.deepEqual(await page.evaluate(() => window.vibrated), [30]);
        await page.touchscreen.touchEnd();
        assert.equal(
            await page.$eval('#press-mark', (mark) => mark.hidden), true);
        await player.snap('flag');

        // Two fingers: a pinch around the board's middle zooms in to the
        // most, a move shifts the picture, two fingers held still past the
        // long press's time do nothing; none of them clicks.
        const before = await recorded(player);
        const middle = await pointFor(page, 160, 110);
        const [mx, my] = [middle.x, middle.y];
        await waitIdle(page);
        await twoFingers(
            client, [[mx - 20, my], [mx + 20, my]],
            [[mx - 110, my], [mx + 110, my]]);
        const zoomed = await rectOf(page, '#screen');
        assert.ok(
            Math.abs(zoomed.width - 4 * picture.width) < 1,
            `zoomed to ${zoomed.width / picture.width}x`);
        await twoFingers(
            client, [[mx - 60, my], [mx + 60, my]],
            [[mx - 20, my - 30], [mx + 100, my - 30]]);
        const moved = await rectOf(page, '#screen');
        assert.ok(
            Math.abs(moved.width - zoomed.width) < 1 &&
                (moved.left !== zoomed.left || moved.top !== zoomed.top),
            'two fingers did not move the picture');
        const still = [[mx - 40, my], [mx + 40, my]];
        await twoFingers(
            client, still, still, {secondAfterMs: 100, holdMs: 600});
        assert.equal(
            (await recorded(player)).clicks, before.clicks,
            'two fingers clicked');
        await player.snap('zoomed');

        // One finger through the zoom: the cell under it, and only that.
        const flagged = board.mines.at(-1).join(' ');
        const mines = new Set(board.mines.map((p) => p.join(' ')));
        let target = null;
        for (const cell of cellPoints()) {
          if (mines.has(cell.join(' ')) || cell.join(' ') === flagged) continue;
          const point = await pointFor(page, ...cell);
          if (point.x > 40 && point.x < width - 40 && point.y > 60 &&
              point.y < height - 60) {
            target = cell;
            break;
          }
        }
        assert.ok(target, 'no safe cell in the zoomed view');
        await tap(...target);
        const landed = await recorded(player);
        assert.equal(landed.clicks, before.clicks + 2);
        assert.ok(
            Math.abs(landed.at[0] - target[0]) <= 1 &&
                Math.abs(landed.at[1] - target[1]) <= 1,
            `the tap landed at ${landed.at}, the cell shown is at ${target}`);
        await player.snap('uncovered');

        // A double tap with two fingers shows the whole picture; so does
        // the button, after another pinch.
        const whole = async () => {
          const r = await rectOf(page, '#screen');
          return Math.abs(r.width - picture.width) < 1 &&
              Math.abs(r.left - picture.left) < 1 &&
              Math.abs(r.top - picture.top) < 1;
        };
        assert.equal(await whole(), false);
        for (let i = 0; i < 2; ++i) await twoFingers(client, still, still);
        assert.ok(await whole(), 'a double tap with two fingers');
        await twoFingers(
            client, [[mx - 20, my], [mx + 20, my]],
            [[mx - 60, my], [mx + 60, my]]);
        assert.equal(await whole(), false);
        await page.tap('#whole-picture');
        assert.ok(await whole(), 'the Whole picture button');
        assert.equal(
            await page.$eval('#whole-picture', (button) => button.hidden),
            true);
        assert.equal(
            (await recorded(player)).clicks, landed.clicks,
            'two fingers or the button clicked');

        // No finger down: nothing runs.
        await waitIdle(page);
        const wakes = await page.evaluate(() => Module.page.state.wakes);
        await sleep(1000);
        assert.equal(
            await page.evaluate(
                () =>
                    Module.page.state.wakes + document.getAnimations().length),
            wakes, 'a wake-up or an animation with no finger down');

        const [covered, flag, , uncovered] =
            player.snaps.slice(2).map((snap) => snap.picture);
        assert.notEqual(firstDifference(flag, covered), null, 'no flag came');
        assert.notEqual(
            firstDifference(uncovered, flag), null, 'nothing uncovered');
        await expectHeadlessPicturesOf(tools, work, player, phone.name);
        assert.deepEqual(page.problems, []);
        await context.close();
      });
}
