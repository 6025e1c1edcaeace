// The page's measurement mode (?played-battle=NAME): it plays the named battle headless, prints
// its figures and ends; a name it does not know ends the run with the list of battles.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './harness.mjs';
import { measurePlayedBattle } from './played-battle.mjs';

let server;
before(async () => { server = await h.startServer(); });
after(async () => { await server.stop(); });

test('?played-battle=NAME plays that battle in the page and reports its figures', { timeout: 600_000 }, async (t) => {
  for (const [battle, scene] of [['L1New', 'levels/Level01'], ['L18Full', 'levels/Level18']]) {
    await t.test(battle, async () => {
      const run = await measurePlayedBattle(server, battle, { frames: 40, warmup: 60 });
      assert.equal(run.exitCode, 0, `the run ends cleanly:\n${run.log.slice(-20).join('\n')}`);
      assert.deepEqual(run.errors, []);
      const f = run.figures;
      assert.ok(f, 'the figures are printed');
      assert.equal(f.battle, battle);
      assert.equal(f.scene, scene, 'the save takes the bot into its own level');
      assert.equal(f.frames, 40);
      assert.equal(f.in_battle, 40, 'every measured frame is a battle frame');
      assert.ok(f.ms_mean > 0 && Number.isFinite(f.ms_mean), `ms_mean ${f.ms_mean}`);
      assert.ok(f.ms_median >= 0 && f.ms_median < 1000, `ms_median ${f.ms_median}`);
      assert.ok(f.physics_share >= 0 && f.physics_share <= 1, `physics_share ${f.physics_share}`);
      // The page's program counts its allocations, as the benchmark does.
      assert.ok(f.allocs_per_frame >= 0 && f.alloc_frames <= 40, `allocs ${f.allocs_per_frame} / ${f.alloc_frames}`);
      assert.equal(f.draw_calls, 0, 'nothing is drawn');
    });
  }
});

test('?played-battle with an unknown name ends with status 2 and names the battles', { timeout: 120_000 }, async () => {
  const run = await measurePlayedBattle(server, 'L2New');
  assert.equal(run.exitCode, 2);
  assert.equal(run.figures, null);
  assert.match(run.message, /no played battle "L2New" \(battles: L1New, L18Full\)/);
});
