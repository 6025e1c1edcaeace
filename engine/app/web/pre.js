// Loaded into gatesling.js ahead of the program (emcc --pre-js): the page's side of the browser
// host (engine/app/web/HostWeb.cpp). It works on the `Module` object the page defines.
//
// Saves: the data directory ($XDG_DATA_HOME/gatesling = /persistent/gatesling) lives in the
// page origin's IndexedDB (IDBFS). It is read in before main runs (a run dependency holds main
// back until then) and written out by Module.gsSyncData, which the game calls after every file
// it writes. Each origin has its own IndexedDB, so each origin keeps its own saves.
// Lifecycle: visibilitychange and pagehide tell the game at once (gatesling_page_visibility); the
// game saves on the focus loss and the save is synced out inside the same event. The Web Audio
// context is suspended while the page is hidden.
// For tests: Module.gsDataReady (the store was read), Module.gsSyncsDone (syncs finished),
// Module.gsSyncsPending, Module.onDataSynced() (called after each finished sync).
(function () {
  var dataRoot = '/persistent';
  var useStore = typeof indexedDB !== 'undefined';

  if (!Module.preRun) Module.preRun = [];
  if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
  Module.preRun.push(function () {
    ENV.XDG_DATA_HOME = dataRoot;
    FS.mkdir(dataRoot);
    if (ENVIRONMENT_IS_NODE) {
      // Node.js (scripted checks): the host's files under /host, so --record/--input/--log-file
      // can name real files; the data directory stays in memory.
      FS.mkdir('/host');
      FS.mount(NODEFS, { root: '/' }, '/host');
    }
    if (!useStore) { Module.gsDataReady = true; return; }
    FS.mount(IDBFS, {}, dataRoot);
    addRunDependency('gatesling-data');
    FS.syncfs(true, function (error) {
      if (error) err('gatesling: the saved data could not be read from IndexedDB: ' + error);
      Module.gsDataReady = true;
      removeRunDependency('gatesling-data');
    });
  });

  Module.gsSyncsDone = 0;
  Module.gsSyncsPending = 0;
  Module.gsSyncData = function () {
    if (!useStore || !Module.gsDataReady) return;
    // Started at once, even while another sync runs: on pagehide there is no later.
    Module.gsSyncsPending++;
    FS.syncfs(false, function (error) {
      Module.gsSyncsPending--;
      if (error) {
        err('gatesling: the data could not be written to IndexedDB: ' + error);
        return;
      }
      Module.gsSyncsDone++;
      if (Module.onDataSynced) Module.onDataSynced();
    });
  };

  if (typeof document !== 'undefined' && typeof window !== 'undefined') {
    var shown = true;
    var report = function (visible) {
      if (visible === shown) return;
      shown = visible;
      var context = Module.SDL2 && Module.SDL2.audioContext;
      if (context) {
        if (visible) context.resume(); else context.suspend();
      }
      if (runtimeInitialized && Module._gatesling_page_visibility) Module._gatesling_page_visibility(visible ? 1 : 0);
    };
    document.addEventListener('visibilitychange', function () { report(document.visibilityState !== 'hidden'); });
    window.addEventListener('pagehide', function () { report(false); });
    window.addEventListener('pageshow', function (event) { if (event.persisted) report(true); });
  }
})();
