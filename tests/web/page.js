// What the browser tests and the page's figures share: the page folder served on 127.0.0.1,
// Debian's Chromium (found on PATH) started headless with WebGL on SwiftShader and driven by
// puppeteer-core, every console and page error collected, and screenshots read back as pixels.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

// How long any wait may take, in ms. SwiftShader draws on the CPU: on a 2-core machine running
// other tests beside the page it manages only a few frames a second, and the demo moves by frames.
// A wait ends as soon as its condition holds, so the patience costs nothing when all is well.
const kPatience = 90000;

// [SECTION] The page's folder on a static server of our own, on a free port.
const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
};

// Request lines as long as Chromium sends (2 MB), so that the page, not this server, answers an
// address of any length.
const kMostRequestBytes = 4 << 20;

function serve(folder) {
  const server = http.createServer({maxHeaderSize: kMostRequestBytes}, (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream',
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// [SECTION] Chromium.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const found = childProcess.spawnSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'});
    if (found.status === 0) return found.stdout.trim();
  }
  throw new Error('no chromium on PATH (set CHROMIUM to the browser to use)');
}

// Headless, WebGL on SwiftShader through ANGLE, and nothing that reaches for the network.
// Chromium refuses to start as root inside its sandbox; only then is the sandbox turned off.
function chromiumArguments() {
  const args = [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

// One browser and one server; close() ends both and removes the browser's profile.
// `browserArguments` are Chromium's own beyond the usual ones (e.g. --disable-webgl).
async function open(folder, {width = 1280, height = 720, browserArguments = []} = {}) {
  const server = await serve(path.resolve(folder));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestover-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args: [...chromiumArguments(), ...browserArguments],
    userDataDir: profile,
    defaultViewport: {width, height},
  });
  const address = `http://127.0.0.1:${server.address().port}/`;
  return {
    browser,
    address,
    folder,
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// A page of the demo, with its console errors, page errors and failed requests collected in
// `problems`. `query` is appended to the address (e.g. "?trace=d:60"); `page` is a page to
// load it in, a new one by default.
async function load(session, query = '', page = undefined) {
  page = page || await session.browser.newPage();
  page.setDefaultTimeout(kPatience);
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  await page.goto(session.address + query, {waitUntil: 'domcontentloaded'});
  return {page, problems};
}

async function waitForFirstFrame(page, timeout = kPatience) {
  await page.waitForFunction(() => window.kestoverFirstFrameAt !== undefined, {timeout});
}

// [SECTION] Screenshots as pixels.
// Reads an 8-bit, non-interlaced RGB or RGBA PNG, as Chromium's screenshots are.
function decodePng(buffer) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('not an 8-bit non-interlaced PNG');
      channels = {2: 3, 6: 4}[body[9]];
      if (!channels) throw new Error(`PNG colour type ${body[9]} is not RGB or RGBA`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? line[i - channels] : 0;
      const up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = left;
      else if (filter === 2) predictor = up;
      else if (filter === 3) predictor = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        predictor = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      line[i] = (line[i] + predictor) & 0xff;
    }
    for (let x = 0; x < width; x++) {
      line.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
    }
    previous = line;
  }
  return {width, height, rgb};
}

class Picture {
  constructor({width, height, rgb}) {
    this.width = width;
    this.height = height;
    this.rgb = rgb;
  }
  pixel(x, y) {
    const i = (y * this.width + x) * 3;
    return [this.rgb[i], this.rgb[i + 1], this.rgb[i + 2]];
  }
  // The pixels of a rectangle for which `test([r, g, b])` holds.
  count(test, {x = 0, y = 0, width = this.width - x, height = this.height - y} = {}) {
    let n = 0;
    for (let j = y; j < y + height; j++) {
      for (let i = x; i < x + width; i++) {
        if (test(this.pixel(i, j))) n++;
      }
    }
    return n;
  }
  // The pixels of a rectangle that differ from the same pixels of `other`.
  differences(other, area = {}) {
    return countDifferent(this, other, area);
  }
}

function countDifferent(a, b, {x = 0, y = 0, width = a.width - x, height = a.height - y} = {}) {
  let n = 0;
  for (let j = y; j < y + height; j++) {
    for (let i = x; i < x + width; i++) {
      const k = (j * a.width + i) * 3;
      if (a.rgb[k] !== b.rgb[k] || a.rgb[k + 1] !== b.rgb[k + 1] || a.rgb[k + 2] !== b.rgb[k + 2]) {
        n++;
      }
    }
  }
  return n;
}

// `options` go to puppeteer's screenshot, e.g. a clip with a scale.
async function screenshot(page, file, options = {}) {
  const png = await page.screenshot({type: 'png', ...options});
  if (file) fs.writeFileSync(file, png);
  return new Picture(decodePng(png));
}

// [SECTION] Waiting: for a condition, polled until a deadline.
async function waitUntil(what, condition, {timeout = kPatience, interval = 50} = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const result = await condition();
    if (result) return result;
    if (Date.now() > deadline) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}

module.exports = {
  open, load, waitForFirstFrame, screenshot, waitUntil, kPatience, decodePng, Picture,
};
