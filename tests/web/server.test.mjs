// scripts/serve-web.py: serves the build folder with the right types and nothing outside it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import * as h from './harness.mjs';

let dir;
let server;
before(async () => {
  // A small folder of its own, with a secret beside it and a link that points out of it.
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'gatesling-serve-'));
  dir = path.join(top, 'build-web');
  fs.mkdirSync(path.join(dir, 'icons'), { recursive: true });
  fs.writeFileSync(path.join(top, 'secret.txt'), 'not for the web');
  fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html><title>t</title>');
  fs.writeFileSync(path.join(dir, 'gatesling.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  fs.writeFileSync(path.join(dir, 'gatesling.data'), 'data');
  fs.writeFileSync(path.join(dir, 'gatesling.js'), '// js');
  fs.writeFileSync(path.join(dir, 'manifest.webmanifest'), '{}');
  fs.writeFileSync(path.join(dir, 'icons', 'a.png'), 'png');
  fs.symlinkSync(path.join(top, 'secret.txt'), path.join(dir, 'link.txt'));
  server = await h.startServer(dir);
});
after(async () => {
  await server.stop();
  fs.rmSync(path.dirname(dir), { recursive: true, force: true });
});

// A request with the path exactly as written (fetch would tidy "..").
function get(rawPath, port = server.port) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: rawPath, method: 'GET' }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], headers: res.headers, body }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('files of the build folder are served with their types', async () => {
  for (const [file, type] of [
    ['/gatesling.wasm', 'application/wasm'],
    ['/gatesling.data', 'application/octet-stream'],
    ['/gatesling.js?v=abc', 'text/javascript; charset=utf-8'],
    ['/manifest.webmanifest', 'application/manifest+json'],
    ['/', 'text/html; charset=utf-8'],
    ['/index.html?seed=7&autoplay=1', 'text/html; charset=utf-8'],
  ]) {
    const res = await get(file);
    assert.equal(res.status, 200, file);
    assert.equal(res.type, type, file);
  }
});

test('--isolated makes the pages cross-origin isolated; without it they are not', async () => {
  const isolated = await h.startServer(dir, 0, { isolated: true });
  try {
    for (const [port, coop, coep] of [[isolated.port, 'same-origin', 'require-corp'], [server.port, undefined, undefined]]) {
      for (const file of ['/', '/gatesling.wasm']) {
        const res = await get(file, port);
        assert.equal(res.headers['cross-origin-opener-policy'], coop, `${file} on ${port}`);
        assert.equal(res.headers['cross-origin-embedder-policy'], coep, `${file} on ${port}`);
      }
    }
  } finally {
    await isolated.stop();
  }
});

test('nothing outside the build folder, and no folder listings', async () => {
  for (const p of ['/../secret.txt', '/%2e%2e/secret.txt', '/icons/../../secret.txt', '/link.txt',
    '/icons/%2E%2E/%2E%2E/secret.txt', '/..%2fsecret.txt', '/icons/']) {
    const res = await get(p);
    assert.ok(res.status >= 400 && res.status < 500, `${p}: ${res.status}`);
    assert.ok(!res.body.includes('not for the web'), `${p} leaks the file`);
  }
  assert.equal((await get('/nothing-here.js')).status, 404);
});

test('bad invocations are refused with a message', () => {
  const script = path.join(h.repoRoot, 'scripts', 'serve-web.py');
  for (const [args, message] of [
    [['--dir', path.join(dir, 'icons')], /has no index.html/],
    [['--dir', dir, '--port', '70000'], /--port: 70000 is not a port number/],
    [['--dir', dir, '--port', String(server.port)], /cannot listen on 127\.0\.0\.1:\d+/],
  ]) {
    const run = spawnSync('python3', [script, ...args], { encoding: 'utf8', timeout: 10_000 });
    assert.notEqual(run.status, 0, args.join(' '));
    assert.match(run.stderr, message);
  }
});

// ./play --web builds (here: finds the build of this run up to date) and serves build-web/.
const repoBuild = path.join(h.repoRoot, 'build-web');
test('./play --web serves the web build and prints its address', {
  timeout: 600_000,
  skip: path.resolve(h.buildDir) !== repoBuild && 'GATESLING_WEB_BUILD names another folder than build-web/',
}, async () => {
  const { spawn } = await import('node:child_process');
  const play = spawn(path.join(h.repoRoot, 'play'), ['--web', '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const url = await new Promise((resolve, reject) => {
      let out = '';
      play.stdout.on('data', (d) => {
        out += d;
        const m = /serving .* at (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
        if (m) resolve(m[1]);
      });
      play.on('exit', (code) => reject(new Error(`./play --web exited (${code}):\n${out}`)));
    });
    const index = await fetch(url);
    assert.equal(index.status, 200);
    assert.match(await index.text(), /<canvas id="canvas"/);
    const version = await (await fetch(url + 'version.json')).json();
    assert.match(version.build, /^[0-9a-f]{16}$/);
  } finally {
    play.kill('SIGTERM');
  }
});
