// The browser build's figures, measured side by side in one run in headless Chromium with WebGL
// on SwiftShader, at 1280 x 720:
//   - the time from loading the page (navigation start) to its first picture, over fresh loads
//     with an empty cache;
//   - frames per second and the frame callback's median and longest time, idle and driving
//     ('d' held as a real key event); the frame callback is the program's display callback,
//     which emscripten's GLUT runs from requestAnimationFrame, timed around each call;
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

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Installed before the page's own scripts: times every requestAnimationFrame callback.
function timeFrameCallbacks() {
  window.frameTimes = [];
  window.frameStarts = [];
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((now) => {
    const start = performance.now();
    try {
      callback(now);
    } finally {
      window.frameStarts.push(start);
      window.frameTimes.push(performance.now() - start);
    }
  });
}

async function frames(page, label) {
  const from = await page.evaluate(() => window.frameTimes.length);
  const began = await page.evaluate(() => performance.now());
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const {times, ended} = await page.evaluate((start) => ({
    times: window.frameTimes.slice(start),
    ended: performance.now(),
  }), from);
  const fps = times.length / ((ended - began) / 1000);
  return `${label}: ${fps.toFixed(1)} fps over ${seconds} s; frame callback median ` +
    `${median(times).toFixed(2)} ms, longest ${Math.max(...times).toFixed(2)} ms ` +
    `(${times.length} frames)`;
}

async function main() {
  const session = await open(folder);
  const lines = [`Chromium ${await session.browser.version()}, WebGL on SwiftShader, 1280 x 720`];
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
    lines.push(`first picture after loading: median ${median(firsts).toFixed(0)} ms, longest ` +
      `${Math.max(...firsts).toFixed(0)} ms (${loads} loads, empty cache each: ` +
      `${firsts.map((t) => t.toFixed(0)).join(', ')} ms)`);

    const page = await session.browser.newPage();
    await page.evaluateOnNewDocument(timeFrameCallbacks);
    const {problems} = await load(session, '', page);
    await waitForFirstFrame(page);
    // The first second holds the start-up's frames; the figures are of the demo running.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    lines.push(await frames(page, 'idle'));
    await page.keyboard.down('d');
    lines.push(await frames(page, 'driving'));
    await page.keyboard.up('d');
    if (problems.length) lines.push(`page problems: ${problems.join('; ')}`);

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
