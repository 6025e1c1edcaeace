// The game in the browser: the start button under a mouse and a finger, aiming and firing by a
// finger drag, and the bot winning level 1 with its save read back after a reload.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
const DESKTOP = { viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 };
// The lobby's widgets take no press in their first 0.3 s; 40 frames of 0.02 s are past that.
const SETTLE_FRAMES = 40;

let server;
before(async () => { server = await h.startServer(); });
after(async () => { await server.stop(); });

// The battle has started when the game says so (Module.gsState, set by the game for its host) and
// the start button has gone from the screen.
async function waitForBattle(page, frames = 90) {
  for (let i = 0; i < frames; i += 5) {
    await h.waitFrames(page, 5);
    const state = await page.evaluate(() => window.Module.gsState);
    if (state === 'battle' && !(await h.findStartButton(page))) return true;
  }
  return false;
}

async function startBattle(game, press) {
  await h.waitFrames(game.page, SETTLE_FRAMES);
  const button = await h.findStartButton(game.page);
  assert.ok(button, 'the start button is drawn');
  await press(game.page, button);
  return waitForBattle(game.page);
}

test('a mouse click and a finger tap on 开始 each start the battle', { timeout: 300_000 }, async (t) => {
  for (const [label, options, press] of [
    ['mouse click', DESKTOP, h.mouseClick],
    ['touch tap', PHONE, h.touchTap],
  ]) {
    await t.test(label, async () => {
      const game = await h.openLobby(server, { ...options, query: '?fixed-dt=0.02' });
      try {
        // A press beside the button (on the scene above it) starts nothing.
        await h.waitFrames(game.page, SETTLE_FRAMES);
        const button = await h.findStartButton(game.page);
        assert.ok(button, 'the start button is drawn');
        await press(game.page, { x: button.x, y: Math.max(5, button.top - (button.bottom - button.top)) });
        assert.equal(await waitForBattle(game.page, 30), false, 'a press beside the button leaves the lobby open');
        assert.equal(await startBattle(game, press), true, `the ${label} on 开始 starts the battle`);
        assert.deepEqual(await h.errorsOf(game), []);
      } finally {
        await game.close();
      }
    });
  }
});

// Colours of the battle scene the drag test looks for (assets/scenes/levels, the slingshot prefab):
// the landing marker's red core, the trajectory preview's pale yellow and the reload bar's yellow
// under the launch queue. Found by colour anywhere on the screen, not at positions.
const MARKER_RED = [217, 51, 26];
const TRAJECTORY_YELLOW = [251, 234, 144];
const RELOAD_YELLOW = [255, 204, 76];

function aimingShown(img) {
  const screen = img.width * img.height;
  const marker = h.findPatch(img, MARKER_RED, 40);
  const line = h.findPatch(img, TRAJECTORY_YELLOW, 40);
  return {
    marker: marker && marker.area > 0.001 * screen ? marker : null,
    line: line && line.area > 0.001 * screen ? line : null,
  };
}

test('a finger drag in the battle aims and fires', { timeout: 300_000 }, async () => {
  const game = await h.openLobby(server, { ...PHONE, query: '?fixed-dt=0.02' });
  try {
    const page = game.page;
    assert.equal(await startBattle(game, h.touchTap), true, 'the battle starts');
    await h.waitFrames(page, 60); // the camera has come to the slingshot and the first item is loaded
    const idle = await h.screenshot(page);
    assert.deepEqual(aimingShown(idle), { marker: null, line: null }, 'no aim is shown before the drag');

    // Press in the middle of the screen and pull down; hold.
    const drag = await h.touchDrag(page, { x: 195, y: 480 }, { x: 195, y: 600 }, { steps: 12, frameGap: 2, hold: 10 });
    const aim1 = await h.screenshot(page);
    const shown = aimingShown(aim1);
    assert.ok(shown.marker && shown.line, 'while the finger is down the trajectory and its landing marker are drawn');
    // Pull on, to the side: the aim follows the finger.
    await drag.moveTo({ x: 250, y: 660 }, { steps: 8 });
    const aim2 = await h.screenshot(page);
    const moved = h.changedFraction(aim1, aim2);
    assert.ok(aimingShown(aim2).marker, 'the marker stays while aiming');
    assert.ok(moved > 0.1, `the view turns with the finger (${(moved * 100).toFixed(0)} % of the pixels changed)`);

    const loaded = h.countNear(aim2, RELOAD_YELLOW);
    await drag.release();
    await h.waitFrames(page, 8);
    const fired = await h.screenshot(page);
    assert.deepEqual(aimingShown(fired), { marker: null, line: null }, 'the aim is gone after the release');
    // The launch empties the reload bar, which then fills again.
    const reloading = h.countNear(fired, RELOAD_YELLOW);
    assert.ok(reloading < 0.75 * loaded, `the reload bar empties at the launch (${loaded} -> ${reloading} pixels)`);
    await h.waitFrames(page, 20);
    assert.ok(h.countNear(await h.screenshot(page), RELOAD_YELLOW) > reloading, 'and fills again');
    assert.deepEqual(await h.errorsOf(game), []);
  } finally {
    await game.close();
  }
});

