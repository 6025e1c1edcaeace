// The page around the game: canvas size and shape, input that must not move the page, the query
// options, the WebGL 2 message, installability and offline play.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as h from './harness.mjs';

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
const PHONE_LANDSCAPE = { ...PHONE, viewport: { width: 844, height: 390 } };
const SETTLE_FRAMES = 40; // the lobby's widgets have appeared and faded in

let server;
before(async () => { server = await h.startServer(); });
after(async () => { await server.stop(); });

// The canvas covers the window exactly, at device pixels, and the page cannot scroll.
async function pageGeometry(page) {
  return page.evaluate(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    const root = document.scrollingElement;
    return {
      canvas: [c.width, c.height],
      rect: [r.left, r.top, r.width, r.height],
      window: [window.innerWidth, window.innerHeight],
      dpr: window.devicePixelRatio,
      scrollable: root.scrollHeight > window.innerHeight || root.scrollWidth > window.innerWidth,
      scroll: [window.scrollX, window.scrollY],
      zoom: window.visualViewport ? window.visualViewport.scale : 1,
    };
  });
}

function assertFillsWindow(g, label) {
  assert.deepEqual(g.rect, [0, 0, g.window[0], g.window[1]], `${label}: the canvas covers the window`);
  assert.deepEqual(g.canvas, [Math.round(g.window[0] * g.dpr), Math.round(g.window[1] * g.dpr)],
    `${label}: the canvas has a pixel for each device pixel`);
  assert.equal(g.scrollable, false, `${label}: nothing to scroll`);
  assert.deepEqual(g.scroll, [0, 0], `${label}: not scrolled`);
  assert.equal(g.zoom, 1, `${label}: not zoomed`);
}

// The start button is on the screen whole: not cut by an edge of the canvas, not covered by
// another widget (its green patch would be cut into or broken up).
function assertNothingCut(shot, label) {
  const edges = h.panelAtEdges(shot);
  for (const [edge, share] of Object.entries(edges)) {
    assert.ok(share < 0.1, `${label}: a panel runs off the ${edge} edge (${(share * 100).toFixed(0)} % of it)`);
  }
}

function assertStartButtonWhole(button, [width, height], label) {
  assert.ok(button, `${label}: the start button is drawn`);
  const margin = 2;
  assert.ok(button.left >= margin && button.top >= margin && button.right <= width - margin
    && button.bottom <= height - margin, `${label}: the start button lies inside the screen `
    + `(${button.left.toFixed(0)},${button.top.toFixed(0)})-(${button.right.toFixed(0)},${button.bottom.toFixed(0)}) of ${width}x${height}`);
  assert.ok(button.fill > 0.6, `${label}: the start button is not covered (${(button.fill * 100).toFixed(0)} % of its box is its green)`);
}

test('the lobby draws on a phone at 2x, with no error in the console or the game log', { timeout: 180_000 }, async () => {
  // Every value the loading bar shows, from the page's first moment.
  const watchBar = () => {
    window.barValues = [];
    new MutationObserver(() => {
      const bar = document.getElementById('loading');
      if (bar) window.barValues.push(Number(bar.getAttribute('aria-valuenow')));
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['aria-valuenow'] });
  };
  const game = await h.openLobby(server, { ...PHONE, query: '?fixed-dt=0.02', init: watchBar });
  try {
    const bar = await game.page.evaluate(() => window.barValues);
    assert.ok(bar.some((v) => v > 0 && v < 100), `the loading bar shows the download on its way (${bar.join(' ')})`);
    assert.equal(bar[bar.length - 1], 100, 'and ends full');
    await h.waitFrames(game.page, SETTLE_FRAMES);
    const shot = await h.screenshot(game.page);
    assert.deepEqual([shot.width, shot.height], [780, 1688]);
    // Pixel probes: the scene is drawn (many colours, not a cleared screen) and the start button is there.
    const colours = new Set();
    for (let y = 0; y < shot.height; y += 16) {
      for (let x = 0; x < shot.width; x += 16) colours.add(h.pixel(shot, x, y).map((v) => v >> 4).join());
    }
    assert.ok(colours.size > 40, `the lobby is drawn (${colours.size} colours on a 16-pixel grid)`);
    assertStartButtonWhole(await h.findStartButton(game.page, shot), [390, 844], 'portrait');
    assert.deepEqual(await h.errorsOf(game), []);
    const loading = await game.page.evaluate(() => document.getElementById('loading').classList.contains('done'));
    assert.ok(loading, 'the loading screen has gone');
  } finally {
    await game.close();
  }
});

