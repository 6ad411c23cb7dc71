// The browser build in headless Chromium: real key and mouse events through puppeteer, and what
// the page shows read back from screenshots. Each case runs in a browser of its own, and every
// case fails on a console error, a page error or a failed request.
//   KESTOVER_PANEL_TABLE=PANEL_TABLE_JSON \
//     node web_test.js CASE PAGE_FOLDER [TRACE_PROGRAM | RELEASE_ARCHIVE]
// The panel's table is the file the build writes with panel_table_json.
// [SECTION] Finding things in a picture: the panel and its controls, the car, the text lines
// [SECTION] The cases
'use strict';

const assert = require('assert');
const childProcess = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {open, load, waitForFirstFrame, screenshot, waitUntil, kPatience, decodePng, Picture} =
  require('./page.js');

// [SECTION] Finding things in a picture: the panel and its controls, the car, the text lines
const isBlack = ([r, g, b]) => r < 8 && g < 8 && b < 8;
// The panel's frames and buttons are blue over its near-black background.
const isControl = ([r, g, b]) => b - r > 25 && b > 60;
// The car's outline.
const isCarRed = ([r, g, b]) => r > 200 && g < 60 && b < 60;
// The screen text's colour, (0.9, 0.6, 0.6).
const isText = ([r, g, b]) => r > 150 && r - g > 40 && Math.abs(g - b) < 25;
// A check box's tick.
const isTick = ([r, g, b]) => b > 200 && r < 120;

// The world view's width: above the scene the world is black, the panel is not.
function panelLeft(picture) {
  let left = picture.width;
  while (left > 0 && !isBlack(picture.pixel(left - 1, 3))) left--;
  return left;
}

// Boxes of control colour in the panel, found as runs of rows whose runs start at one column.
function panelBoxes(picture) {
  const left = panelLeft(picture);
  const boxes = [];
  let open = [];
  for (let y = 0; y < picture.height; y++) {
    const runs = [];
    for (let x = left; x < picture.width; x++) {
      if (!isControl(picture.pixel(x, y))) continue;
      const x0 = x;
      while (x + 1 < picture.width && isControl(picture.pixel(x + 1, y))) x++;
      // A field's text leaves only its 4-pixel padding of frame at the left.
      if (x - x0 >= 3) runs.push([x0, x]);
    }
    // A box's rows start at its left edge; a label or a tick may cut a row short.
    const next = [];
    for (const [x0, x1] of runs) {
      const box = open.find((b) => Math.abs(b.x0 - x0) <= 1);
      if (box) {
        box.y1 = y;
        box.x1 = Math.max(box.x1, x1);
        next.push(box);
      } else {
        const created = {x0, x1, y0: y, y1: y};
        boxes.push(created);
        next.push(created);
      }
    }
    open = next;
  }
  const real = boxes.filter((b) => b.y1 - b.y0 >= 8);
  const width = picture.width - left;
  return {
    left,
    // Check boxes are squares at the panel's left: Sleep ... Profile, top to bottom.
    checkBoxes: real.filter((b) => Math.abs(b.x1 - b.x0 - (b.y1 - b.y0)) <= 3 &&
                                   b.x0 < left + 40),
    // The buttons across the panel: Pause, Single Step, Restart, Quit.
    buttons: real.filter((b) => b.x1 - b.x0 > 0.8 * width),
    // The wide frames at the panel's left: the Tests list and the three number fields.
    fields: real.filter((b) => b.x0 < left + 40 && b.x1 - b.x0 > 2 * (b.y1 - b.y0) &&
                               b.x1 - b.x0 < 0.8 * width),
  };
}
// The labels of the panel's table of controls (shell/panel.cpp, kControls), top to bottom, as the
// build writes it, for each kind of box the finder tells apart.
const panelTable =
  JSON.parse(fs.readFileSync(process.env.KESTOVER_PANEL_TABLE, 'utf8')).controls;
const labelsOf = (...kinds) =>
  panelTable.filter((row) => kinds.includes(row.kind)).map((row) => row.label);
const checkBoxLabels = labelsOf('CheckBox', 'FramedCheckBox');
const buttonLabels = labelsOf('Button');
const fieldLabels = labelsOf('TestList', 'WholeField', 'NumberField');

function controls(picture) {
  const found = panelBoxes(picture);
  const table = ' (the rows of kControls)';
  assert.strictEqual(found.checkBoxes.length, checkBoxLabels.length,
    'check boxes in the panel' + table);
  assert.strictEqual(found.buttons.length, buttonLabels.length,
    'buttons across the panel' + table);
  assert.strictEqual(found.fields.length, fieldLabels.length,
    'the list and the number fields' + table);
  const named = {};
  checkBoxLabels.forEach((label, i) => (named[label] = found.checkBoxes[i]));
  buttonLabels.forEach((label, i) => (named[label] = found.buttons[i]));
  fieldLabels.forEach((label, i) => (named[label] = found.fields[i]));
  return {left: found.left, named};
}

const centre = (box) => ({x: (box.x0 + box.x1) / 2, y: (box.y0 + box.y1) / 2});
const area = (box) => ({x: box.x0, y: box.y0, width: box.x1 - box.x0 + 1,
  height: box.y1 - box.y0 + 1});
const ticked = (picture, box) => picture.count(isTick, area(box)) > 10;

// The mean column of the car's outline in the world view, or null when it is not in view; `isCar`
// tells the outline's pixels.
function carX(picture, worldWidth, isCar = isCarRed) {
  let sum = 0;
  let n = 0;
  for (let y = 0; y < picture.height; y++) {
    for (let x = 0; x < worldWidth; x++) {
      if (isCar(picture.pixel(x, y))) {
        sum += x;
        n++;
      }
    }
  }
  return n > 100 ? sum / n : null;
}

// The text lines at the world view's top left, as bands of rows holding text, looked for in the
// first `width` columns; `scale` is the picture's device pixels per CSS pixel.
function textLines(picture, scale = 1, width = 700 * scale) {
  const bands = [];
  let inBand = false;
  for (let y = 0; y < 200 * scale; y++) {
    const has = picture.count(isText, {x: 0, y, width: Math.min(width, picture.width), height: 1}) > 2;
    if (has && !inBand) bands.push({y0: y, y1: y});
    if (has) bands[bands.length - 1].y1 = y;
    inBand = has;
  }
  return bands;
}

// The pixels of a rectangle that are text in one picture and not in the other.
function textMaskDifferences(a, b, {x, y, width, height}) {
  let n = 0;
  for (let j = y; j < y + height; j++) {
    for (let i = x; i < x + width; i++) {
      if (isText(a.pixel(i, j)) !== isText(b.pixel(i, j))) n++;
    }
  }
  return n;
}

// How sharp the text lines' edges are: the difference between neighbouring pixels of a row that
// nine in ten of the differences next to text stay below, in red, the text's strongest channel.
// Drawn for the pixels it is shown on, a stroke meets the black sky above the scene within one
// pixel; a picture stretched to twice its size takes two, halving the difference.
function textEdgeContrast(picture, scale) {
  const differences = [];
  for (let y = 0; y < 100 * scale; y++) {
    for (let x = 0; x < 170 * scale; x++) {
      const a = picture.pixel(x, y)[0];
      const b = picture.pixel(x + 1, y)[0];
      if (Math.max(a, b) > 100) differences.push(Math.abs(a - b));
    }
  }
  differences.sort((a, b) => a - b);
  return differences[Math.floor(0.9 * differences.length)];
}

