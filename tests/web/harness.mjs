// Shared pieces of the browser tests: the server, Debian's chromium through playwright-core, the
// game's log, pixel probes of the canvas and touch drags.
import { spawn, execSync } from 'node:child_process';
import { once } from 'node:events';
import path from 'node:path';
import fs from 'node:fs';
import os from 'node:os';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '..', '..');
export const buildDir = process.env.GATESLING_WEB_BUILD || path.join(repoRoot, 'build-web');

// Game time runs on a virtual clock in every test (fixed-dt), so what the game does does not depend
// on how fast swiftshader draws; the timeouts below are only there to end a hung run.
export const LOBBY_TIMEOUT = 120_000;

// --- the server ---------------------------------------------------------------------------------
// `isolated`: cross-origin isolated pages, whose clock is finer (measurements).
export async function startServer(dir = buildDir, port = 0, { isolated = false } = {}) {
  const child = spawn('python3', [path.join(repoRoot, 'scripts', 'serve-web.py'), '--dir', dir, '--port',
    String(port), '--quiet', ...(isolated ? ['--isolated'] : [])], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  process.once('exit', () => child.kill('SIGTERM')); // a test run that is cut short leaves no server
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`serve-web.py exited (${code}): ${stderr}`)));
  });
  return {
    url,
    port: Number(/:(\d+)\/$/.exec(url)[1]),
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return; // stopped already
      child.kill('SIGTERM');
      await once(child, 'exit');
    },
  };
}

// --- the browser ----------------------------------------------------------------------------------
export function chromiumPath() {
  if (process.env.GATESLING_CHROMIUM) return process.env.GATESLING_CHROMIUM;
  return execSync('command -v chromium', { shell: '/bin/sh' }).toString().trim();
}

const BROWSER_ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows'];

// A persistent profile (a fresh temporary folder), as a player's browser has: service workers,
// IndexedDB and installability behave as they do for a player, not as in a private window.
export async function launch(options = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'gatesling-web-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: BROWSER_ARGS,
    viewport: options.viewport || { width: 390, height: 844 },
    deviceScaleFactor: options.deviceScaleFactor || 1,
    hasTouch: !!options.hasTouch,
    isMobile: !!options.isMobile,
  });
  const page = context.pages()[0] || await context.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  return {
    context,
    page,
    problems,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// --- the game's log -------------------------------------------------------------------------------
export async function gameLog(page) {
  return page.evaluate(() => (window.gatesling ? window.gatesling.log.map((l) => l.text) : []));
}

export async function gameState(page) {
  return page.evaluate(() => (window.gatesling
    ? { state: window.gatesling.state, exitCode: window.gatesling.exitCode, message: window.gatesling.message }
    : null));
}

// Waits until a line of the game's log matches; fails early, with the log, when the game stops.
export async function waitForLog(page, pattern, timeout = LOBBY_TIMEOUT) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const lines = await gameLog(page);
    const hit = lines.find((l) => pattern.test(l));
    if (hit) return hit;
    const st = await gameState(page);
    if (st && (st.state === 'failed' || st.state === 'stopped')) {
      throw new Error(`the game ${st.state} (${st.message}) before a log line matched ${pattern}:\n`
        + lines.slice(-30).join('\n'));
    }
    if (Date.now() > deadline) {
      throw new Error(`no log line matched ${pattern} in ${timeout / 1000} s; the log ends:\n${lines.slice(-30).join('\n')}`);
    }
    await new Promise((r) => setTimeout(r, 200));
  }
}

export async function waitForState(page, states, timeout = 60_000) {
  await page.waitForFunction((want) => window.gatesling && want.includes(window.gatesling.state), states,
    { timeout, polling: 100 });
  return gameState(page);
}

// Lines of the game's log that report an error ("[error] ..."), and the page's own errors.
export async function errorsOf(game) {
  const lines = await gameLog(game.page);
  return [...game.problems, ...lines.filter((l) => /^\[(error|fatal)\]/i.test(l))];
}

// The game enters the lobby: the level scene is loaded and the lobby reports its level start.
export const LOBBY_LINE = /AnalyticsReporter: level_start \{level_number: \d+\}/;