test('phone portrait and landscape, and a rotation between them: the canvas follows, nothing is cut', { timeout: 240_000 }, async (t) => {
  for (const [label, options, turnTo] of [
    ['portrait 390x844', PHONE, { width: 844, height: 390 }],
    ['landscape 844x390', PHONE_LANDSCAPE, { width: 390, height: 844 }],
  ]) {
    await t.test(label, async () => {
      const game = await h.openLobby(server, { ...options, query: '?fixed-dt=0.02' });
      try {
        await h.waitFrames(game.page, SETTLE_FRAMES);
        assertFillsWindow(await pageGeometry(game.page), label);
        const first = await h.screenshot(game.page);
        assertStartButtonWhole(await h.findStartButton(game.page, first), [options.viewport.width, options.viewport.height], label);
        assertNothingCut(first, label);
        await game.page.setViewportSize(turnTo);
        await h.waitFrames(game.page, SETTLE_FRAMES);
        const turned = `${label} turned to ${turnTo.width}x${turnTo.height}`;
        assertFillsWindow(await pageGeometry(game.page), turned);
        const shot = await h.screenshot(game.page);
        assert.deepEqual([shot.width, shot.height], [turnTo.width * 2, turnTo.height * 2]);
        assertStartButtonWhole(await h.findStartButton(game.page, shot), [turnTo.width, turnTo.height], turned);
        assertNothingCut(shot, turned);
        assert.deepEqual(await h.errorsOf(game), []);
      } finally {
        await game.close();
      }
    });
  }
});

test('a finger dragging or pinching on the page neither scrolls nor zooms it', { timeout: 180_000 }, async () => {
  const game = await h.openLobby(server, { ...PHONE, query: '?fixed-dt=0.02' });
  try {
    const page = game.page;
    await h.waitFrames(page, SETTLE_FRAMES);
    // Up, down and sideways drags, starting on an empty part of the lobby.
    for (const [from, to] of [[{ x: 195, y: 420 }, { x: 195, y: 120 }], [{ x: 195, y: 300 }, { x: 195, y: 700 }],
      [{ x: 60, y: 400 }, { x: 330, y: 400 }]]) {
      const drag = await h.touchDrag(page, from, to, { steps: 10, frameGap: 1, hold: 1 });
      await drag.release();
    }
    // A two-finger pinch outwards.
    const cdp = await page.context().newCDPSession(page);
    const fingers = (d) => [{ x: 195 - d, y: 400, id: 1 }, { x: 195 + d, y: 400, id: 2 }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(20) });
    for (let d = 30; d <= 150; d += 20) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(d) });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
    await h.waitFrames(page, 10);
    assertFillsWindow(await pageGeometry(page), 'after the drags');
    assert.deepEqual(await h.errorsOf(game), []);
  } finally {
    await game.close();
  }
});

test('without WebGL 2 the page says so plainly and does not load the game', { timeout: 60_000 }, async () => {
  const game = await h.launch(PHONE);
  try {
    await game.page.addInitScript(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
      };
    });
    const requested = [];
    game.page.on('request', (r) => requested.push(new URL(r.url()).pathname));
    await game.page.goto(server.url + 'index.html');
    const st = await h.waitForState(game.page, ['failed']);
    assert.match(st.message, /needs WebGL 2/);
    assert.ok(await game.page.isVisible('#message'), 'the message is shown');
    assert.match(await game.page.textContent('#message'), /WebGL 2/);
    assert.deepEqual(requested.filter((p) => /gatesling\./.test(p)), [], 'nothing of the game was downloaded');
  } finally {
    await game.close();
  }
});

test('options in the address', { timeout: 300_000 }, async (t) => {
  const cases = [
    { query: '?seed=4294967295&fixed-dt=0.02', args: ['--seed', '4294967295', '--fixed-dt', '0.02'] },
    { query: '?seed=0&autoplay=0', args: ['--seed', '0'] },
    { query: '?seed=-1', args: ['--seed', '-1'], refused: /--seed: expected a whole number from 0 to 4294967295, got "-1"/ },
    { query: '?sede=7', args: ['--sede', '7'], refused: /unknown option --sede/ },
    { query: '?autoplay=yes', refusedByPage: /option autoplay is on or off: write autoplay=1 or autoplay=0/ },
  ];
  for (const c of cases) {
    await t.test(c.query, async () => {
      const game = await h.launch({ viewport: { width: 390, height: 844 } });
      try {
        await game.page.goto(server.url + 'index.html' + c.query);
        if (c.refusedByPage) {
          const st = await h.waitForState(game.page, ['failed', 'loading', 'running']);
          assert.equal(st.state, 'failed');
          assert.match(await game.page.textContent('#message'), c.refusedByPage);
          return;
        }
        assert.deepEqual(await game.page.evaluate(() => window.gatesling.args), c.args);
        if (c.refused) {
          const st = await h.waitForState(game.page, ['stopped', 'failed'], h.LOBBY_TIMEOUT);
          assert.notEqual(st.exitCode, 0, 'the game exits with a failure status');
          assert.ok((await h.gameLog(game.page)).some((l) => c.refused.test(l)), 'the game says why');
          assert.match(await game.page.textContent('#message'), c.refused, 'and the page shows it');
        } else {
          await h.waitForLog(game.page, h.LOBBY_LINE);
          assert.deepEqual(await h.errorsOf(game), []);
        }
      } finally {
        await game.close();
      }
    });
  }
});

