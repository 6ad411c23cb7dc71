// The browser build's figures, measured in one run in headless Chromium with WebGL on SwiftShader:
//   - the time from loading the page (navigation start) to its first picture, over fresh loads
//     with an empty cache, at 1280 x 720 and a device pixel ratio of 1;
//   - side by side with an empty page that only clears its canvas and lets the browser swap it,
//     at every refresh, with a canvas of the same device pixels: each page in a browser of its
//     own, both at the same time, idle and then driving ('d' held as a real key event; the empty
//     page gets the same key), at 1280 x 720 at ratios 1 and 2, and on a phone's 390 x 844 at a
//     ratio of 3 (the page caps its scale at 2). Per page: the frames drawn a second (counted by
//     the canvas's clears, one a frame), the CPU time of all the browser's processes per frame
//     drawn (Chromium's SystemInfo.getProcessInfo), also by process (the GPU process is where
//     SwiftShader draws), and the page's time in its refresh callbacks
//     per refresh, median and longest; the load average at the end of each;
//   - a drive script of 1800 frames (?trace=d:1800), run in slices between animation frames:
//     its frames per second, which set the page's bound on a script's length;
//   - the size of the files a server sends, as they are and gzipped (level 9).
//   make bench-web, or after it:
//   NODE_PATH=build-web/driver/node_modules node bench/web_bench.js [PAGE_FOLDER [SECONDS [LOADS]]]
//   (PAGE_FOLDER by default build-web/page)
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {open, load, waitForFirstFrame} = require('../tests/web/page.js');

const folder = process.argv[2] || 'build-web/page';
const seconds = Number(process.argv[3] || 8);
const loads = Number(process.argv[4] || 5);

const screens = [
  {name: '1280 x 720 at ratio 1', viewport: {width: 1280, height: 720, deviceScaleFactor: 1}},
  {name: '1280 x 720 at ratio 2', viewport: {width: 1280, height: 720, deviceScaleFactor: 2}},
  {name: 'phone 390 x 844 at ratio 3', viewport: {width: 390, height: 844, deviceScaleFactor: 3,
    isMobile: true}},
];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const loadAverage = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ')[0];

// Installed before the page's own scripts: the time of every requestAnimationFrame callback,
// added up per refresh (the callbacks of one refresh share its time), and the frames drawn.
function watchFrames() {
  window.benchRefreshes = new Map();
  window.benchFrames = 0;
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((now) => {
    const start = performance.now();
    try {
      callback(now);
    } finally {
      benchRefreshes.set(now, (benchRefreshes.get(now) || 0) + performance.now() - start);
    }
  });
  const clear = WebGLRenderingContext.prototype.clear;
  WebGLRenderingContext.prototype.clear = function(mask) {
    window.benchFrames++;
    return clear.call(this, mask);
  };
}

// The empty page: a canvas filling the window at its device pixels, cleared at every refresh.
const emptyPage = `<!doctype html><style>html, body {margin: 0; overflow: hidden}
canvas {display: block; width: 100vw; height: 100vh}</style><canvas></canvas><script>
const canvas = document.querySelector('canvas');
const scale = Math.min(devicePixelRatio, 2);
canvas.width = Math.round(innerWidth * scale);
canvas.height = Math.round(innerHeight * scale);
const gl = canvas.getContext('webgl');
const frame = () => {
  gl.clearColor(0, 0, 0, 1);
  gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
</script>`;

// The CPU seconds of the browser's processes, by the process's type (browser, renderer, GPU...).
async function processCpu(cdp) {
  const {processInfo} = await cdp.send('SystemInfo.getProcessInfo');
  const byType = {};
  for (const {type, cpuTime} of processInfo) byType[type] = (byType[type] || 0) + cpuTime;
  return byType;
}

const total = (byType) => Object.values(byType).reduce((sum, seconds) => sum + seconds, 0);

// A browser of its own with one page on the screen, the demo or the empty page.
async function openOn(screen, empty) {
  const session = await open(folder, screen.viewport);
  const page = await session.browser.newPage();
  await page.setViewport(screen.viewport);
  await page.evaluateOnNewDocument(watchFrames);
  if (empty) {
    await page.goto('data:text/html,' + encodeURIComponent(emptyPage));
  } else {
    await load(session, '', page);
    await waitForFirstFrame(page);
  }
  const cdp = await session.browser.target().createCDPSession();
  return {session, page, cdp};
}

async function startMeasuring(run) {
  const [from, cpu, began] = await Promise.all([
    run.page.evaluate(() => [benchFrames, [...benchRefreshes.keys()].pop()]),
    processCpu(run.cdp),
    Promise.resolve(Date.now()),
  ]);
  return {frames: from[0], lastRefresh: from[1], cpu, began};
}

