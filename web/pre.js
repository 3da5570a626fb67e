// Runs before the game's main(): URL parameters become command-line options, the data folder (the
// prefs store) lives in IndexedDB, and the first touch or key unlocks the page's audio.
(function () {
  // ?autoplay&seed=12&language=German&demo-seconds=30 -> --autoplay --seed 12 --language German ...
  var args = [];
  if (typeof location !== "undefined") {
    new URLSearchParams(location.search).forEach(function (value, key) {
      args.push("--" + key);
      if (value !== "") args.push(value);
    });
  }
  Module["arguments"] = (Module["arguments"] || []).concat(args);

  // Browsers start audio only after a gesture: every AudioContext the game makes (OpenAL's) is
  // resumed at the first touch, click or key.
  var contexts = [];
  var Base = typeof window !== "undefined" && (window.AudioContext || window.webkitAudioContext);
  if (Base) {
    var Tracked = function (options) {
      var context = new Base(options);
      contexts.push(context);
      return context;
    };
    Tracked.prototype = Base.prototype;
    window.AudioContext = Tracked;
    if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
    var unlock = function () {
      contexts.forEach(function (c) {
        if (c.state === "suspended") c.resume();
      });
      if (contexts.length && contexts.every(function (c) { return c.state === "running"; })) {
        ["touchend", "mouseup", "keydown"].forEach(function (t) { window.removeEventListener(t, unlock, true); });
      }
    };
    ["touchend", "mouseup", "keydown"].forEach(function (t) { window.addEventListener(t, unlock, true); });
  }

  // The store's folder is an in-memory copy of IndexedDB, read before main() runs. After each
  // commit the store calls ccSyncStore to write the copy back (one write at a time; a commit that
  // arrives during a write starts another after it). When the browser refuses IndexedDB (private
  // modes, blocked site data) ccStorageRefused holds and the game shows that saving fails.
  Module["ccStorageRefused"] = false;
  // The stored value under a key as text ("" when missing), for looking at a save from the console.
  Module["ccPref"] = function (key) {
    var size = lengthBytesUTF8(key) + 1;
    var ptr = _malloc(size);
    stringToUTF8(key, ptr, size);
    var text = UTF8ToString(Module["_cc_web_pref"](ptr));
    _free(ptr);
    return text;
  };
  Module["preRun"] = [].concat(Module["preRun"] || []);
  Module["preRun"].push(function () {
    // Where the engine keeps its data under HOME (XDG_DATA_HOME is not set in the browser).
    var base = "/home/web_user/.local/share";
    FS.mkdirTree(base);
    var refuse = function (what, err) {
      Module["ccStorageRefused"] = true;
      console.warn("storage: " + what + ": progress is kept for this visit only (" + err + ")");
    };
    try {
      FS.mount(IDBFS, {}, base);
    } catch (e) {
      refuse("no IndexedDB", e);
      return;
    }
    var busy = false, again = false;
    var sync = function () {
      if (Module["ccStorageRefused"] && !again) return;
      if (busy) {
        again = true;
        return;
      }
      busy = true;
      again = false;
      FS.syncfs(false, function (err) {
        busy = false;
        if (err) refuse("cannot save", err);
        else Module["ccStorageRefused"] = false;
        if (again) sync();
      });
    };
    Module["ccSyncStore"] = function () {
      again = again || busy;
      sync();
    };
    addRunDependency("idbfs-load");
    try {
      FS.syncfs(true, function (err) {
        if (err) refuse("cannot read the saved data", err);
        removeRunDependency("idbfs-load");
      });
    } catch (e) {
      refuse("cannot read the saved data", e);
      removeRunDependency("idbfs-load");
    }
    document.addEventListener("visibilitychange", function () {
      if (document.visibilityState === "hidden") Module["ccSyncStore"]();
    });
  });
})();
