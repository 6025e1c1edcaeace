// Page side of the web build: checks WebGL 2, turns the URL query into the game's command line,
// keeps the canvas at the window's size in device pixels, shows the download progress, keeps the
// game's log, registers the service worker and then loads the emscripten output (gatesling.js).
//
// What the page offers to whoever looks from outside (tests, a curious player in the console):
//   window.gatesling = { state, args, build, log, exitCode, message, frames }
//   frames counts the animation frames the browser has shown since the game started (the game draws
//   one per animation frame).
//   state: 'starting' | 'loading' | 'running' | 'stopped' (the game exited) | 'failed'
(function () {
  'use strict';

  // Options of the game that take no value: `?autoplay=1` (or a bare `?autoplay`) passes `--autoplay`,
  // `?autoplay=0` leaves it out. Every other parameter passes `--name value`, and the game itself
  // refuses names and values it does not know, with its own message.
  const FLAG_OPTIONS = new Set(['autoplay', 'autoplay-log-shots', 'state-hash', 'headless', 'help']);
  const LOG_CAPACITY = 4000;
  const MAX_DEVICE_PIXEL_RATIO = 3;
  const MAX_CANVAS_SIDE = 4096;

  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const loadingFill = loading.querySelector('.fill');
  const loadingText = loading.querySelector('.text');
  const messageBox = document.getElementById('message');

  const gatesling = {
    state: 'starting',
    args: [],
    build: '',
    log: [],
    exitCode: null,
    message: '',
    frames: 0,
  };
  window.gatesling = gatesling;

  function addLog(stream, text) {
    const line = String(text);
    gatesling.log.push({ stream, text: line, time: Math.round(performance.now()) });
    if (gatesling.log.length > LOG_CAPACITY) gatesling.log.splice(0, gatesling.log.length - LOG_CAPACITY);
    if (stream === 'err') console.warn(line);
    else console.log(line);
  }

  function showMessage(title, detail, withLog) {
    gatesling.message = title + (detail ? '\n' + detail : '');
    messageBox.querySelector('h1').textContent = title;
    messageBox.querySelector('.detail').textContent = detail || '';
    const tail = withLog ? gatesling.log.slice(-40).map((l) => l.text).join('\n') : '';
    messageBox.querySelector('.log').textContent = tail;
    messageBox.hidden = false;
    loading.classList.add('done');
  }

  function fail(title, detail, withLog) {
    if (gatesling.state === 'failed') return;
    gatesling.state = 'failed';
    console.error(title + (detail ? ': ' + detail : ''));
    showMessage(title, detail, withLog);
  }

  // --- the command line from the query ------------------------------------------------------------
  function argsFromQuery(search) {
    const args = [];
    for (const [rawName, value] of new URLSearchParams(search)) {
      const name = rawName.replace(/^-+/, '');
      if (!name) throw new Error('an empty option name in the address');
      if (FLAG_OPTIONS.has(name)) {
        if (value === '' || value === '1' || value === 'true') args.push('--' + name);
        else if (value !== '0' && value !== 'false') {
          throw new Error(`option ${name} is on or off: write ${name}=1 or ${name}=0, not ${name}=${value}`);
        }
      } else {
        args.push('--' + name, value);
      }
    }
    return args;
  }
  gatesling.argsFromQuery = argsFromQuery;

  // --- WebGL 2 ------------------------------------------------------------------------------------
  function hasWebGL2() {
    try {
      const probe = document.createElement('canvas');
      const gl = probe.getContext('webgl2');
      if (!gl) return false;
      const lose = gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      return true;
    } catch (e) {
      return false;
    }
  }

  // --- the canvas at device pixels ------------------------------------------------------------------
  let cssSize = null;
  function fitCanvas() {
    const dpr = Math.min(window.devicePixelRatio || 1, MAX_DEVICE_PIXEL_RATIO);
    const r = canvas.getBoundingClientRect();
    let w = Math.round(r.width * dpr);
    let h = Math.round(r.height * dpr);
    const scale = Math.min(1, MAX_CANVAS_SIDE / Math.max(w, h, 1));
    w = Math.max(1, Math.floor(w * scale));
    h = Math.max(1, Math.floor(h * scale));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    cssSize = { width: r.width, height: r.height, dpr };
  }
  gatesling.canvasSize = () => ({ width: canvas.width, height: canvas.height, css: cssSize });

  if (typeof ResizeObserver === 'function') {
    new ResizeObserver(() => fitCanvas()).observe(canvas);
  }
  window.addEventListener('resize', () => fitCanvas());
  window.addEventListener('orientationchange', () => setTimeout(fitCanvas, 50));
  if (window.visualViewport) window.visualViewport.addEventListener('resize', () => fitCanvas());
  // A change of the pixel ratio alone (a browser zoom, a window moved to another screen).
  (function watchPixelRatio() {
    if (!window.matchMedia) return;
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    const again = () => {
      fitCanvas();
      watchPixelRatio();
    };
    if (query.addEventListener) query.addEventListener('change', again, { once: true });
  })();
  fitCanvas();

  // --- no scrolling, zooming or context menu under a finger or the mouse -------------------------
  const insideMessage = (e) => messageBox.contains(e.target);
  document.addEventListener('touchmove', (e) => { if (!insideMessage(e)) e.preventDefault(); }, { passive: false });
  document.addEventListener('wheel', (e) => { if (e.ctrlKey) e.preventDefault(); }, { passive: false });
  for (const type of ['gesturestart', 'gesturechange', 'gestureend', 'dblclick', 'selectstart']) {
    document.addEventListener(type, (e) => { if (!insideMessage(e)) e.preventDefault(); }, { passive: false });
  }
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('pointerdown', () => canvas.focus({ preventScroll: true }));
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    fail('The graphics stopped', 'The browser took the WebGL context away. Reload the page to play on.');
  });

  // --- loading bar --------------------------------------------------------------------------------
  function setProgress(fraction, text) {
    const pct = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    loadingFill.style.width = pct + '%';
    loading.setAttribute('aria-valuenow', String(pct));
    if (text !== undefined) loadingText.textContent = text;
  }
  function mib(bytes) {
    return (bytes / (1024 * 1024)).toFixed(1);
  }
  function setStatus(text) {
    if (gatesling.state !== 'loading') return;
    const m = /^(.*?)\s*\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)\s*$/.exec(text || '');
    if (m) {
      const done = Number(m[2]);
      const total = Number(m[3]);
      const isBytes = /download/i.test(m[1]);
      setProgress(total > 0 ? done / total : 0, isBytes
        ? `Downloading the game… ${mib(done)} / ${mib(total)} MiB`
        : `Preparing… (${done}/${total})`);
    } else if (text) {
      loadingText.textContent = /running/i.test(text) ? 'Starting…' : text;
    }
  }

  // --- the build id and the service worker ----------------------------------------------------------
  async function fetchBuildId() {
    try {
      const response = await fetch('version.json', { cache: 'no-store' });
      if (!response.ok) return '';
      const info = await response.json();
      return typeof info.build === 'string' && /^[0-9A-Za-z._-]{1,64}$/.test(info.build) ? info.build : '';
    } catch (e) {
      return '';
    }
  }

  // On the first visit the downloads must go through the worker, or they would not be kept for
  // playing offline: wait (a little) until it controls the page.
  async function startServiceWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    try {
      await navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' });
      if (navigator.serviceWorker.controller) return;
      await Promise.race([
        new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true })),
        new Promise((resolve) => setTimeout(resolve, 4000)),
      ]);
    } catch (e) {
      console.warn('service worker not registered: ' + e.message);
    }
  }

  function tellServiceWorker(message) {
    const worker = navigator.serviceWorker && navigator.serviceWorker.controller;
    if (worker) worker.postMessage(message);
  }

  // --- the emscripten module ------------------------------------------------------------------------
  function stopped(code) {
    if (gatesling.state === 'stopped' || gatesling.state === 'failed') return;
    gatesling.exitCode = code;
    gatesling.state = 'stopped';
    if (code === 0) showMessage('The game has ended', 'Reload the page to play again.', true);
    else {
      // The game's own complaint ("gatesling: unknown option ...") first, then the end of its log.
      const said = gatesling.log.filter((l) => /^gatesling: |\[(error|fatal)\]/i.test(l.text)).slice(-3);
      showMessage(`The game stopped (status ${code})`, said.length ? said.map((l) => l.text).join('\n') : 'Its last words:', true);
    }
  }

  function defineModule(args, build) {
    const suffix = build ? '?v=' + encodeURIComponent(build) : '';
    window.Module = {
      canvas,
      thisProgram: 'gatesling',
      arguments: args,
      print: (text) => addLog('out', text),
      printErr: (text) => {
        addLog('err', text);
        // Without EXIT_RUNTIME the runtime only says so; the game has stopped all the same.
        const m = /^program exited \(with status: (-?\d+)\)/.exec(text);
        if (m) stopped(Number(m[1]));
      },
      setStatus,
      locateFile: (path, prefix) => (prefix || '') + path + suffix,
      monitorRunDependencies: () => {},
      onRuntimeInitialized: () => {
        if (gatesling.state !== 'loading') return;
        gatesling.state = 'running';
        setProgress(1, '');
        loading.classList.add('done');
        tellServiceWorker({ type: 'running', build });
        const tick = () => {
          gatesling.frames++;
          if (gatesling.state === 'running') requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      },
      // The game's own end (the bot's last level, --frames, a refused option): its exit status.
      onGameExit: (code) => stopped(code),
      onExit: (code) => stopped(code),
      // main returns 0 while the frames go on; any other status is the end of the run.
      quit: (code, toThrow) => {
        if (code !== 0) stopped(code);
        throw toThrow;
      },
      onAbort: (what) => fail('The game stopped with an error', String(what || ''), true),
    };
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.async = true;
      script.onload = resolve;
      script.onerror = () => reject(new Error('could not load ' + src.replace(/\?.*$/, '')));
      document.body.appendChild(script);
    });
  }

  window.addEventListener('error', (e) => {
    if (gatesling.state === 'loading' || gatesling.state === 'running') {
      fail('The game stopped with an error', e.message || String(e.error || ''), true);
    }
  });
  window.addEventListener('unhandledrejection', (e) => {
    if (gatesling.state === 'loading' || gatesling.state === 'running') {
      fail('The game stopped with an error', String((e.reason && e.reason.message) || e.reason), true);
    }
  });

  async function start() {
    if (!hasWebGL2()) {
      fail('This game needs WebGL 2',
        'Your browser does not offer WebGL 2, or has it turned off. Use a current Chrome, Edge, Firefox or ' +
        'Safari (15 or later), and check that hardware acceleration is on in its settings.');
      return;
    }
    let args;
    try {
      args = argsFromQuery(window.location.search);
    } catch (e) {
      fail('The address has a bad option', e.message);
      return;
    }
    gatesling.args = args;
    await startServiceWorker();
    const build = await fetchBuildId();
    gatesling.build = build;
    gatesling.state = 'loading';
    setProgress(0, 'Downloading the game…');
    defineModule(args, build);
    try {
      await loadScript('gatesling.js' + (build ? '?v=' + encodeURIComponent(build) : ''));
    } catch (e) {
      fail('The game could not be loaded', e.message + '. Check the connection and reload the page.');
    }
  }

  start();
})();
