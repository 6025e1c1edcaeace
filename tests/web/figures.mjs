// Figures of the web build in headless chromium (swiftshader, no GPU), printed, not asserted:
//   - page load to lobby: from the navigation to the lobby's first log line, first visit (nothing
//     cached) and a later visit (the service worker's cache), median of the runs;
//   - frames per second at 390x844 (1x and 2x), in the lobby and in the battle, on the real clock.
// node tests/web/figures.mjs [runs]     (GATESLING_WEB_BUILD=DIR for another build folder)
import os from 'node:os';
import * as h from './harness.mjs';

const runs = Number(process.argv[2] || 3);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function loadToLobby(page, url) {
  await page.goto(url);
  await h.waitForLog(page, h.LOBBY_LINE);
  return page.evaluate((pattern) => {
    const re = new RegExp(pattern);
    return window.gatesling.log.find((l) => re.test(l.text)).time;
  }, h.LOBBY_LINE.source);
}

async function fps(page, seconds) {
  const f0 = await h.frameNumber(page);
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  return ((await h.frameNumber(page)) - f0) / ((Date.now() - t0) / 1000);
}

const server = await h.startServer();
console.log(`web build figures: ${h.buildDir}, ${os.cpus().length} cores, ${os.cpus()[0].model}`);
try {
  const first = [];
  const again = [];
  for (let i = 0; i < runs; i++) {
    const game = await h.launch({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2 });
    try {
      first.push(await loadToLobby(game.page, server.url + 'index.html'));
      await game.page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 30_000 });
      again.push(await loadToLobby(game.page, server.url + 'index.html'));
    } finally {
      await game.close();
    }
  }
  console.log(`page load to lobby, first visit: median ${median(first)} ms (${first.join(', ')})`);
  console.log(`page load to lobby, later visit: median ${median(again)} ms (${again.join(', ')})`);

  for (const scale of [1, 2]) {
    const game = await h.launch({ viewport: { width: 390, height: 844 }, deviceScaleFactor: scale, hasTouch: true, isMobile: true });
    try {
      await loadToLobby(game.page, server.url + 'index.html');
      await h.waitFrames(game.page, 30);
      const lobby = await fps(game.page, 8);
      const button = await h.findStartButton(game.page);
      let battle = NaN;
      if (button) {
        await h.touchTap(game.page, button);
        await h.waitFrames(game.page, 60);
        battle = await fps(game.page, 8);
      }
      console.log(`frames per second at 390x844 @${scale}x: lobby ${lobby.toFixed(1)}, battle ${battle.toFixed(1)}`);
    } finally {
      await game.close();
    }
  }
} finally {
  await server.stop();
}
