// A played battle measured in the page (the game's --played-battle, as `?played-battle=NAME`): the
// same headless battle bench_battle's BM_PlayedBattle plays natively, its frames stepped back to back
// in the page's main thread. Used by tests/web/measure.test.mjs and scripts/bench-web.sh.
import * as h from './harness.mjs';

export const PLAYED_BATTLE_LINE = 'played-battle: ';

// Opens the page with the measurement and waits for its end. Resolves to
// { exitCode, figures (null unless it printed them), log, errors, message, isolated (the page's
// clock is the finer one), browser }.
export async function measurePlayedBattle(server, battle, { frames, warmup, timeout = 600_000 } = {}) {
  const game = await h.launch({ viewport: { width: 540, height: 960 } });
  try {
    const query = new URLSearchParams({ 'played-battle': battle });
    if (frames !== undefined) query.set('frames', String(frames));
    if (warmup !== undefined) query.set('warmup', String(warmup));
    await game.page.goto(`${server.url}index.html?${query}`);
    const end = await h.waitForState(game.page, ['stopped', 'failed'], timeout);
    const log = await h.gameLog(game.page);
    // Chromium's clock steps 0.1 ms in a page that is not cross-origin isolated, 5 us in one that is.
    const isolated = await game.page.evaluate(() => window.crossOriginIsolated === true);
    const line = log.find((l) => l.startsWith(PLAYED_BATTLE_LINE));
    return {
      exitCode: end.exitCode,
      message: end.message,
      figures: line ? JSON.parse(line.slice(PLAYED_BATTLE_LINE.length)) : null,
      log,
      errors: await h.errorsOf(game),
      isolated,
      browser: game.context.browser() ? game.context.browser().version() : '',
    };
  } finally {
    await game.close();
  }
}