// The bot wins level 1; the lobby of level 2 opens (the save was written with the scene request);
// after a reload without the bot the game starts at level 2: the save was read back.
test('?autoplay=1 wins level 1, and its save is read back after a reload', { timeout: 600_000 }, async () => {
  const game = await h.launch({ viewport: { width: 360, height: 640 } });
  try {
    const page = game.page;
    await page.goto(server.url + 'index.html?autoplay=1&seed=1&fixed-dt=0.02');
    await h.waitForLog(page, /AnalyticsReporter: level_start \{level_number: 0\}/);
    const result = await h.waitForLog(page, /Autoplay\.Level level=1 result=\w+/, 480_000);
    assert.match(result, /result=win/);
    await h.waitForLog(page, /AnalyticsReporter: level_start \{level_number: 1\}/, 120_000);
    // The save is in IndexedDB once every sync the game started has finished (engine/app/web/pre.js).
    await page.waitForFunction(() => window.Module.gsSyncsDone > 0 && window.Module.gsSyncsPending === 0, null,
      { timeout: 30_000, polling: 100 });
    assert.deepEqual(await h.errorsOf(game), []);

    await page.goto(server.url + 'index.html?fixed-dt=0.02');
    const lobby = await h.waitForLog(page, h.LOBBY_LINE);
    assert.match(lobby, /level_number: 1\}/, 'the reloaded game starts at level 2');
    assert.deepEqual(await h.errorsOf(game), []);
  } finally {
    await game.close();
  }
});

// A change the game holds only in memory (the debug key 9 adds 100 coins; the next save point is far
// off) survives a reload: the page's pagehide makes the game lose focus inside the event, and the
// focus-loss save reaches IndexedDB before the page goes. The coins are read from the save file the
// next page loads, with the native save tool.
test('coins held only in memory survive a reload through the focus-loss save', { timeout: 300_000 }, async () => {
  const saveTool = path.join(h.repoRoot, 'build', 'bin', 'gatesling-save');
  assert.ok(fs.existsSync(saveTool), `${saveTool} is built (./test builds the native tools first)`);
  const coinsIn = async (page) => {
    const bytes = await page.evaluate(() => Array.from(FS.readFile('/persistent/gatesling/VortellSaves/gs')));
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'gatesling-save-')), 'gs');
    fs.writeFileSync(file, Buffer.from(bytes));
    const dump = JSON.parse(execFileSync(saveTool, ['dump', file]).toString());
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
    return dump.root.fields.moneyService.value.fields._amount.value;
  };
  const game = await h.openLobby(server, { ...DESKTOP, query: '?fixed-dt=0.02' });
  try {
    const page = game.page;
    await page.waitForFunction(() => window.Module.gsSyncsDone > 0 && window.Module.gsSyncsPending === 0, null,
      { timeout: 30_000, polling: 100 });
    const before = await coinsIn(page);
    await page.keyboard.press('9');
    await h.waitFrames(page, 10);
    assert.equal(await coinsIn(page), before, 'the key changes the coins in memory only');
    await page.reload();
    await h.waitForLog(page, h.LOBBY_LINE);
    assert.equal(await coinsIn(page), before + 100, 'the reloaded game has the coins');
    assert.deepEqual(await h.errorsOf(game), []);
  } finally {
    await game.close();
  }
});

// Hiding the page goes through the game's own suspension, as a minimised window does: inside the
// visibilitychange event the game loses focus (its save is on the way to IndexedDB before the event
// returns) and suspends itself, which stops the page's audio context; shown again it resumes, and
// stays resumed (the window layer's own late hidden event does not suspend it again).
test('a hidden page suspends the game, and a shown one resumes it', { timeout: 300_000 }, async () => {
  const game = await h.openLobby(server, { ...DESKTOP, query: '?fixed-dt=0.02' });
  try {
    const page = game.page;
    await page.waitForFunction(() => window.Module.gsSyncsDone > 0 && window.Module.gsSyncsPending === 0, null,
      { timeout: 30_000, polling: 100 });
    // No real tab switch in a headless browser: the page's visibility as a hidden tab reports it.
    const show = (visible) => page.evaluate((v) => {
      const syncs = window.Module.gsSyncsDone + window.Module.gsSyncsPending;
      Object.defineProperty(document, 'visibilityState', { value: v ? 'visible' : 'hidden', configurable: true });
      Object.defineProperty(document, 'hidden', { value: !v, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
      return { suspended: window.Module.gsSuspended, syncsStarted: window.Module.gsSyncsDone + window.Module.gsSyncsPending - syncs };
    }, visible);
    const audioState = () => page.evaluate(() => {
      const context = window.Module.SDL2 && window.Module.SDL2.audioContext;
      return context ? context.state : 'none';
    });
    assert.equal(await audioState(), 'running', 'the game plays its sound through a running audio context');

    const hidden = await show(false);
    assert.equal(hidden.suspended, true, 'suspended inside the event');
    assert.ok(hidden.syncsStarted >= 1, 'the focus-loss save is sent to IndexedDB inside the event');
    await page.waitForFunction(() => window.Module.SDL2.audioContext.state === 'suspended', null, { timeout: 10_000 });
    const log = await h.gameLog(page);
    const at = (text) => log.findIndex((l) => l.includes(text));
    assert.ok(at('App: the page is hidden') >= 0 && at('App: the page is hidden') < at('App: suspended'),
      `the page's hiding suspends the app:\n${log.slice(-10).join('\n')}`);

    const shown = await show(true);
    assert.equal(shown.suspended, false, 'resumed inside the event');
    await page.waitForFunction(() => window.Module.SDL2.audioContext.state === 'running', null, { timeout: 10_000 });
    await h.waitFrames(page, 20);
    assert.equal(await page.evaluate(() => window.Module.gsSuspended), false, 'still resumed after more frames');
    const after = await h.gameLog(page);
    assert.equal(after.filter((l) => l.includes('App: suspended')).length, 1, 'suspended once');
    assert.equal(after.filter((l) => l.includes('App: resumed')).length, 1, 'resumed once');
    assert.deepEqual(await h.errorsOf(game), []);
  } finally {
    await game.close();
  }
});
