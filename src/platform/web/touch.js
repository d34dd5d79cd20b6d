// The page on a touch screen. One finger: a tap is a left click, a long
// press held still a right click, with a ring beside the finger that fills
// while the press lasts. Two fingers zoom and move the picture (a transform
// of the canvas, which pointPlaced undoes for the pointer) and never click;
// a double tap with two fingers, or the "Whole picture" button, shows all
// of it again. At the sound question two buttons give the answer's keys, so
// that no on-screen keyboard opens for one key. Nothing here runs while no
// finger is down: the press's timer and the ring's animation live only as
// long as the press.
Module['touch'] = (function() {
  'use strict';
  const kLongPressMs = 400;
  const kStillPixels = 10;  // CSS pixels a held finger may wander
  const kMostZoom = 4;
  const kTwoFingerTapMs = 300;  // both fingers down and up within this
  const kDoubleTapGapMs = 400;  // between the two taps of a double tap
  const kMarkAbovePixels = 56;  // the ring's centre above the finger
  const kMarkRadiusPixels = 24;
  const kVibrateMs = 30;
  const kLeastAnswerSpace = 120;  // CSS pixels beside the picture
  // Room at the window's foot for the page's buttons, two stacked.
  const kCornerButtonsPixels = 84;

  let page = null;  // what page.js lends: stage, canvas, push, startAudio
  let mark, whole, answer;
  const fingers = new Map();  // pointerId -> {x, y}, in window points
  let press = null;  // the one finger that may become a tap or long press
  let pinch = null;  // two fingers that zoom and move, until all are up
  let lastTwoFingerTap = -Infinity;
  let textScreen = false;
  // The canvas's transform: a point p of its placed box shows at
  // box + shift + scale * (p - box).
  const zoom = {scale: 1, x: 0, y: 0};

  const state = {
    // For tests: when the last press began and when it flagged, in
    // performance.now() time.
    downMs: 0,
    flagMs: 0,
  };

  function box() {
    // Where the host placed the canvas, in fractions of a point.
    const style = page.canvas.style;
    return {
      left: parseFloat(style.left) || 0,
      top: parseFloat(style.top) || 0,
      width: parseFloat(style.width) || page.canvas.offsetWidth,
      height: parseFloat(style.height) || page.canvas.offsetHeight
    };
  }

  // The window point where the unzoomed canvas shows what a point of the
  // zoomed one shows: the point that the host maps onto the picture.
  function pointPlaced(x, y) {
    if (zoom.scale === 1 && zoom.x === 0 && zoom.y === 0) return [x, y];
    const b = box();
    return [
      b.left + (x - b.left - zoom.x) / zoom.scale,
      b.top + (y - b.top - zoom.y) / zoom.scale
    ];
  }

  function pushMove(point) {
    const [x, y] = pointPlaced(point.x, point.y);
    page.push(['move', Math.floor(x), Math.floor(y)]);
  }

  // A picture larger than the window on an axis keeps it covered; a smaller
  // one stays in the middle, where the host placed it.
  function shiftWithin(shift, start, size, windowSize) {
    const shown = size * zoom.scale;
    if (shown < windowSize) return windowSize / 2 - start - shown / 2;
    return Math.min(-start, Math.max(windowSize - shown - start, shift));
  }

  function applyZoom() {
    const b = box();
    zoom.x = shiftWithin(zoom.x, b.left, b.width, page.stage.clientWidth);
    zoom.y = shiftWithin(zoom.y, b.top, b.height, page.stage.clientHeight);
    const zoomed = zoom.scale !== 1;
    page.canvas.style.transform = zoomed ?
        `translate(${zoom.x}px, ${zoom.y}px) scale(${zoom.scale})` :
        '';
    whole.hidden = !zoomed;
  }

  function showWholePicture() {
    zoom.scale = 1;
    zoom.x = zoom.y = 0;
    applyZoom();
  }

  function showMark(point) {
    const below = point.y < kMarkAbovePixels + kMarkRadiusPixels;
    const width = page.stage.clientWidth;
    mark.style.left =
        Math.min(
            width - kMarkRadiusPixels, Math.max(kMarkRadiusPixels, point.x)) +
        'px';
    mark.style.top =
        (below ? point.y + kMarkAbovePixels : point.y - kMarkAbovePixels) +
        'px';
    mark.classList.remove('flag');
    // Shown afresh, the ring's animation starts again from empty.
    mark.hidden = false;
  }

  function startPress(id, point) {
    pushMove(point);
    state.downMs = performance.now();
    showMark(point);
    const timer = setTimeout(() => {
      if (!press || press.id !== id) return;
      press.flagged = true;
      page.push(['buttons', 2]);
      page.push(['buttons', 0]);
      state.flagMs = performance.now();
      mark.classList.add('flag');
      if (navigator.vibrate) navigator.vibrate(kVibrateMs);
    }, kLongPressMs);
    press = {id, x: point.x, y: point.y, timer, flagged: false, moved: false};
  }

  function movePress(point) {
    if (Math.hypot(point.x - press.x, point.y - press.y) <= kStillPixels)
      return;
    if (!press.moved) {
      press.moved = true;
      clearTimeout(press.timer);
      mark.hidden = true;
    }
    pushMove(point);
  }

  // The press is over: lifted, a tap unless it flagged or wandered.
  function endPress(click) {
    clearTimeout(press.timer);
    mark.hidden = true;
    if (click && !press.flagged && !press.moved) {
      page.push(['buttons', 1]);
      page.push(['buttons', 0]);
    }
    press = null;
  }

  function twoFingers() {
    const [a, b] = [...fingers.values()];
    return {
      x: (a.x + b.x) / 2,
      y: (a.y + b.y) / 2,
      distance: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y))
    };
  }

  function startPinch(time) {
    const two = twoFingers();
    // The point of the placed canvas under the fingers' middle stays there.
    const [px, py] = pointPlaced(two.x, two.y);
    pinch = {
      startMs: pinch ? pinch.startMs : time,
      moved: pinch ? pinch.moved : false,
      starts: new Map([...fingers].map(([id, p]) => [id, {x: p.x, y: p.y}])),
      distance: two.distance,
      scale: zoom.scale,
      px,
      py,
    };
  }

  function movePinch() {
    if (fingers.size !== 2 || !pinch.starts.size) return;
    if (!pinch.moved) {
      pinch.moved = [...fingers].some(([id, p]) => {
        const start = pinch.starts.get(id);
        return !start ||
            Math.hypot(p.x - start.x, p.y - start.y) > kStillPixels;
      });
      if (!pinch.moved) return;
    }
    const two = twoFingers();
    const b = box();
    zoom.scale = Math.min(
        kMostZoom, Math.max(1, pinch.scale * two.distance / pinch.distance));
    zoom.x = two.x - b.left - zoom.scale * (pinch.px - b.left);
    zoom.y = two.y - b.top - zoom.scale * (pinch.py - b.top);
    applyZoom();
  }

  // All fingers are up: two that stayed still and short were a tap, and
  // the second such tap in a row shows the whole picture.
  function endPinch(time) {
    if (!pinch.moved && time - pinch.startMs <= kTwoFingerTapMs) {
      if (time - lastTwoFingerTap <= kDoubleTapGapMs) {
        showWholePicture();
        lastTwoFingerTap = -Infinity;
      } else {
        lastTwoFingerTap = time;
      }
    }
    pinch = null;
  }

  // Every touch pointer event on the stage, from page.js.
  function onFinger(event) {
    const id = event.pointerId;
    const point = {x: event.clientX, y: event.clientY};
    if (event.type === 'pointerdown') {
      fingers.set(id, point);
      if (fingers.size === 1 && !pinch) {
        startPress(id, point);
      } else {
        // A second finger makes it a pinch: the first one's press is off.
        if (press) endPress(false);
        if (fingers.size === 2) startPinch(event.timeStamp);
      }
      return;
    }
    if (!fingers.has(id)) return;
    if (event.type === 'pointermove') {
      fingers.set(id, point);
      if (press && press.id === id)
        movePress(point);
      else if (pinch)
        movePinch();
      return;
    }
    fingers.delete(id);
    if (press && press.id === id) endPress(event.type === 'pointerup');
    if (pinch) {
      pinch.starts.clear();
      if (fingers.size === 0) endPinch(event.timeStamp);
    }
  }

  function isTouchScreen() {
    return navigator.maxTouchPoints > 0 ||
        window.matchMedia('(any-pointer: coarse)').matches;
  }

  // The answer's buttons go in the wider space beside the picture, clear of
  // the page's buttons in the bottom corner, or over the picture's foot
  // where the window has the picture's own shape.
  function placeAnswer() {
    const b = box();
    const width = page.stage.clientWidth, height = page.stage.clientHeight;
    const below = height - b.top - b.height, right = width - b.left - b.width;
    const over = Math.max(below, right) < kLeastAnswerSpace;
    const style = answer.style;
    style.left = style.top = style.right = style.bottom = style.width = '';
    answer.classList.toggle('over', over);
    answer.classList.toggle('beside', !over && right > below);
    if (over) {
      style.left = style.right = '0';
      style.bottom =
          window.innerHeight - page.stage.getBoundingClientRect().bottom + 'px';
    } else if (right > below) {
      style.left = b.left + b.width + 'px';
      style.width = right + 'px';
      style.top = '0';
      style.bottom = kCornerButtonsPixels + 'px';
    } else {
      style.top = b.top + b.height + 'px';
      style.left = style.right = '0';
      style.bottom = kCornerButtonsPixels + 'px';
    }
  }

  // The canvas changed its size (a screen of the other kind) or its place.
  function onCanvasChanged() {
    // The graphics screen is 320 pixels across; the text screen is wider.
    const text = page.canvas.width !== 320;
    if (text !== textScreen) {
      textScreen = text;
      showWholePicture();
    }
    const asking = text && isTouchScreen();
    if (asking) placeAnswer();
    if (answer.hidden === asking) {
      answer.hidden = !asking;
      if (!asking && answer.contains(document.activeElement))
        document.activeElement.blur();
    }
  }

  function answerWith(key) {
    page.startAudio();
    page.push(['key', key]);
  }

  return {
    state,
    pointPlaced,
    onFinger,

    install(lent) {
      page = lent;
      mark = document.getElementById('press-mark');
      whole = document.getElementById('whole-picture');
      answer = document.getElementById('answer');
      mark.style.setProperty('--press-ms', kLongPressMs + 'ms');
      whole.addEventListener('click', showWholePicture);
      for (const button of answer.querySelectorAll('button[data-key]'))
        button.addEventListener('click', () => answerWith(button.dataset.key));
      window.addEventListener('resize', showWholePicture);
      new MutationObserver(onCanvasChanged).observe(page.canvas, {
        attributes: true,
        attributeFilter: ['width', 'height', 'style']
      });
      onCanvasChanged();
    },
  };
})();
