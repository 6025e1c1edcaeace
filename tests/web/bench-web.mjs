// The played battles natively (bench_battle's BM_PlayedBattle) and in headless chromium (the
// page's ?played-battle=NAME), back to back, as one table: the figures of each and web / native.
//   node tests/web/bench-web.mjs --native BENCH_BATTLE [--runs N]
// (scripts/bench-web.sh builds both and runs this.) Each side runs N times; the table shows the
// median of each figure over the runs.
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import * as h from './harness.mjs';
import { measurePlayedBattle } from './played-battle.mjs';

const BATTLES = ['L1New', 'L18Full'];
const FIGURES = ['ms_mean', 'ms_median', 'physics_ms', 'physics_share', 'allocs_per_frame', 'alloc_frames',
  'draw_calls', 'units'];
const FRAMES = 300; // as many as BM_PlayedBattle's iterations

function usage(message) {
  console.error(`bench-web: ${message}\nusage: node tests/web/bench-web.mjs --native BENCH_BATTLE [--runs N]`);
  process.exit(2);
}
const args = process.argv.slice(2);
let native = '';
let runs = 3;
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--native') native = args[++i] || '';
  else if (args[i] === '--runs') runs = Number(args[++i]);
  else usage(`unknown argument ${args[i]}`);
}
if (!native) usage('--native names the bench_battle program');
if (!Number.isInteger(runs) || runs < 1) usage('--runs takes a whole number from 1');

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// figures[battle] = [ {figure: value, ...} per run ]
function nativeRuns() {
  const out = execFileSync(native, ['--benchmark_filter=BM_PlayedBattle', '--benchmark_format=json',
    `--benchmark_repetitions=${runs}`], { maxBuffer: 64 << 20, stdio: ['ignore', 'pipe', 'inherit'] });
  // The aggregate rows may hold NaN (a spread of equal counts), which is not JSON.
  const report = JSON.parse(out.toString().replace(/:\s*-?(nan|inf|NaN|Infinity)\b/g, ': null'));
  const figures = Object.fromEntries(BATTLES.map((b) => [b, []]));
  for (const bm of report.benchmarks) {
    const m = /^BM_PlayedBattle\/(\w+)\//.exec(bm.name);
    if (!m || bm.run_type !== 'iteration' || !figures[m[1]]) continue;
    if (bm.error_occurred) throw new Error(`bench_battle ${bm.name}: ${bm.error_message}`);
    figures[m[1]].push(bm);
  }
  for (const b of BATTLES) if (figures[b].length === 0) throw new Error(`bench_battle printed no BM_PlayedBattle/${b}`);
  return figures;
}

async function webRuns(server) {
  const figures = Object.fromEntries(BATTLES.map((b) => [b, []]));
  let browser = '';
  let isolated = true;
  for (let r = 0; r < runs; r++) {
    for (const b of BATTLES) {
      const run = await measurePlayedBattle(server, b, { frames: FRAMES });
      if (run.exitCode !== 0 || !run.figures) {
        throw new Error(`the page's played battle ${b} ended with status ${run.exitCode}:\n${run.log.slice(-20).join('\n')}`);
      }
      figures[b].push(run.figures);
      browser = run.browser;
      isolated &&= run.isolated;
    }
  }
  return { figures, browser, isolated };
}

const fmt = (v) => (v === undefined || Number.isNaN(v) ? '-' : Math.abs(v) >= 100 ? v.toFixed(0)
  : Math.abs(v) >= 10 ? v.toFixed(1) : v.toFixed(3));

const nativeFigures = nativeRuns();
const server = await h.startServer(h.buildDir, 0, { isolated: true });
let web;
try {
  web = await webRuns(server);
} finally {
  await server.stop();
}

console.log(`played battles, ${FRAMES} frames after the warm-up, median of ${runs} run(s); ${os.cpus().length} cores, `
  + `${os.cpus()[0].model}`);
console.log(`native: ${native}; web: ${h.buildDir} in headless chromium ${web.browser}, `
  + `${web.isolated ? 'cross-origin isolated (a 5 us clock)' : 'NOT cross-origin isolated (a 0.1 ms clock)'}\n`);
console.log('| battle | figure | native | web | web / native |');
console.log('| --- | --- | --- | --- | --- |');
for (const b of BATTLES) {
  for (const f of FIGURES) {
    const n = median(nativeFigures[b].map((x) => x[f]));
    const w = median(web.figures[b].map((x) => x[f]));
    const ratio = n > 0 ? (w / n).toFixed(2) : '-';
    console.log(`| ${b} | ${f} | ${fmt(n)} | ${fmt(w)} | ${ratio} |`);
  }
}
