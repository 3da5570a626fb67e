// The wasm frame benchmark under node (bench/CMakeLists.txt): before main() the host's content
// folder is mounted at /content and a host folder at /bench-tmp becomes the temporary folder, so
// the navmesh cache outlives a run as it does on desktop. scripts/bench-wasm.sh sets both paths.
// This emscripten fetches the code with fetch() when there is one, which node's takes for a URL:
// the code is read from beside this file instead.
Module["wasmBinary"] = require("fs").readFileSync(__filename.replace(/\.js$/, ".wasm"));
// SDL asks the browser's navigator for the preferred languages; node 20 has none.
if (typeof navigator == "undefined") globalThis.navigator = { languages: ["en-US"] };
Module["preRun"] = [].concat(Module["preRun"] || []);
Module["preRun"].push(function () {
  var mount = function (host, at) {
    FS.mkdirTree(at);
    FS.mount(NODEFS, { root: host }, at);
  };
  var content = process.env.CC_CONTENT_DIR;
  if (!content) throw new Error("CC_CONTENT_DIR must name the content folder");
  mount(content, "/content");
  ENV["CC_CONTENT_DIR"] = "/content";
  var tmp = process.env.CC_BENCH_TMP_DIR;
  if (tmp) {
    require("fs").mkdirSync(tmp, { recursive: true });
    mount(tmp, "/bench-tmp");
    ENV["TMPDIR"] = "/bench-tmp";
  }
});