// [SECTION] The cases
// A frame counter of the page's own, to wait for frames to pass rather than for time.
async function countFrames(page) {
  await page.evaluate(() => {
    window.testFrames = 0;
    const tick = () => {
      window.testFrames++;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}
async function framesPass(page, n) {
  const start = await page.evaluate(() => window.testFrames);
  await page.waitForFunction((until) => window.testFrames >= until, {timeout: kPatience}, start + n);
}

// The demo loaded and drawn at least once, with the frame counter running.
async function start(session, query = '') {
  const loaded = await load(session, query);
  await waitForFirstFrame(loaded.page);
  await countFrames(loaded.page);
  return loaded;
}

// Waits until the world view is the same over `frames` frames and returns that picture.
async function settled(page, worldWidth, frames = 20) {
  let before = await screenshot(page);
  return waitUntil('the world view to stand still', async () => {
    await framesPass(page, frames);
    const now = await screenshot(page);
    const still = now.differences(before, {width: worldWidth}) === 0;
    before = now;
    return still && now;
  });
}

// [SECTION] Phones and tablets: an emulated device, its pictures in CSS pixels, and real touches
// sent through the browser's input (several touch points at once, and cancelled touches).
const portrait = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const landscape = {...portrait, width: 844, height: 390};
const tablet = {width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true};

async function startOnDevice(session, device) {
  const page = await session.browser.newPage();
  await page.setViewport(device);
  const loaded = await load(session, '', page);
  await waitForFirstFrame(page);
  await countFrames(page);
  const input = await page.target().createCDPSession();
  // One call per change of the fingers: `points` are all the fingers down after it, each
  // {id, x, y} in CSS pixels; touchEnd lifts those left out, touchCancel cancels them all.
  const touch = (type, points = []) => input.send('Input.dispatchTouchEvent',
    {type, touchPoints: points.map(({id = 0, x, y}) => ({id, x, y}))});
  // The picture as the device shows it, one pixel per CSS pixel.
  const look = () => screenshot(page, undefined, {clip: {x: 0, y: 0, width: device.width,
    height: device.height, scale: 1 / device.deviceScaleFactor}});
  return {...loaded, touch, look};
}

// The centre of an on-screen button, by the key it sends, in CSS pixels; null while hidden.
async function buttonCentre(page, selector) {
  return page.$eval(selector, (element) => {
    const box = element.getBoundingClientRect();
    return box.width > 0 ? {x: box.x + box.width / 2, y: box.y + box.height / 2} : null;
  });
}
const onScreenKey = (code) => `#touch-bar [data-key="${code}"]`;

async function tap(touch, at, id = 0) {
  await touch('touchStart', [{id, ...at}]);
  await touch('touchEnd');
}

// A finger (or two) moved from where they are by (dx, dy) in steps, as a drag does.
async function slide(touch, points, dx, dy, steps = 6) {
  for (let i = 1; i <= steps; i++) {
    await touch('touchMove', points.map((p) => ({...p, x: p.x + dx * i / steps,
      y: p.y + dy * i / steps})));
  }
}

// The car's outline in a device's picture, drawn at up to twice the CSS pixels and shown at one:
// its lines blend with the dark fill beside them.
const isCarEdge = ([r, g, b]) => r > 95 && g < 60 && b < 60;

// The car's outline's leftmost and rightmost columns.
function carSpan(picture, worldWidth) {
  let left = Infinity;
  let right = -Infinity;
  for (let y = 0; y < picture.height; y++) {
    for (let x = 0; x < worldWidth; x++) {
      if (isCarEdge(picture.pixel(x, y))) {
        left = Math.min(left, x);
        right = Math.max(right, x);
      }
    }
  }
  return {left, right};
}

// The end of a drive script in the page, however long it is: the patience holds for each
// stretch of the drive, not the whole, and runs out only when the frame the page shows as its
// progress stands still.
async function driveEnded(page) {
  let frame = null;
  for (;;) {
    const now = await waitUntil('the drive to move on or end', () => page.evaluate((last) => {
      if (window.kestoverEndStatus !== undefined) return {ended: true};
      const found = /frame (\d+) of/.exec(document.getElementById('status').textContent);
      const shown = found ? Number(found[1]) : null;
      return shown !== last && {frame: shown};
    }, frame), {interval: 200});
    if (now.ended) return;
    frame = now.frame;
  }
}

// Key events as a keyboard layout other than puppeteer's US one sends them, through the
// browser's own input (Chromium's DevTools protocol): `key` the character the layout gives,
// `code` the physical key and `keyCode` its legacy number, as Chromium derives it from the key.
async function sendKey(page, type, {key, code, keyCode, autoRepeat = false}) {
  const client = await page.createCDPSession();
  await client.send('Input.dispatchKeyEvent', {
    type: type === 'down' && key.length === 1 ? 'keyDown' : type === 'down' ? 'rawKeyDown' :
      'keyUp',
    key, code, windowsVirtualKeyCode: keyCode, autoRepeat,
    text: type === 'down' && key.length === 1 ? key : undefined,
  });
  await client.detach();
}
const layoutKeys = {
  '€': {key: '€', code: 'KeyE', keyCode: 69},  // AltGr+E
  'у': {key: 'у', code: 'KeyE', keyCode: 69},  // Russian
  'в': {key: 'в', code: 'KeyD', keyCode: 68},
  '−': {key: '−', code: 'Minus', keyCode: 189},
};

// Types `text` into a number field of the panel in place of its value, ends the edit with Enter,
// and returns the picture once the field shows the result, with the pointer away over the world.
async function typeIntoField(page, field, text) {
  const {x, y} = centre(field);
  await page.mouse.click(x, y);
  await page.mouse.move(100, 100);
  await page.keyboard.press('End');
  for (let i = 0; i < 8; i++) await page.keyboard.press('Backspace');
  for (const character of text) {
    if (layoutKeys[character]) {
      await sendKey(page, 'down', layoutKeys[character]);
      await sendKey(page, 'up', layoutKeys[character]);
    } else {
      await page.keyboard.press(character);
    }
  }
  await page.keyboard.press('Enter');
  await framesPass(page, 3);
  return screenshot(page);
}

// Whether the pause line shows, paused or not: the title, the keys line and the 4wd line, and
// a fourth while paused.
const pausedLineShows = async (page) => textLines(await screenshot(page)).length === 4;

const cases = {
  // The first picture: the world with the car on the track, the text lines, the panel.
  async FirstPicture(session) {
    const {page, problems} = await load(session);
    const loading = await page.evaluate(() => document.getElementById('status').textContent);
    assert.match(loading, /Loading/, 'the page says it is loading');
    await waitForFirstFrame(page);
    assert.ok(await page.evaluate(() => document.getElementById('status').hidden),
      'the loading line goes with the first frame');
    assert.strictEqual(await page.title(), 'Kestover');
    assert.deepStrictEqual(
      await page.evaluate(() => [canvas.width, canvas.height, innerWidth, innerHeight]),
      [1280, 720, 1280, 720], 'the canvas fills the window');
    const picture = await screenshot(page);
    const {left} = controls(picture);
    assert.ok(left > 0.7 * picture.width && left < picture.width - 100,
      `the panel is on the right (from column ${left})`);
    assert.ok(carX(picture, left) !== null, 'the car is in view');
    const ground = picture.count(([r, g, b]) => r > 40 && r < 80 && r === g && g === b,
      {width: left});
    assert.ok(ground > 0.1 * left * picture.height, `the ground fills the lower view (${ground})`);
    assert.strictEqual(textLines(picture).length, 3, 'the title, the keys and the 4wd lines');
    assert.deepStrictEqual(problems, []);
  },

  // Driving, braking and the toggles by keys, as a user presses them.
  async KeysDriveBrakeAndToggle(session) {
    const {page, problems} = await start(session);
    const first = await screenshot(page);
    const world = panelLeft(first);
    const lines = textLines(first);
    const fourWheelLine = area({x0: 0, x1: 700, y0: lines[2].y0, y1: lines[2].y1});

    // The text lies over a moving world: only the text's own pixels are compared, and its
    // blended edges over the world's lines may come and go.
    const changed = async () => textMaskDifferences(await screenshot(page), first, fourWheelLine);
    await page.keyboard.press('4');
    await waitUntil('"4wd is on"', async () => (await changed()) > 30);
    await page.keyboard.press('4');
    await waitUntil('"4wd is off" again', async () => (await changed()) < 8);

    // Without the camera following, the car drives across the view; braking stops it there.
    await page.keyboard.press('f');
    const startX = carX(first, world);
    await page.keyboard.down('d');
    await waitUntil('the car to drive right', async () =>
      carX(await screenshot(page), world) > startX + 60);
    await page.keyboard.up('d');
    await page.keyboard.down('s');
    const stopped = await settled(page, world, 15);
    await page.keyboard.up('s');
    const stopX = carX(stopped, world);
    assert.ok(stopX > startX + 60 && stopX < world, `the car stopped in view (x ${stopX})`);

    // Following again brings the car back towards the middle of the view.
    await page.keyboard.press('f');
    await waitUntil('the camera to follow the car', async () =>
      Math.abs(carX(await screenshot(page), world) - world / 2) < 100);

    // Paused, a held drive key moves nothing, and the paused line shows.
    await page.keyboard.press('p');
    await page.keyboard.down('d');
    await framesPass(page, 10);
    const paused = await screenshot(page);
    await framesPass(page, 30);
    assert.strictEqual((await screenshot(page)).differences(paused, {width: world}), 0,
      'nothing moves while paused');
    assert.strictEqual(textLines(paused).length, 4, 'the paused line is shown');
    await page.keyboard.up('d');
    assert.deepStrictEqual(problems, []);
  },

  // A click on a check box of the panel and on its Pause button.
  async PanelCheckBoxAndPause(session) {
    const {page, problems} = await start(session);
    const before = await screenshot(page);
    const {left, named} = controls(before);
    assert.ok(!ticked(before, named.Statistics), 'Statistics is off at start');
    const statistics = centre(named.Statistics);
    await page.mouse.click(statistics.x, statistics.y);
    await waitUntil('Statistics ticked and its two lines shown', async () => {
      const now = await screenshot(page);
      return ticked(now, named.Statistics) && textLines(now).length === 5;
    });

    // Pause while the car drives: the world stands still although the key is held. The camera
    // stays where it is, so that the text lines are counted over the world they were counted
    // over at start: over the wall's edges, which a following camera brings under them, a line
    // may count as two.
    await page.keyboard.press('f');
    await page.keyboard.down('d');
    await waitUntil('the world to move', async () => {
      const a = await screenshot(page);
      await framesPass(page, 2);
      return (await screenshot(page)).differences(a, {width: left}) > 0;
    });
    const pause = centre(named.Pause);
    await page.mouse.click(pause.x, pause.y);
    await waitUntil('the paused line', async () =>
      textLines(await screenshot(page)).length === 6);
    // The button's tooltip comes up over the world next to the panel: the left half is looked at.
    const paused = await screenshot(page);
    await framesPass(page, 30);
    assert.strictEqual((await screenshot(page)).differences(paused, {width: left >> 1}), 0,
      'nothing moves while paused');
    await page.keyboard.up('d');
    assert.deepStrictEqual(problems, []);
  },

  // A number field edited by keys: Backspace takes "60.0" to "6", and at 6 Hz every frame steps
  // the world ten times as far, so the car, which rolls some 6 pixels a second at start, rolls
  // ten times as fast across the view.
  async PanelFieldEditedByKeys(session) {
    const {page, problems} = await start(session);
    const picture = await screenshot(page);
    const {left, named} = controls(picture);
    await page.keyboard.press('f');
    const rolled = async () => {
      const x = carX(await screenshot(page), left);
      await framesPass(page, 60);
      return carX(await screenshot(page), left) - x;
    };
    const before = await rolled();
    assert.ok(before < 15, `at 60 Hz the car rolls slowly (${before} pixels in 60 frames)`);
    const hertz = centre(named.Hertz);
    await page.mouse.click(hertz.x, hertz.y);
    await page.keyboard.press('End');
    for (let i = 0; i < 3; i++) await page.keyboard.press('Backspace');
    await page.keyboard.press('Enter');
    await waitUntil('the car to roll ten times as fast', async () => (await rolled()) > 40);
    assert.deepStrictEqual(problems, []);
  },

  // The page loses the focus while a drive key is held: the key counts as let go, so the car
  // stays where it is once the demo runs on, as on the desktop.
  async FocusLossLetsGoOfTheDriveKey(session) {
    const {page, problems} = await start(session);
    const world = panelLeft(await screenshot(page));
    await page.keyboard.press('f');
    await page.keyboard.press('p');
    await page.keyboard.down('d');
    await framesPass(page, 5);

    const other = await session.browser.newPage();
    await other.bringToFront();
    await waitUntil('the demo page to lose the focus', () =>
      page.evaluate(() => !document.hasFocus() || document.hidden));
    await page.bringToFront();
    await waitUntil('the demo page to have the focus again', () =>
      page.evaluate(() => document.hasFocus() && !document.hidden));
    await other.close();

    // The car rolls on at the walking pace it has from the start, some 6 pixels a second at
    // this zoom; driving would take it tens of pixels further within a second.
    await page.keyboard.press('p');
    await framesPass(page, 5);
    const x = carX(await screenshot(page), world);
    await framesPass(page, 60);
    const rolled = carX(await screenshot(page), world) - x;
    assert.ok(rolled < 15, `the car does not drive on (it moved ${rolled} pixels in 60 frames)`);

    // The same key pressed again drives, so it was the focus loss that let go of it.
    await page.keyboard.up('d');
    await page.keyboard.down('d');
    await waitUntil('the car to drive again', async () =>
      carX(await screenshot(page), world) > x + 30);
    await page.keyboard.up('d');
    assert.deepStrictEqual(problems, []);
  },

  // Escape and the panel's Quit end the demo: the page says so, and nothing runs on.
  async EscapeAndQuitEndTheDemo(session) {
    for (const how of ['Escape', 'Quit']) {
      const {page, problems} = await start(session);
      await page.keyboard.down('d');
      if (how === 'Escape') {
        await page.keyboard.press('Escape');
      } else {
        const quit = centre(controls(await screenshot(page)).named.Quit);
        await page.mouse.click(quit.x, quit.y);
      }
      await page.waitForFunction(() => window.kestoverEndStatus !== undefined, {timeout: kPatience});
      assert.strictEqual(await page.evaluate(() => window.kestoverEndStatus), 0, `${how}: status`);
      const message = await page.evaluate(() => {
        const line = document.getElementById('status');
        return line.hidden ? '' : line.textContent;
      });
      assert.match(message, /ended.*[Rr]eload/, `${how}: the page says the demo has ended`);
      const ended = await screenshot(page);
      await framesPass(page, 30);
      assert.strictEqual((await screenshot(page)).differences(ended), 0,
        `${how}: nothing is drawn after the end`);
      await page.keyboard.up('d');
      assert.deepStrictEqual(problems, [], how);
      await page.close();
    }
  },

  // The same drive script gives the same lines in the page as the desktop's trace tool, byte for
  // byte: both compute sinf and cosf alike and draw glibc's random sequence, so neither a skid nor
  // a bomb may part them. Long drives: skids, reversing, four-wheel drive, bombs at rest and on
  // the move, where a difference in the last place of one rotation grows into metres. A drive
  // that parts is reported by the frame of its first line that differs.
  async TraceMatchesTheDesktop(session, traceProgram) {
    const drives = [
      ['d:600', 's:300'],
      ['4:1', 'd:1500', 's:240', 'a:1500', 's:240', '-:600'],
      ['d:300', ' :1', 'd:400', 's:200', ' :1', 'a:600'],
      ['4d:600', 's:240', '4a:600', '-:120'],
      ['-:60', ' :1', '-:120', ' :1', 'd:600', ' :1', 's:240', 'a:600'],
      ['d:900', 's:60', 'd:300', 's:60', 'a:900', 's:120'],
    ];
    const parted = [];
    for (const segments of drives) {
      const desktop = childProcess.execFileSync(traceProgram, segments, {encoding: 'utf8'})
        .trimEnd().split('\n');
      const query = segments.map(encodeURIComponent).join(',');
      // The drive draws every frame, and the software renderer's cost goes with the pixels,
      // which the lines do not depend on: a small window runs the drive in a fraction of the time.
      const small = await session.browser.newPage();
      await small.setViewport({width: 320, height: 180});
      const {page, problems} = await load(session, '?trace=' + query, small);
      await driveEnded(page);
      const drive = segments.join(' ');
      assert.strictEqual(await page.evaluate(() => window.kestoverEndStatus), 0, drive);
      const web = await page.evaluate(() => window.kestoverOutput);
      const frames = segments.reduce((sum, segment) => sum + Number(segment.split(':')[1]), 0);
      assert.strictEqual(desktop.length, 1 + Math.ceil(frames / 60),
        `${drive}: the desktop printed ${desktop.length} lines`);
      const first = desktop.findIndex((line, i) => web[i] !== line);
      if (first !== -1 || web.length !== desktop.length) {
        const line = first === -1 ? desktop.length : first;
        parted.push(`${drive}: from line ${line + 1}` +
          (line > 0 && line < desktop.length ? ` (frame ${desktop[line].split(' ')[0]})` : '') +
          `: desktop "${desktop[line]}", page "${web[line]}"`);
      }
      assert.deepStrictEqual(problems, [], drive);
      await page.close();
    }
    assert.deepStrictEqual(parted, [], 'drives whose lines differ');
  },

  // A right-button drag pans the view by the whole drag, however many motion events carry it:
  // the view moves by the pointer's own travel, 200 pixels, with the camera not following and
  // the demo paused so that nothing else moves.
  async DragPansByTheWholeDrag(session) {
    const {page, problems} = await start(session);
    const world = panelLeft(await screenshot(page));
    await page.keyboard.press('f');
    await page.keyboard.press('p');
    let before = await settled(page, world);
    let direction = 1;
    for (const steps of [1, 2, 5, 20]) {
      await page.mouse.move(500, 500);
      await page.mouse.down({button: 'right'});
      await page.mouse.move(500 + 200 * direction, 500, {steps});
      await page.mouse.up({button: 'right'});
      const after = await settled(page, world, 3);
      const panned = carX(after, world) - carX(before, world);
      assert.ok(Math.abs(panned - 200 * direction) <= 1.5,
        `a drag of ${200 * direction} pixels in ${steps} motion events panned ${panned}`);
      before = after;
      direction = -direction;
    }
    assert.deepStrictEqual(problems, []);
  },

  // A key let go while Alt or Ctrl is held is let go all the same: the drive key stops driving,
  // and a toggle acts again at its next press.
  async KeysLetGoUnderModifiers(session) {
    const {page, problems} = await start(session);
    const first = await screenshot(page);
    const world = panelLeft(first);
    await page.keyboard.press('f');

    // Paused, the drive key is pressed and let go under Alt; running again, the car only rolls
    // on at the walking pace it has from the start, some 6 pixels a second.
    await page.keyboard.press('p');
    await page.keyboard.down('d');
    await page.keyboard.down('Alt');
    await page.keyboard.up('d');
    await page.keyboard.up('Alt');
    await page.keyboard.press('p');
    await framesPass(page, 5);
    const x = carX(await screenshot(page), world);
    await framesPass(page, 60);
    const rolled = carX(await screenshot(page), world) - x;
    assert.ok(rolled < 15, `the car does not drive on (it moved ${rolled} pixels in 60 frames)`);

    // 'p' let go under Alt pauses, and its next press resumes.
    await page.keyboard.down('p');
    await page.keyboard.down('Alt');
    await page.keyboard.up('p');
    await page.keyboard.up('Alt');
    await waitUntil('the paused line', () => pausedLineShows(page));
    await page.keyboard.press('p');
    await waitUntil('the paused line to go', async () => !(await pausedLineShows(page)));

    // '4' let go under Ctrl turns four-wheel drive on, and its next press off.
    const lines = textLines(first);
    const fourWheelLine = area({x0: 0, x1: 700, y0: lines[2].y0, y1: lines[2].y1});
    const changed = async () => textMaskDifferences(await screenshot(page), first, fourWheelLine);
    await page.keyboard.down('4');
    await page.keyboard.down('Control');
    await page.keyboard.up('4');
    await page.keyboard.up('Control');
    await waitUntil('"4wd is on"', async () => (await changed()) > 30);
    await page.keyboard.press('4');
    await waitUntil('"4wd is off" again', async () => (await changed()) < 8);
    assert.deepStrictEqual(problems, []);
  },

  // Keys of other layouts act by the character they give: a character beyond Latin-1 is none of
  // the demo's keys, a number field drops what is no part of a number and takes the minus sign
  // U+2212 for '-', as on the desktop. Each typed text must show in "Hertz" as the text it
  // stands for does, and not as the US letters of its keys would.
  async LayoutKeysActByTheirCharacter(session) {
    const {page, problems} = await start(session);
    const picture = await screenshot(page);
    const {left, named} = controls(picture);

    // Russian 'в' is on the D key: it drives nothing.
    await page.keyboard.press('f');
    await framesPass(page, 5);
    const x = carX(await screenshot(page), left);
    await sendKey(page, 'down', layoutKeys['в']);
    await framesPass(page, 60);
    const rolled = carX(await screenshot(page), left) - x;
    await sendKey(page, 'up', layoutKeys['в']);
    assert.ok(rolled < 15, `'в' does not drive (the car moved ${rolled} pixels in 60 frames)`);

    const hertz = area(named.Hertz);
    for (const [typed, sameAs, notAs] of [
      ['1€2', '12', '1e2'],
      ['5у1', '51', '5e1'],
      ['1−2', '1-2', '12'],
    ]) {
      const shown = await typeIntoField(page, named.Hertz, typed);
      const expected = await typeIntoField(page, named.Hertz, sameAs);
      const misread = await typeIntoField(page, named.Hertz, notAs);
      assert.ok(misread.differences(expected, hertz) > 0, `"${sameAs}" and "${notAs}" differ`);
      assert.strictEqual(shown.differences(expected, hertz), 0,
        `"${typed}" gives what "${sameAs}" gives in Hertz`);
    }
    assert.deepStrictEqual(problems, []);
  },

  // The wheel over the panel scrolls it as on the desktop: down shows what lies below, up goes
  // back, and at the top up does nothing. The page's wheel listener may prevent the page's own
  // scrolling, so the browser logs no intervention; over the world the wheel changes nothing,
  // as on the desktop.
  async WheelScrollsThePanel(session) {
    const {page, problems} = await start(session);
    const messages = [];
    page.on('console', (message) => messages.push(message.text()));
    await page.setViewport({width: 1280, height: 400});
    await waitUntil('the canvas to take the new size', () =>
      page.evaluate(() => canvas.height === 400));
    await page.evaluate(() => {
      window.wheelsPrevented = [];
      document.addEventListener('wheel', (event) =>
        window.wheelsPrevented.push(event.defaultPrevented));
    });
    await page.keyboard.press('p');
    const top = await settled(page, 1280, 3);
    const left = panelLeft(top);
    const firstBox = (picture) => panelBoxes(picture).checkBoxes[0].y0;
    // A place in the panel beside its controls, where no tooltip comes up.
    await page.mouse.move(1278, 200);

    await page.mouse.wheel({deltaY: -100});
    const still = await settled(page, 1280, 3);
    assert.strictEqual(still.differences(top, {x: left}), 0, 'up at the top does nothing');
    await page.mouse.wheel({deltaY: 100});
    const down = await settled(page, 1280, 3);
    assert.ok(firstBox(down) < firstBox(top),
      `down scrolls the panel's controls up (from row ${firstBox(top)} to ${firstBox(down)})`);
    await page.mouse.wheel({deltaY: -100});
    const back = await settled(page, 1280, 3);
    assert.strictEqual(back.differences(top, {x: left}), 0, 'up goes back to the top');

    await page.mouse.move(400, 200);
    await page.mouse.wheel({deltaY: 100});
    await page.mouse.wheel({deltaY: -300});
    const world = await settled(page, 1280, 3);
    assert.strictEqual(world.differences(top, {width: left}), 0, 'the world view stays as it was');

    assert.deepStrictEqual(await page.evaluate(() => window.wheelsPrevented),
      [true, true, true, true, true], 'every wheel event is kept from scrolling the page');
    assert.deepStrictEqual(messages.filter((text) => /preventDefault/.test(text)), []);
    assert.deepStrictEqual(problems, []);
  },

  // Escape held while the focus comes to the page arrives as a repeat with no press before it:
  // it does not quit, as on the desktop; a press of its own afterwards does.
  async EscapeHeldSinceBeforeTheFocusDoesNotQuit(session) {
    const {page, problems} = await start(session);
    const escape = {key: 'Escape', code: 'Escape', keyCode: 27};
    await sendKey(page, 'down', {...escape, autoRepeat: true});
    await sendKey(page, 'down', {...escape, autoRepeat: true});
    await framesPass(page, 30);
    assert.strictEqual(await page.evaluate(() => window.kestoverEndStatus), undefined,
      'the demo runs on');
    await sendKey(page, 'up', escape);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.kestoverEndStatus === 0, {timeout: kPatience});
    assert.deepStrictEqual(problems, []);
  },

  // A right-button drag ends when the page loses the focus, and when the button goes up outside
  // the canvas: moves with no button held pan the view no more, as on the desktop.
  async MouseButtonsLetGoOnFocusLossAndOutside(session) {
    const {page, problems} = await start(session);
    const world = panelLeft(await screenshot(page));
    await page.keyboard.press('f');
    await page.keyboard.press('p');
    const client = await page.createCDPSession();
    const moveWithNoButton = (x, y) =>
      client.send('Input.dispatchMouseEvent', {type: 'mouseMoved', x, y, button: 'none', buttons: 0});

    await page.mouse.move(500, 500);
    await page.mouse.down({button: 'right'});
    await page.mouse.move(550, 500, {steps: 2});
    const panned = await settled(page, world, 3);
    const other = await session.browser.newPage();
    await other.bringToFront();
    await waitUntil('the demo page to lose the focus', () =>
      page.evaluate(() => !document.hasFocus() || document.hidden));
    await page.bringToFront();
    await waitUntil('the demo page to have the focus again', () =>
      page.evaluate(() => document.hasFocus() && !document.hidden));
    await other.close();
    await moveWithNoButton(400, 500);
    await moveWithNoButton(300, 500);
    const afterFocus = await settled(page, world, 3);
    assert.strictEqual(carX(afterFocus, world), carX(panned, world),
      'moves after the focus came back do not pan');
    // Puppeteer's own record of the button goes up too.
    await page.mouse.up({button: 'right'});

    // Let go over another element of the page than the canvas.
    await page.evaluate(() => {
      const cover = document.createElement('div');
      cover.style.cssText = 'position: fixed; left: 0; top: 0; width: 150px; height: 150px';
      document.body.appendChild(cover);
    });
    await page.mouse.move(500, 500);
    await page.mouse.down({button: 'right'});
    await page.mouse.move(100, 100, {steps: 2});
    await page.mouse.up({button: 'right'});
    const released = await settled(page, world, 3);
    await page.mouse.move(500, 500, {steps: 2});
    const moved = await settled(page, world, 3);
    assert.strictEqual(carX(moved, world), carX(released, world),
      'moves after a release outside the canvas do not pan');
    await client.detach();
    assert.deepStrictEqual(problems, []);
  },

  // Keys the demo does not use go to the browser (reload, full screen, its tools, help, find,
  // back and forward, Tab out of the page); the demo's own keys, the keys that edit a number
  // field being edited and the keys that would scroll the page do not. Seen by a listener after
  // the page's, which then keeps every key from the browser itself, so that no reload or
  // navigation ends the test.
  async BrowserKeysGoToTheBrowser(session) {
    const {page, problems} = await start(session);
    const {named} = controls(await screenshot(page));
    await page.evaluate(() => {
      window.keysSeen = [];
      document.addEventListener('keydown', (event) => {
        const chord = ['ctrlKey', 'altKey', 'shiftKey'].filter((modifier) => event[modifier])
          .map((modifier) => modifier.replace('Key', '') + '+').join('');
        window.keysSeen.push([chord + event.key, event.defaultPrevented]);
        event.preventDefault();
      });
    });
    const press = async (chord) => {
      const keys = chord.split('+');
      for (const key of keys) await page.keyboard.down(key);
      for (const key of keys.reverse()) await page.keyboard.up(key);
    };
    const expect = async (chords, prevented) => {
      await page.evaluate(() => (window.keysSeen = []));
      for (const chord of chords) await press(chord);
      const seen = (await page.evaluate(() => window.keysSeen))
        .filter(([key]) => !/(Control|Alt|Shift)$/.test(key));
      assert.deepStrictEqual(seen, chords.map((chord) => [chord.replace('Control', 'ctrl')
        .replace(/^Alt\+/, 'alt+').replace(/^Shift\+/, 'shift+'), prevented]));
    };
    await expect(['F5', 'Control+F5', 'Shift+F5', 'F11', 'F12', 'F1', 'F3', 'Alt+ArrowLeft',
      'Alt+ArrowRight', 'Tab', 'q', '/'], false);
    await expect(['a', 'd', 's', '4', 'f', 'z', 'x', 'p', 'r', '[', ']', ' ', 'ArrowLeft',
      'ArrowUp', 'Control+ArrowRight', 'Home', 'End', 'PageUp', 'PageDown'], true);
    const hertz = centre(named.Hertz);
    await page.mouse.click(hertz.x, hertz.y);
    await expect(['End', 'Backspace', '7', 'e', 'Tab'], true);
    assert.deepStrictEqual(problems, []);
  },

  // The page around the demo: the canvas follows the window's size through the program's
  // reshape, the keys do not scroll, the right button opens no menu, and a lost WebGL context
  // is said, not left as a frozen picture.
  async PageFollowsTheWindow(session) {
    const {page, problems} = await start(session);
    await page.setViewport({width: 1000, height: 600});
    await waitUntil('the canvas to take the new size', () => page.evaluate(() =>
      canvas.width === 1000 && canvas.height === 600));
    const picture = await waitUntil('the panel at the new right edge', async () => {
      const now = await screenshot(page);
      return now.width === 1000 && controls(now).left > 700 && now;
    });
    assert.ok(carX(picture, panelLeft(picture)) !== null, 'the car is in the smaller view');

    await page.evaluate(() => {
      window.keysLeftToTheBrowser = [];
      window.addEventListener('keydown', (event) => {
        if (!event.defaultPrevented) window.keysLeftToTheBrowser.push(event.key);
      });
    });
    for (const key of ['ArrowDown', 'PageDown', 'Space', 'End', 'Home']) await page.keyboard.press(key);
    assert.deepStrictEqual(await page.evaluate(() => window.keysLeftToTheBrowser), [],
      'the keys do not scroll the page');
    assert.deepStrictEqual(await page.evaluate(() => [scrollX, scrollY]), [0, 0], 'no scrolling');

    await page.evaluate(() => window.addEventListener('contextmenu', (event) => {
      window.menuPrevented = event.defaultPrevented;
    }));
    await page.mouse.click(300, 300, {button: 'right'});
    assert.strictEqual(await page.evaluate(() => window.menuPrevented), true, 'no context menu');

    await page.evaluate(() =>
      canvas.getContext('webgl').getExtension('WEBGL_lose_context').loseContext());
    await waitUntil('the lost context to be said', () => page.evaluate(() => {
      const line = document.getElementById('status');
      return !line.hidden && /WebGL/.test(line.textContent);
    }));
    await framesPass(page, 10);
    assert.deepStrictEqual(problems, []);
  },
  // A phone in portrait: the panel folded, the world across the whole width, and the car driven
  // by the on-screen buttons. Held, a button drives as its key does; let go, and also when the
  // touch is cancelled, the car stops driving. One finger holds "drive right" while another taps
  // 4wd. Nothing zooms or scrolls the page, and no event logs an error.
  async PhoneDrivesByItsButtons(session) {
    const {page, problems, touch, look} = await startOnDevice(session, portrait);
    const first = await look();
    assert.strictEqual(panelLeft(first), portrait.width, 'the world takes the whole width');
    assert.ok(carX(first, portrait.width, isCarEdge) !== null, 'the car is in view');
    assert.strictEqual(textLines(first).length, 3, 'the title, the keys and the 4wd lines');
    const lines = textLines(first);
    for (const line of lines) {
      const right = area({x0: portrait.width - 4, x1: portrait.width - 1, y0: line.y0,
        y1: line.y1});
      assert.strictEqual(first.count(isText, right), 0, 'each text line ends within the screen');
    }

    await tap(touch, await buttonCentre(page, onScreenKey('KeyF')));
    const right = await buttonCentre(page, onScreenKey('KeyD'));
    // Driving rolls the car tens of pixels a second; coasting at start some 6 pixels a second.
    const drift = async () => {
      const x = carX(await look(), portrait.width, isCarEdge);
      await framesPass(page, 60);
      return carX(await look(), portrait.width, isCarEdge) - x;
    };
    for (const letGo of ['touchEnd', 'touchCancel']) {
      const startX = carX(await look(), portrait.width, isCarEdge);
      await touch('touchStart', [{id: 1, ...right}]);
      await waitUntil(`the car to drive right (then ${letGo})`, async () =>
        carX(await look(), portrait.width, isCarEdge) > startX + 40);
      await touch(letGo);
      await framesPass(page, 5);
      const rolled = await drift();
      assert.ok(rolled < 12, `after ${letGo} the car does not drive on (${rolled} pixels)`);
      await tap(touch, await buttonCentre(page, onScreenKey('KeyR')));
      await framesPass(page, 5);
    }

    const fourWheelLine = area({x0: 0, x1: portrait.width - 1, y0: lines[2].y0, y1: lines[2].y1});
    const startX = carX(await look(), portrait.width, isCarEdge);
    const fourWheel = await buttonCentre(page, onScreenKey('Digit4'));
    await touch('touchStart', [{id: 1, ...right}]);
    await touch('touchStart', [{id: 1, ...right}, {id: 2, ...fourWheel}]);
    await touch('touchEnd', [{id: 1, ...right}]);
    await waitUntil('"4wd is on" while the car drives on', async () => {
      const now = await look();
      return textMaskDifferences(now, first, fourWheelLine) > 20 &&
        carX(now, portrait.width, isCarEdge) > startX + 40;
    });
    await touch('touchEnd');
    assert.deepStrictEqual(await page.evaluate(() => [visualViewport.scale, scrollX, scrollY]),
      [1, 0, 0], 'the page itself neither zoomed nor scrolled');
    assert.deepStrictEqual(problems, []);
  },

  // Two fingers on the canvas: moved together they pan the view as the right button's drag
  // does, the grabbed point staying under them; spread apart they zoom about their midpoint.
  // The page itself stays as it is.
  async TwoFingersPanAndPinch(session) {
    const {page, problems, touch, look} = await startOnDevice(session, portrait);
    await page.keyboard.press('f');
    await page.keyboard.press('p');
    await framesPass(page, 5);
    const before = carSpan(await look(), portrait.width);
    const fingers = [{id: 1, x: 150, y: 300}, {id: 2, x: 250, y: 300}];
    await touch('touchStart', fingers);
    await slide(touch, fingers, 60, 0);
    await touch('touchEnd');
    const panned = await waitUntil('the view to pan', async () => {
      const span = carSpan(await look(), portrait.width);
      return span.left !== before.left && span;
    });
    assert.ok(Math.abs(panned.left - before.left - 60) <= 3 &&
      Math.abs(panned.right - before.right - 60) <= 3,
    `the car moved with the fingers, 60 pixels (${before.left}-${before.right} to ` +
      `${panned.left}-${panned.right})`);

    // Drawn together from 200 to 100 pixels apart about x = 200: the world half as large about
    // it, so that the car stays in view.
    const middle = 200;
    const pinch = [{id: 1, x: middle - 100, y: 300}, {id: 2, x: middle + 100, y: 300}];
    await touch('touchStart', pinch);
    for (let i = 1; i <= 6; i++) {
      const half = 100 - 50 * i / 6;
      await touch('touchMove', [{id: 1, x: middle - half, y: 300}, {id: 2, x: middle + half,
        y: 300}]);
    }
    await touch('touchEnd');
    const zoomed = await waitUntil('the view to zoom', async () => {
      const span = carSpan(await look(), portrait.width);
      return span.left !== panned.left && span;
    });
    const expected = (x) => Math.round(middle + (x - middle) / 2);
    assert.ok(Math.abs(zoomed.left - expected(panned.left)) <= 4 &&
      Math.abs(zoomed.right - expected(panned.right)) <= 4,
    `the car half as wide about the midpoint (${panned.left}-${panned.right} to ` +
      `${zoomed.left}-${zoomed.right}, expected ${expected(panned.left)}-` +
      `${expected(panned.right)})`);
    assert.deepStrictEqual(await page.evaluate(() => [visualViewport.scale, scrollX, scrollY]),
      [1, 0, 0], 'the page itself neither zoomed nor scrolled');
    assert.deepStrictEqual(problems, []);
  },

  // One finger on the car picks it up and drags it, as the left button does; a cancelled touch
  // lets go of it as a release does, and it falls back to the ground.
  async OneFingerDragsABody(session) {
    const {page, problems, touch, look} = await startOnDevice(session, portrait);
    await page.keyboard.press('f');
    await framesPass(page, 5);
    const carTop = (picture) => {
      for (let y = 0; y < picture.height; y++) {
        if (picture.count(isCarEdge, {x: 0, y, width: portrait.width, height: 1}) > 3) return y;
      }
      return null;
    };
    const resting = await look();
    const top = carTop(resting);
    const grip = {id: 1, x: carX(resting, portrait.width, isCarEdge), y: top + 40};
    await touch('touchStart', [grip]);
    await slide(touch, [grip], 0, -150, 10);
    await waitUntil('the car to be lifted', async () => carTop(await look()) < top - 100);
    await touch('touchCancel');
    await waitUntil('the car to fall back', async () =>
      Math.abs(carTop(await look()) - top) < 10);
    assert.deepStrictEqual(problems, []);
  },

  // A tablet at pixel ratio 2: a tap on a check box of the panel ticks it, and no tooltip is left
  // over the world where the finger was lifted.
  async PanelCheckBoxTappedAtRatioTwo(session) {
    const {page, problems, touch, look} = await startOnDevice(session, tablet);
    await page.keyboard.press('p');
    await framesPass(page, 5);
    const before = await look();
    const {left, named} = controls(before);
    assert.ok(!ticked(before, named.Statistics), 'Statistics is off at start');
    await tap(touch, centre(named.Statistics));
    const after = await waitUntil('Statistics ticked and its two lines shown', async () => {
      const now = await look();
      return ticked(now, named.Statistics) &&
        textLines(now).length === textLines(before).length + 2 && now;
    });
    await framesPass(page, 60);
    const later = await look();
    const besidePanel = {x: left >> 1, y: 200, width: left - (left >> 1), height: 400};
    assert.strictEqual(later.differences(after, besidePanel), 0, 'no tooltip came up');
    assert.deepStrictEqual(problems, []);
  },

  // Below 700 pixels of width the panel folds behind a button: folded, the world takes the whole
  // width and a touch where the panel would be reaches the world; the button opens the panel
  // clear of the on-screen buttons, and closes it again.
  async PanelFoldsOnSmallScreens(session) {
    const {page, problems, touch, look} = await startOnDevice(session, portrait);
    await page.keyboard.press('f');
    await framesPass(page, 5);
    const folded = await look();
    assert.strictEqual(panelLeft(folded), portrait.width, 'folded, the world takes the width');
    const openButton = await buttonCentre(page, '#panel-button');
    assert.ok(openButton !== null, 'the panel button is shown');

    const span = carSpan(folded, portrait.width);
    const edge = [{id: 1, x: portrait.width - 60, y: 300}, {id: 2, x: portrait.width - 20,
      y: 300}];
    await touch('touchStart', edge);
    await slide(touch, edge, -40, 0);
    await touch('touchEnd');
    await waitUntil('the world to pan where the folded panel lies', async () =>
      carSpan(await look(), portrait.width).right < span.right - 20);

    await tap(touch, openButton);
    const opened = await waitUntil('the panel to open', async () => {
      const now = await look();
      return panelLeft(now) < portrait.width - 100 && now;
    });
    controls(opened);
    const closeButton = await buttonCentre(page, '#panel-button');
    assert.ok(closeButton.x + 28 < panelLeft(opened), 'the panel button stays clear of the panel');
    assert.strictEqual(await buttonCentre(page, onScreenKey('KeyD')), null,
      'the driving buttons give way to the open panel');

    await tap(touch, closeButton);
    await waitUntil('the panel to fold again', async () =>
      panelLeft(await look()) === portrait.width);
    assert.ok(await buttonCentre(page, onScreenKey('KeyD')) !== null, 'the driving buttons are back');
    assert.deepStrictEqual(problems, []);
  },

  // A phone in landscape, where the panel's controls are taller than the screen: a drag inside
  // the panel scrolls it, so that every control can be reached, clicks nothing on the way, and
  // a tap on the scrolled-to Pause resumes. The on-screen buttons stay clear of the panel.
  async PanelScrollsByDragInLandscape(session) {
    const {page, problems, touch, look} = await startOnDevice(session, landscape);
    // Paused, so that only the text lines change what the world's part shows.
    await page.keyboard.press('p');
    await framesPass(page, 5);
    const first = await look();
    const top = panelBoxes(first);
    assert.strictEqual(top.fields.length, fieldLabels.length, 'the list and the fields at the top');
    assert.ok(top.buttons.length < buttonLabels.length, 'the buttons lie below the edge at start');
    const brake = await page.$eval(onScreenKey('KeyS'), (element) =>
      element.getBoundingClientRect().toJSON());
    const bar = await page.$eval('#touch-bar', (element) => element.getBoundingClientRect().right);
    assert.ok(bar <= top.left && brake.width > 0, 'the on-screen buttons lie left of the panel');

    const inPanel = {x: top.left + 60, y: 300};
    await waitUntil('the panel to scroll to its end', async () => {
      await touch('touchStart', [inPanel]);
      await slide(touch, [inPanel], 0, -150);
      await touch('touchEnd');
      await framesPass(page, 3);
      return panelBoxes(await look()).buttons.length === buttonLabels.length;
    });
    // On a busy machine the program's frames lag the browser's: the panel is taken where it
    // came to rest.
    let previous = await look();
    const scrolled = await waitUntil('the panel to stand still', async () => {
      await framesPass(page, 10);
      const now = await look();
      const still = now.differences(previous, {x: top.left}) === 0;
      previous = now;
      return still && now;
    });
    const end = panelBoxes(scrolled);
    assert.ok(end.fields.length < fieldLabels.length, 'the first controls scrolled off the top');
    // The text lines, above the car, which on this low screen reaches into their rows.
    let carTop = 0;
    while (first.count(isCarEdge, {x: 0, y: carTop, width: top.left, height: 1}) === 0) carTop++;
    const text = {x: 0, y: 0, width: top.left, height: carTop - 2};
    assert.strictEqual(textMaskDifferences(scrolled, first, text), 0, 'the drags clicked nothing');
    await tap(touch, centre(end.buttons[0]));
    await waitUntil('the paused line to go', async () => {
      const now = await look();
      return textLines(now, 1, top.left).filter((line) => line.y1 < carTop).length ===
        textLines(first, 1, top.left).filter((line) => line.y1 < carTop).length - 1;
    });
    assert.deepStrictEqual(problems, []);
  },

  // The page at a device pixel ratio of 2 is drawn for the device's pixels, as sharp as at a ratio
  // of 1 and twice the size, and a change of the ratio while it runs rebuilds the fonts: the
  // canvas's buffer twice its CSS size, the text lines twice as tall with edges as hard, the panel
  // twice as wide, and a check box that toggles on a click. A phone's ratio of 3 is capped at 2.
  async SharpAtEveryPixelRatio(session) {
    const {page, problems} = await start(session);
    const one = await screenshot(page);
    const panelWidth = one.width - panelLeft(one);
    const titleHeight = textLines(one)[0].y1 - textLines(one)[0].y0 + 1;
    const contrast = textEdgeContrast(one, 1);

    // A picture drawn at a ratio of 1 and stretched would pass every check here but the edges'.
    await page.setViewport({width: 1280, height: 720, deviceScaleFactor: 2});
    const two = await waitUntil('the panel at twice its width', async () => {
      const now = await screenshot(page);
      return Math.abs(now.width - panelLeft(now) - 2 * panelWidth) <= 4 && now;
    });
    const lines = textLines(two, 2);
    assert.strictEqual(lines.length, 3, 'the title, the keys and the 4wd lines');
    const doubled = lines[0].y1 - lines[0].y0 + 1;
    assert.ok(Math.abs(doubled - 2 * titleHeight) <= 2,
      `the title is twice as tall (${doubled} pixels against ${titleHeight})`);
    const sharp = textEdgeContrast(two, 2);
    assert.ok(sharp >= 0.75 * contrast,
      `the text's edges are as hard as at a ratio of 1 (${sharp} against ${contrast})`);
    assert.deepStrictEqual(await page.evaluate(() => {
      const rect = canvas.getBoundingClientRect();
      return [canvas.width, canvas.height, rect.width, rect.height];
    }), [2560, 1440, 1280, 720], 'the canvas\'s buffer is twice its CSS size');

    const {named} = controls(two);
    assert.ok(!ticked(two, named.Statistics), 'Statistics is off at start');
    const statistics = centre(named.Statistics);
    await page.mouse.click(statistics.x / 2, statistics.y / 2);
    await waitUntil('Statistics ticked and its two lines shown', async () => {
      const now = await screenshot(page);
      return ticked(now, named.Statistics) && textLines(now, 2).length === 5;
    });

    await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true});
    await waitUntil('the canvas at twice the phone\'s CSS size', () => page.evaluate(() =>
      canvas.width === 780 && canvas.height === 1688));
    // So narrow a screen folds the panel behind its button.
    await page.click('#panel-button');
    await waitUntil('the panel at twice its width, shown at 1.5 device pixels a pixel', async () => {
      const now = await screenshot(page);
      return Math.abs(now.width - panelLeft(now) - 3 * panelWidth) <= 6;
    });
    assert.deepStrictEqual(problems, []);
  },

  // A window larger than the drawing buffer the browser gives (Chromium's is some 33 M pixels):
  // the program draws for the buffer it has, so the text lines and the whole panel show.
  async VeryLargeWindowDrawsForItsBuffer(session) {
    const {page, problems} = await start(session);
    await page.setViewport({width: 7000, height: 5000});
    await waitUntil('the window at its new size', () => page.evaluate(() => innerWidth === 7000));
    await framesPass(page, 5);
    const lines = await waitUntil('the text lines at the top left', async () => {
      const png = await page.screenshot({type: 'png', clip: {x: 0, y: 0, width: 700, height: 200}});
      const found = textLines(new Picture(decodePng(png)));
      return found.length === 3 && found;
    });
    assert.ok(lines[0].y0 > 5, `the title is below the top edge (from row ${lines[0].y0})`);
    const clip = {x: 6400, y: 0, width: 600, height: 1000};
    const right = new Picture(decodePng(await page.screenshot({type: 'png', clip})));
    const {named} = controls(right);
    assert.ok(named.Pause.x1 < right.width - 4,
      `the panel's buttons end inside the window (at ${named.Pause.x1} of ${right.width})`);
    const [width, height, bufferWidth, bufferHeight] = await page.evaluate(() => {
      const gl = canvas.getContext('webgl');
      return [canvas.width, canvas.height, gl.drawingBufferWidth, gl.drawingBufferHeight];
    });
    assert.ok(width < 7000 && width === bufferWidth && height === bufferHeight,
      `the canvas is the buffer the browser gives (${width} x ${height}, buffer ` +
      `${bufferWidth} x ${bufferHeight})`);
    assert.deepStrictEqual(problems, []);
  },

  // On a display of 60, 120, 144 or 240 Hz the world steps 60 times a second, with no drift and
  // no burst after a stall. The page's clock and requestAnimationFrame are the test's: each
  // refresh comes 1/rate s after the one before, as soon as the page has handled it, and the
  // frames are counted by their clear of the canvas, which each does once.
  async PacedAtSixtyFramesOnAnyRefreshRate(session) {
    for (const rate of [60, 120, 144, 240]) {
      const page = await session.browser.newPage();
      await page.evaluateOnNewDocument((hz) => {
        const period = 1000 / hz;
        let now = 0;
        let waiting = [];
        let pumping = false;
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          const callbacks = waiting;
          waiting = [];
          now += period;
          for (const callback of callbacks) callback(now);
          pumping = waiting.length > 0;
          if (pumping) channel.port2.postMessage(0);
        };
        performance.now = () => now;
        window.requestAnimationFrame = (callback) => {
          waiting.push(callback);
          if (!pumping) {
            pumping = true;
            channel.port2.postMessage(0);
          }
          return waiting.length;
        };
        window.testClock = () => now;
        window.testStall = (milliseconds) => (now += milliseconds);
        window.testFrameTimes = [];
        const clear = WebGLRenderingContext.prototype.clear;
        WebGLRenderingContext.prototype.clear = function(mask) {
          window.testFrameTimes.push(now);
          return clear.call(this, mask);
        };
      }, rate);
      const {problems} = await load(session, '', page);
      await waitForFirstFrame(page);
      // The frames drawn in the next `seconds` of the page's clock, which runs on meanwhile.
      const framesOver = async (seconds) => {
        const from = await page.evaluate(() => testClock());
        const until = from + 1000 * seconds;
        await waitUntil(`${seconds} s of the page's clock at ${rate} Hz`, () =>
          page.evaluate((end) => testClock() >= end, until));
        return page.evaluate((start, end) =>
          testFrameTimes.filter((time) => time > start && time <= end).length, from, until);
      };
      await framesOver(1);
      const steady = await framesOver(3);
      assert.ok(Math.abs(steady - 180) <= 1, `${rate} Hz: ${steady} frames in 3 s`);
      await page.evaluate(() => testStall(500));
      const afterStall = await framesOver(2);
      assert.ok(Math.abs(afterStall - 120) <= 2,
        `${rate} Hz: ${afterStall} frames in the 2 s after a stall of 0.5 s`);
      assert.deepStrictEqual(problems, [], `${rate} Hz`);
      await page.close();
    }
  },
  // A drive script that cannot run is refused on the page with the reason the trace tool gives
  // for the same segments, as text: a key in HTML shows as written, and makes no element. An
  // empty script is the tool's call with no segments; a second trace= and a script longer than
  // the page's bound have reasons of the page's own.
  async TraceRefusedWithTheToolsReason(session, traceProgram) {
    const toolsReason = (segments) => {
      const run = childProcess.spawnSync(traceProgram, segments, {encoding: 'utf8'});
      assert.strictEqual(run.status, 2, `kestover-trace ${segments.join(' ')}: status`);
      return run.stderr.match(/^.*?kestover-trace: (.*?); usage: /)[1];
    };
    const scripts = [
      {query: 'junk', segments: ['junk']},
      {query: 'd:-5', segments: ['d:-5']},
      {query: 'x:10', segments: ['x:10']},
      {query: 'd:1e3', segments: ['d:1e3']},
      {query: 'd:%2B10', segments: ['d:+10']},
      {query: 'd:99999999999999999999', segments: ['d:99999999999999999999']},
      {query: '%3Cimg%20src%3Dx%3E:1', segments: ['<img src=x>:1']},
      {query: 'd:60,s', segments: ['d:60', 's']},
      {address: '?trace', segments: []},
      {query: '', segments: []},
      {query: ',,,', segments: []},
      {address: '?trace=d:60&trace=s:60', reason: /more than one trace= in the address/},
      {query: 'd:6000,s:1201', reason: /more than 7200 frames in all.*the page drives at most 7200/},
    ];
    for (const {query, address = '?trace=' + query, segments, reason} of scripts) {
      const {page, problems} = await load(session, address);
      await page.waitForFunction(() => window.kestoverEndStatus !== undefined);
      const said = await page.evaluate(() => {
        const line = document.getElementById('status');
        return {status: window.kestoverEndStatus, hidden: line.hidden, text: line.textContent,
          elements: line.children.length, output: window.kestoverOutput.length};
      });
      assert.strictEqual(said.status, 2, `${address}: the usage status`);
      assert.ok(!said.hidden && /^The drive script cannot run: /.test(said.text),
        `${address}: the page says the script cannot run ("${said.text}")`);
      if (segments) {
        const expected = toolsReason(segments);
        assert.ok(said.text.includes(`run: ${expected}; usage: trace=KEYS:FRAMES,... in the address`),
          `${address}: the tool's reason "${expected}" in "${said.text}"`);
      } else {
        assert.match(said.text, reason, address);
      }
      assert.strictEqual(said.elements, 0, `${address}: the message is text only`);
      assert.strictEqual(said.output, 0, `${address}: no trace lines`);
      assert.deepStrictEqual(problems, [], address);
      await page.close();
    }
  },

  // A long drive runs between the browser's animation frames: the page goes on drawing and shows
  // how far the script has come, and the drive still prints every line.
  async LongTraceRunsInSlices(session) {
    const {page, problems} = await load(session, '?trace=d:1500');
    const progress = () => page.evaluate(() => {
      const found = /^Driving the script: frame (\d+) of 1500$/.exec(
        document.getElementById('status').textContent);
      return found ? Number(found[1]) : null;
    });
    const first = await waitUntil('the drive to show its progress', async () => {
      const frame = await progress();
      return frame !== null && frame < 1500 && frame;
    }, {interval: 10});
    await countFrames(page);
    await framesPass(page, 5);
    const later = await waitUntil('the progress to move on', async () => {
      const frame = await progress();
      return frame !== null && frame > first && frame;
    }, {interval: 10});
    assert.ok(later > first, `frame ${first}, then ${later}`);
    await page.waitForFunction(() => window.kestoverEndStatus !== undefined);
    assert.strictEqual(await page.evaluate(() => window.kestoverEndStatus), 0);
    const lines = await page.evaluate(() => window.kestoverOutput);
    assert.strictEqual(lines.length, 1 + 1500 / 60, 'the columns and a line every 60 frames');
    assert.match(lines[lines.length - 1], /^1500 /);
    assert.match(await page.evaluate(() => document.getElementById('status').textContent),
      /drive script has ended/);
    assert.deepStrictEqual(problems, []);
  },

  // An address of any length is answered: a query over 8000 characters (1.2 MB, 300,000
  // segments) is refused with its length and the bound, and one just within it, of 1,990
  // segments, runs.
  async LongAddressAnswered(session) {
    const huge = '?trace=' + 'd:0,'.repeat(300000);
    const {page, problems} = await load(session, huge);
    await waitUntil('the address to be refused', () => page.evaluate(() =>
      document.getElementById('status').className === 'over'));
    assert.strictEqual(await page.evaluate(() => document.getElementById('status').textContent),
      `The address is too long: its query has ${huge.length} characters, and the page reads ` +
      'at most 8000.');
    assert.strictEqual(await page.evaluate(() => typeof window.Module.calledRun), 'undefined',
      'the program is not loaded');
    assert.deepStrictEqual(problems, [], 'the huge address');
    await page.close();

    const within = '?trace=' + 'd:0,'.repeat(1990);
    assert.ok(within.length <= 8000);
    const {page: second, problems: secondProblems} = await load(session, within);
    await second.waitForFunction(() => window.kestoverEndStatus !== undefined);
    assert.strictEqual(await second.evaluate(() => window.kestoverEndStatus), 0);
    assert.deepStrictEqual(secondProblems, [], 'the address within the bound');
  },

  // Without WebGL the page says so, with the browser's reason where it gives one, and loads
  // nothing that would fail: in a Chromium started with --disable-webgl, and in one whose
  // canvases give no WebGL context (as a browser without it does) and no reason.
  async NoWebGLIsSaid(session) {
    const folder = session.folder;
    for (const {how, browserArguments, script, reason} of [
      {how: '--disable-webgl', browserArguments: ['--disable-webgl'],
        reason: /\(it says: .*(disabled|blocked|switch).*\)/},
      {how: 'getContext giving null', browserArguments: [], reason: /none to give\. /,
        script: () => {
          const getContext = HTMLCanvasElement.prototype.getContext;
          HTMLCanvasElement.prototype.getContext = function(type, ...rest) {
            return /webgl/.test(type) ? null : getContext.call(this, type, ...rest);
          };
        }},
    ]) {
      const browser = await open(folder, {browserArguments});
      try {
        const page = await browser.browser.newPage();
        if (script) await page.evaluateOnNewDocument(script);
        const {problems} = await load(browser, '', page);
        await waitUntil(`${how}: the message`, () => page.evaluate(() =>
          document.getElementById('status').className === 'over'));
        const text = await page.evaluate(() => document.getElementById('status').textContent);
        assert.match(text, /^Kestover needs WebGL, and this browser has none to give/, how);
        assert.match(text, reason, how);
        assert.deepStrictEqual(problems, [], how);
      } finally {
        await browser.close();
      }
    }
  },

  // Opened from disk, the page says that its folder must be served and how, and asks for no
  // file the browser would refuse it.
  async OpenedFromDiskSaysServeIt(session) {
    const page = await session.browser.newPage();
    const problems = [];
    page.on('console', (message) => problems.push(`console ${message.type()}: ${message.text()}`));
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
    await page.goto('file://' + path.resolve(session.folder, 'index.html'));
    await waitUntil('the message', () => page.evaluate(() =>
      document.getElementById('status').className === 'over'));
    assert.match(await page.evaluate(() => document.getElementById('status').textContent),
      /cannot run from a file.*has to be served.*"make serve".*any static web server/);
    assert.deepStrictEqual(problems, []);
  },

  // The release archive holds one folder with exactly the page's files, its .js and .wasm
  // named by the start of their SHA-256 and named so by the page, and the page from it runs.
  async ReleaseArchiveHoldsThePageAndRuns(session, archive) {
    const unpacked = fs.mkdtempSync(path.join(os.tmpdir(), 'kestover-web-'));
    try {
      childProcess.execFileSync('tar', ['-xzf', archive, '-C', unpacked]);
      const version = /kestover-web-(.*)\.tar\.gz$/.exec(path.basename(archive))[1];
      assert.deepStrictEqual(fs.readdirSync(unpacked), [`kestover-web-${version}`]);
      const folder = path.join(unpacked, `kestover-web-${version}`);
      const files = fs.readdirSync(folder).sort();
      assert.strictEqual(files.length, 4, files.join(' '));
      const [favicon, html] = ['favicon.svg', 'index.html'];
      const script = files.find((name) => /^index\.[0-9a-f]{16}\.js$/.test(name));
      const wasm = files.find((name) => /^index\.[0-9a-f]{16}\.wasm$/.test(name));
      assert.deepStrictEqual(files, [favicon, html, script, wasm].sort(), "the page's files");
      const contents = (name) => fs.readFileSync(path.join(folder, name));
      for (const name of [script, wasm]) {
        const hash = crypto.createHash('sha256').update(contents(name)).digest('hex');
        assert.strictEqual(name.split('.')[1], hash.slice(0, 16), `${name} is named by its hash`);
      }
      assert.ok(contents(html).includes(`src="${script}"`), 'index.html loads the hashed .js');
      assert.ok(contents(script).includes(`"${wasm}"`), 'the .js loads the hashed .wasm');
      for (const [from, unhashed] of [[html, 'index.js'], [script, 'index.wasm']]) {
        assert.ok(!contents(from).includes(`"${unhashed}"`), `${from} names ${unhashed}`);
      }
      const built = (name) => fs.readFileSync(path.join(session.folder, name));
      assert.ok(contents(favicon).equals(built(favicon)), "the page's icon");
      assert.strictEqual(contents(html).toString(),
        built(html).toString().replace('src="index.js"', `src="${script}"`),
        "the page's index.html, but for the name of its .js");

      const released = await open(folder);
      try {
        const {page, problems} = await load(released);
        await waitForFirstFrame(page);
        const picture = await screenshot(page);
        assert.ok(carX(picture, panelLeft(picture)) !== null, 'the car is in view');
        assert.deepStrictEqual(problems, []);
      } finally {
        await released.close();
      }
    } finally {
      fs.rmSync(unpacked, {recursive: true, force: true});
    }
  },
};

async function main() {
  const [name, folder, extra] = process.argv.slice(2);
  if (!cases[name]) {
    console.error(`usage: web_test.js CASE PAGE_FOLDER [TRACE_PROGRAM | RELEASE_ARCHIVE]; cases: ` +
      Object.keys(cases).join(', '));
    process.exit(2);
  }
  const session = await open(folder);
  try {
    await cases[name](session, extra);
    console.log(`PASS ${name}`);
  } finally {
    await session.close();
  }
}

main().catch((error) => {
  console.error(`FAIL: ${error.stack || error}`);
  process.exit(1);
});