async function endMeasuring(run, start) {
  const [now, cpu] = await Promise.all([
    run.page.evaluate((after) => ({
      frames: benchFrames,
      refreshes: [...benchRefreshes].filter(([time]) => time > after).map(([, ms]) => ms),
    }), start.lastRefresh),
    processCpu(run.cdp),
  ]);
  const wall = (Date.now() - start.began) / 1000;
  const frames = now.frames - start.frames;
  const perFrame = (seconds) => 1000 * seconds / frames;
  const byType = ['renderer', 'GPU', 'browser'].map((type) =>
    `${type} ${perFrame((cpu[type] || 0) - (start.cpu[type] || 0)).toFixed(1)}`);
  return {fps: frames / wall, cpuPerFrame: perFrame(total(cpu) - total(start.cpu)),
    byType: byType.join(', '), refreshes: now.refreshes};
}

function describe(label, figures) {
  return `${label} ${figures.fps.toFixed(1)} fps, CPU ${figures.cpuPerFrame.toFixed(2)} ms a ` +
    `frame (${figures.byType}), refresh callbacks median ${median(figures.refreshes).toFixed(2)} ms, longest ` +
    `${Math.max(...figures.refreshes).toFixed(2)} ms`;
}

// Both pages over the same seconds, idle and then with 'd' held.
async function sideBySide(screen) {
  const runs = [await openOn(screen, false), await openOn(screen, true)];
  const lines = [];
  try {
    // The first second holds the start-up's frames; the figures are of the demo running.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    for (const driving of [false, true]) {
      if (driving) await Promise.all(runs.map((run) => run.page.keyboard.down('d')));
      const starts = await Promise.all(runs.map(startMeasuring));
      await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
      const [demo, empty] = await Promise.all(runs.map((run, i) => endMeasuring(run, starts[i])));
      if (driving) await Promise.all(runs.map((run) => run.page.keyboard.up('d')));
      lines.push(`${screen.name}, ${driving ? 'driving' : 'idle'} (load average ` +
        `${loadAverage()}): CPU ${(demo.cpuPerFrame / empty.cpuPerFrame).toFixed(2)} x the ` +
        `empty page's\n  ${describe('page', demo)}\n  ${describe('empty page', empty)}`);
    }
  } finally {
    for (const run of runs) await run.session.close();
  }
  return lines;
}

async function main() {
  const session = await open(folder);
  const lines = [`Chromium ${await session.browser.version()}, WebGL on SwiftShader, ` +
    `${seconds} s a measure`];
  try {
    const firsts = [];
    for (let i = 0; i < loads; i++) {
      const context = await session.browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({width: 1280, height: 720});
      await page.goto(session.address, {waitUntil: 'domcontentloaded'});
      await waitForFirstFrame(page);
      firsts.push(await page.evaluate(() => window.kestoverFirstFrameAt));
      await context.close();
    }
    lines.push(`first picture after loading (load average ${loadAverage()}): median ` +
      `${median(firsts).toFixed(0)} ms, longest ${Math.max(...firsts).toFixed(0)} ms (${loads} ` +
      `loads, empty cache each: ${firsts.map((t) => t.toFixed(0)).join(', ')} ms)`);

    const drive = await session.browser.newPage();
    const driveFrames = 1800;
    await drive.goto(`${session.address}?trace=d:${driveFrames}`, {waitUntil: 'domcontentloaded'});
    await drive.waitForFunction(() => /frame/.test(document.getElementById('status').textContent),
      {timeout: 0, polling: 10});
    const driveStart = Date.now();
    await drive.waitForFunction(() => window.kestoverEndStatus !== undefined, {timeout: 0});
    const driveSeconds = (Date.now() - driveStart) / 1000;
    lines.push(`drive script of ${driveFrames} frames: ${(driveFrames / driveSeconds).toFixed(0)} ` +
      `frames/s (${driveSeconds.toFixed(1)} s from its first slice)`);
  } finally {
    await session.close();
  }
  for (const screen of screens) lines.push(...await sideBySide(screen));

  let raw = 0;
  let gzipped = 0;
  const sizes = [];
  for (const name of ['index.html', 'index.js', 'index.wasm', 'favicon.svg']) {
    const data = fs.readFileSync(path.join(folder, name));
    const packed = zlib.gzipSync(data, {level: 9}).length;
    raw += data.length;
    gzipped += packed;
    sizes.push(`${name} ${(data.length / 1024).toFixed(0)} KB (${(packed / 1024).toFixed(0)} KB)`);
  }
  lines.push(`files: ${(raw / 1024).toFixed(0)} KB, gzipped ${(gzipped / 1024).toFixed(0)} KB: ` +
    sizes.join(', '));
  console.log(lines.join('\n'));
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
