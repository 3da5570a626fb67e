// Runs before the game's main(): URL parameters become command-line options, and the data folder
// (the prefs store) lives in IndexedDB.
(function () {
  // ?autoplay&seed=12&language=de&demo-seconds=30 -> --autoplay --seed 12 --language de ...
  var args = [];
  if (typeof location !== "undefined") {
    new URLSearchParams(location.search).forEach(function (value, key) {
      args.push("--" + key);
      if (value !== "") args.push(value);
    });
  }
  Module["arguments"] = (Module["arguments"] || []).concat(args);

  Module["preRun"] = [].concat(Module["preRun"] || []);
  Module["preRun"].push(function () {
    // Where the engine keeps its data under HOME (XDG_DATA_HOME is not set in the browser).
    var base = "/home/web_user/.local/share";
    FS.mkdirTree(base);
    var ok = true;
    try {
      FS.mount(IDBFS, {}, base);
    } catch (e) {
      ok = false;
      console.warn("storage: no IndexedDB, progress is kept for this visit only (" + e + ")");
    }
    if (!ok) return;
    addRunDependency("idbfs-load");
    FS.syncfs(true, function (err) {
      if (err) console.warn("storage: cannot read the saved data (" + err + ")");
      removeRunDependency("idbfs-load");
    });
    // Writes reach IndexedDB on the next sync: every two seconds and when the page is hidden.
    var syncing = false;
    var sync = function () {
      if (syncing) return;
      syncing = true;
      FS.syncfs(false, function (err) {
        syncing = false;
        if (err) console.warn("storage: cannot save (" + err + ")");
      });
    };
    setInterval(sync, 2000);
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden") sync();
    });
    window.addEventListener("pagehide", sync);
  });
})();