// Waits until the browser has shown n more frames of the game.
export async function waitFrames(page, n, timeout = 60_000) {
  const start = await frameNumber(page);
  await page.waitForFunction((target) => window.gatesling.frames >= target, start + n, { timeout, polling: 16 });
}

export async function frameNumber(page) {
  return page.evaluate(() => window.gatesling.frames);
}

// --- pixels -------------------------------------------------------------------------------------
// A small PNG reader for the screenshots chromium writes (8-bit RGB or RGBA, not interlaced).
export function decodePng(buffer) {
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let pos = 8;
  let width = 0;
  let height = 0;
  let colorType = 0;
  const idat = [];
  while (pos < buffer.length) {
    const len = buffer.readUInt32BE(pos);
    const type = buffer.toString('latin1', pos + 4, pos + 8);
    const body = buffer.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('only 8-bit, non-interlaced PNGs');
      colorType = body[9];
    } else if (type === 'IDAT') {
      idat.push(body);
    } else if (type === 'IEND') {
      break;
    }
    pos += 12 + len;
  }
  const channels = { 2: 3, 6: 4 }[colorType];
  if (!channels) throw new Error(`PNG colour type ${colorType} is not read here`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      out[(y * width + x) * 3] = line[x * channels];
      out[(y * width + x) * 3 + 1] = line[x * channels + 1];
      out[(y * width + x) * 3 + 2] = line[x * channels + 2];
    }
    prev = line;
  }
  return { width, height, data: out };
}

// The page as the player sees it, in device pixels.
export async function screenshot(page, file) {
  const png = await page.screenshot({ type: 'png', scale: 'device', animations: 'allow' });
  if (file || process.env.GATESLING_WEB_SHOTS) {
    const target = file || path.join(process.env.GATESLING_WEB_SHOTS, `shot-${Date.now()}.png`);
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, png);
  }
  return decodePng(png);
}

export function pixel(img, x, y) {
  const i = (y * img.width + x) * 3;
  return [img.data[i], img.data[i + 1], img.data[i + 2]];
}

// The largest connected patch of pixels near a colour: { x, y (its centre), left, top, right,
// bottom, area, fill (area / bounding box) }, in image pixels, or null.
export function findPatch(img, color, tolerance = 40) {
  const { width, height, data } = img;
  const mask = new Uint8Array(width * height);
  for (let i = 0; i < width * height; i++) {
    const d = Math.abs(data[i * 3] - color[0]) + Math.abs(data[i * 3 + 1] - color[1])
      + Math.abs(data[i * 3 + 2] - color[2]);
    if (d <= tolerance) mask[i] = 1;
  }
  let best = null;
  const stack = new Int32Array(width * height);
  for (let start = 0; start < width * height; start++) {
    if (mask[start] !== 1) continue;
    let top = 0;
    stack[top++] = start;
    mask[start] = 2;
    let area = 0;
    let sx = 0;
    let sy = 0;
    let left = width;
    let right = 0;
    let up = height;
    let down = 0;
    while (top > 0) {
      const i = stack[--top];
      const x = i % width;
      const y = (i - x) / width;
      area++;
      sx += x;
      sy += y;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < up) up = y;
      if (y > down) down = y;
      if (x > 0 && mask[i - 1] === 1) { mask[i - 1] = 2; stack[top++] = i - 1; }
      if (x < width - 1 && mask[i + 1] === 1) { mask[i + 1] = 2; stack[top++] = i + 1; }
      if (y > 0 && mask[i - width] === 1) { mask[i - width] = 2; stack[top++] = i - width; }
      if (y < height - 1 && mask[i + width] === 1) { mask[i + width] = 2; stack[top++] = i + width; }
    }
    if (!best || area > best.area) {
      best = { x: sx / area, y: sy / area, left, top: up, right, bottom: down, area };
    }
  }
  if (best) best.fill = best.area / ((best.right - best.left + 1) * (best.bottom - best.top + 1));
  return best;
}

