// Loaded into gatesling.js ahead of the program (emcc --pre-js): the page's side of the browser
// host (engine/app/web/HostWeb.cpp). It works on the `Module` object the page defines.
//
// Saves: the data directory ($XDG_DATA_HOME/gatesling = /persistent/gatesling) lives in the
// page origin's IndexedDB (IDBFS). It is read in before main runs (a run dependency holds main
// back until then) and written out by Module.gsSyncData, which the game calls after every file
// it writes: at once in one IndexedDB transaction, then by a full sync. Each origin has its own IndexedDB, so each origin keeps its own saves.
// Lifecycle: visibilitychange and pagehide tell the game at once (gatesling_page_visibility); the
// game saves on the focus loss and the save is synced out inside the same event, then it suspends
// itself (App::SetSuspended: no game time, the sound and the Web Audio context paused) until
// visibilitychange or pageshow says the page is back.
// For tests: Module.gsSuspended (the game is suspended: set by the game itself, HostWeb.cpp's
// PageModule), Module.gsDataReady (the store was read), Module.gsSyncsDone (syncs finished),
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

  // Puts every file and folder of the data directory into the store in one transaction, begun
  // before this returns. FS.syncfs first reads the store (a callback later) and only then writes:
  // on pagehide that later may never come. A transaction begun inside the event is one the
  // browser completes. Null when the store is not open.
  var storeNow = function () {
    var db = IDBFS.dbs[dataRoot];
    if (!db) return null;
    var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
    IDBFS.getLocalSet({ mountpoint: dataRoot }, function (error, local) {
      if (error) { transaction.abort(); return; }
      Object.keys(local.entries).forEach(function (path) {
        IDBFS.loadLocalEntry(path, function (e, entry) { if (!e) store.put(entry, path); });
      });
    });
    // Sent off now rather than when this task ends: a page being closed has no later.
    if (transaction.commit) transaction.commit();
    return transaction;
  };

  var finished = function (error) {
    Module.gsSyncsPending--;
    if (error) {
      err('gatesling: the data could not be written to IndexedDB: ' + error);
      return;
    }
    Module.gsSyncsDone++;
    if (Module.onDataSynced) Module.onDataSynced();
  };

  Module.gsSyncData = function () {
    if (!useStore || !Module.gsDataReady) return;
    Module.gsSyncsPending++;
    var transaction = storeNow();
    if (!transaction) { FS.syncfs(false, finished); return; }
    transaction.oncomplete = function () {
      // Then a full sync, which also drops from the store the files deleted here.
      FS.syncfs(false, finished);
    };
    transaction.onabort = function () { finished(transaction.error || 'aborted'); };
  };

  // Links open in a new tab ('noopener': the page learns nothing of it, not even whether it opened).
  Module.gsOpenUrl = function (url) {
    if (typeof window === 'undefined') return 0;
    window.open(url, '_blank', 'noopener');
    return 1;
  };
  Module.gsHasPage = function () {
    return typeof document !== 'undefined' ? 1 : 0;
  };
  Module.gsOnline = function () {
    return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0;
  };

  if (typeof document !== 'undefined' && typeof window !== 'undefined') {
    var shown = true;
    var report = function (visible) {
      if (visible === shown) return;
      shown = visible;
      if (runtimeInitialized && Module._gatesling_page_visibility) Module._gatesling_page_visibility(visible ? 1 : 0);
    };
    document.addEventListener('visibilitychange', function () { report(document.visibilityState !== 'hidden'); });
    window.addEventListener('pagehide', function () { report(false); });
    window.addEventListener('pageshow', function (event) { if (event.persisted) report(true); });
  }
})();