test('an installable web app: manifest, icons and a service worker', { timeout: 120_000 }, async () => {
  const game = await h.openLobby(server, { ...PHONE, query: '?fixed-dt=0.02' });
  try {
    const page = game.page;
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30_000 });
    const manifest = await (await page.request.get(server.url + 'manifest.webmanifest')).json();
    assert.equal(manifest.name, 'gatesling');
    assert.equal(manifest.display, 'fullscreen');
    assert.equal(manifest.orientation, 'portrait');
    for (const icon of manifest.icons) {
      const png = h.decodePng(await (await page.request.get(server.url + icon.src)).body());
      assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
    }
    const cdp = await page.context().newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
  } finally {
    await game.close();
  }
});

// Waits until the service worker keeps the whole running build.
async function waitForKeptBuild(page) {
  return page.waitForFunction(async () => {
    const build = window.gatesling.build;
    if (!build || !(await caches.has('gatesling-build-' + build))) return false;
    const kept = await (await caches.open('gatesling-build-' + build)).keys();
    const names = kept.map((r) => new URL(r.url).pathname.split('/').pop()).sort();
    return names.join() === 'gatesling.data,gatesling.js,gatesling.wasm' && build;
  }, null, { timeout: 60_000, polling: 250 });
}

test('after one visit the game starts offline, and a new build is picked up when deployed', { timeout: 300_000 }, async () => {
  // A copy of the build that this test can change and serve on a port of its own.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gatesling-web-build-'));
  fs.cpSync(h.buildDir, dir, { recursive: true });
  let own = await h.startServer(dir);
  const game = await h.launch(PHONE);
  try {
    const page = game.page;
    const address = own.url + 'index.html?fixed-dt=0.02';
    await page.goto(address);
    await h.waitForLog(page, h.LOBBY_LINE);
    const first = await (await waitForKeptBuild(page)).jsonValue();

    await own.stop();
    await page.reload();
    await h.waitForLog(page, h.LOBBY_LINE);
    await h.waitFrames(page, SETTLE_FRAMES);
    assert.ok(await h.findStartButton(page), 'the lobby is drawn offline');
    assert.equal(await page.evaluate(() => window.gatesling.build), first);

    // A new build: other bytes, so another build id.
    fs.appendFileSync(path.join(dir, 'gatesling.data'), Buffer.from('a new build'));
    const stamp = await import('node:child_process').then((cp) => cp.execFileSync('python3',
      [path.join(h.repoRoot, 'scripts', 'web-stamp.py'), dir]).toString().trim());
    assert.notEqual(stamp, first);
    own = await h.startServer(dir, own.port);
    await page.reload();
    await h.waitForLog(page, h.LOBBY_LINE);
    assert.equal(await (await waitForKeptBuild(page)).jsonValue(), stamp);
    await page.waitForFunction(async (old) => !(await caches.has('gatesling-build-' + old)), first, { timeout: 30_000 });

    // A new service worker (another page version) takes over and keeps the build that runs.
    fs.appendFileSync(path.join(dir, 'sw.js'), '\n// another version of the page\n');
    await page.reload(); // the browser looks for a new worker at each visit
    await h.waitForLog(page, h.LOBBY_LINE);
    await page.waitForFunction(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      return reg.active && !reg.installing && !reg.waiting
        && (await (await fetch(reg.active.scriptURL, { cache: 'no-store' })).text()).includes('another version');
    }, null, { timeout: 60_000, polling: 250 });
    await own.stop();
    await page.reload();
    await h.waitForLog(page, h.LOBBY_LINE);
    assert.equal(await page.evaluate(() => window.gatesling.build), stamp, 'offline again, under the new worker');
    // Problems of the offline reload (failed fetches of version.json) are the browser's own notes.
    assert.deepEqual((await h.errorsOf(game)).filter((e) => !/Failed to load resource|ERR_CONNECTION_REFUSED/.test(e)), []);
  } finally {
    await game.close();
    await own.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