// The lobby's start button ("开始") is the one large solid patch of its green (0.3, 0.75, 0.35 in
// the level scenes) on the screen. Found by colour, not by position, so that any layout of the
// lobby for any screen shape is found. Returns it in CSS pixels of the page, or null.
export const START_GREEN = [76, 191, 89];
export async function findStartButton(page, img) {
  const shot = img || await screenshot(page);
  const patch = findPatch(shot, START_GREEN, 30);
  if (!patch) return null;
  // A button: a patch of at least 0.3 % of the screen, mostly filled (the caption is cut out of it).
  if (patch.area < 0.003 * shot.width * shot.height || patch.fill < 0.5) return null;
  const scale = await page.evaluate(() => window.devicePixelRatio);
  return {
    x: patch.x / scale,
    y: patch.y / scale,
    left: patch.left / scale,
    top: patch.top / scale,
    right: (patch.right + 1) / scale,
    bottom: (patch.bottom + 1) / scale,
    fill: patch.fill,
    shot,
  };
}

// The share of each screen edge (its outermost 2 pixels) covered by the game's dark UI panels
// (rounded_panel: dark, nearly grey). A panel that runs off the screen shows there; the scene (sky,
// grass, wood, stone) does not.
export function panelAtEdges(img) {
  const dark = (x, y) => {
    const [r, g, b] = pixel(img, x, y);
    return Math.max(r, g, b) < 90 && Math.max(r, g, b) - Math.min(r, g, b) < 28;
  };
  const share = (points) => points.filter(([x, y]) => dark(x, y)).length / points.length;
  const { width: w, height: hgt } = img;
  const row = (y) => Array.from({ length: w }, (_, x) => [x, y]);
  const col = (x) => Array.from({ length: hgt }, (_, y) => [x, y]);
  return {
    top: Math.max(share(row(0)), share(row(1))),
    bottom: Math.max(share(row(hgt - 1)), share(row(hgt - 2))),
    left: Math.max(share(col(0)), share(col(1))),
    right: Math.max(share(col(w - 1)), share(col(w - 2))),
  };
}

// How many pixels are near a colour.
export function countNear(img, color, tolerance = 30) {
  let n = 0;
  for (let i = 0; i < img.width * img.height; i++) {
    const d = Math.abs(img.data[i * 3] - color[0]) + Math.abs(img.data[i * 3 + 1] - color[1])
      + Math.abs(img.data[i * 3 + 2] - color[2]);
    if (d <= tolerance) n++;
  }
  return n;
}

// Fraction of pixels that differ by more than `threshold` (sum over channels) between two shots.
export function changedFraction(a, b, threshold = 60) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  let changed = 0;
  const n = a.width * a.height;
  for (let i = 0; i < n; i++) {
    const d = Math.abs(a.data[i * 3] - b.data[i * 3]) + Math.abs(a.data[i * 3 + 1] - b.data[i * 3 + 1])
      + Math.abs(a.data[i * 3 + 2] - b.data[i * 3 + 2]);
    if (d > threshold) changed++;
  }
  return changed / n;
}

// --- input ----------------------------------------------------------------------------------------
// A finger drag through CDP touch events (page.touchscreen only taps).
export async function touchDrag(page, from, to, { steps = 20, frameGap = 2, hold = 4 } = {}) {
  const cdp = await page.context().newCDPSession(page);
  const point = (p) => [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  await waitFrames(page, hold);
  for (let i = 1; i <= steps; i++) {
    const p = { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(p) });
    await waitFrames(page, frameGap);
  }
  await waitFrames(page, hold);
  let at = to;
  return {
    async moveTo(p, { steps: n = 8 } = {}) {
      for (let i = 1; i <= n; i++) {
        const q = { x: at.x + ((p.x - at.x) * i) / n, y: at.y + ((p.y - at.y) * i) / n };
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(q) });
        await waitFrames(page, frameGap);
      }
      at = p;
      await waitFrames(page, hold);
    },
    async release() {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await cdp.detach();
    },
  };
}

export async function touchTap(page, p) {
  const cdp = await page.context().newCDPSession(page);
  const point = [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
  await waitFrames(page, 3);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

export async function mouseClick(page, p) {
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await waitFrames(page, 3);
  await page.mouse.up();
}

// Opens the game and waits for the lobby; returns the launched browser with its page.
export async function openLobby(server, { query = '', init, ...options } = {}) {
  const game = await launch(options);
  try {
    if (init) await game.page.addInitScript(init);
    await game.page.goto(server.url + 'index.html' + query);
    await waitForLog(game.page, LOBBY_LINE);
  } catch (e) {
    await game.close();
    throw e;
  }
  return game;
}
