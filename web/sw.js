// Keeps the game playable offline after the first visit, and picks up a new build when one is
// deployed.
//
// - The page shell (index.html, game.js, style.css, manifest, icons) is network-first: a fresh copy
//   whenever the server answers, the kept one otherwise.
// - version.json names the build ({"build": "<id>"}); the page loads gatesling.js/.wasm/.data with
//   `?v=<id>`. Such a versioned file never changes, so it is served cache-first from the cache of its
//   build, "gatesling-build-<id>".
// - version.json is network-first too; offline, the worker answers with the last build that started
//   (the page reports it with a {type: 'running'} message), so an interrupted download of a newer
//   build does not leave the game unplayable. When a build has started, the caches of the other
//   builds are deleted.
'use strict';

const SHELL_CACHE = 'gatesling-shell-v1';
const BUILD_PREFIX = 'gatesling-build-';
const STATE_CACHE = 'gatesling-state';
const CURRENT_KEY = new URL('__current-build', self.registration.scope).href;
const SHELL = [
  './',
  'index.html',
  'game.js',
  'style.css',
  'manifest.webmanifest',
  'icons/icon-180.png',
  'icons/icon-192.png',
  'icons/icon-512.png',
  'icons/icon-maskable-512.png',
];

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(SHELL_CACHE);
    await Promise.all(SHELL.map(async (path) => {
      const response = await fetch(new Request(path, { cache: 'reload' }));
      if (response.ok) await cache.put(path, response);
    }));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    // Old versions of the shell, and builds other than the one that last ran (when one did).
    const keep = new Set([SHELL_CACHE, STATE_CACHE]);
    const current = await currentBuild();
    if (current) keep.add(BUILD_PREFIX + current);
    for (const name of await caches.keys()) {
      const isBuild = name.startsWith(BUILD_PREFIX);
      if (name.startsWith('gatesling-') && !keep.has(name) && (!isBuild || current)) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

async function currentBuild() {
  const state = await caches.open(STATE_CACHE);
  const response = await state.match(CURRENT_KEY);
  return response ? (await response.json()).build : '';
}

self.addEventListener('message', (event) => {
  const data = event.data || {};
  if (data.type !== 'running' || typeof data.build !== 'string' || !data.build) return;
  event.waitUntil((async () => {
    const state = await caches.open(STATE_CACHE);
    await state.put(CURRENT_KEY, new Response(JSON.stringify({ build: data.build }),
      { headers: { 'Content-Type': 'application/json' } }));
    for (const name of await caches.keys()) {
      if (name.startsWith(BUILD_PREFIX) && name !== BUILD_PREFIX + data.build) await caches.delete(name);
    }
  })());
});

async function networkFirst(request, cacheName, key) {
  const cache = await caches.open(cacheName);
  try {
    const response = await fetch(request.url, { cache: 'no-cache' });
    if (response.ok) await cache.put(key || request, response.clone());
    return response;
  } catch (error) {
    const kept = await cache.match(key || request, { ignoreSearch: !key });
    if (kept) return kept;
    throw error;
  }
}

async function buildFile(request, build) {
  const cache = await caches.open(BUILD_PREFIX + build);
  const kept = await cache.match(request);
  if (kept) return kept;
  const response = await fetch(request);
  if (response.ok) await cache.put(request, response.clone());
  return response;
}

async function version(request) {
  try {
    const response = await fetch(request.url, { cache: 'no-store' });
    if (response.ok) return response;
    throw new Error('version.json: ' + response.status);
  } catch (error) {
    const build = await currentBuild();
    if (!build) throw error;
    return new Response(JSON.stringify({ build }), { headers: { 'Content-Type': 'application/json' } });
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return;
  const path = url.pathname.slice(scope.pathname.length);

  if (path === 'version.json') {
    event.respondWith(version(request));
  } else if (/^gatesling\.(js|wasm|data)$/.test(path)) {
    const build = url.searchParams.get('v');
    // An unversioned build (no version.json): fresh from the network, the last copy offline.
    event.respondWith(build ? buildFile(request, build) : networkFirst(request, BUILD_PREFIX + 'unversioned', path));
  } else if (request.mode === 'navigate' || path === '' || path === 'index.html') {
    // Any query (the game's options) is served by the one page.
    event.respondWith(networkFirst(request, SHELL_CACHE, path === '' || request.mode === 'navigate' ? './' : path));
  } else if (SHELL.includes(path)) {
    event.respondWith(networkFirst(request, SHELL_CACHE, path));
  }
});
