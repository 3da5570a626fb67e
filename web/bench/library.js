// clock_gettime for the wasm frame benchmark under node: as emscripten's own, plus the process CPU
// clock (node's process.cpuUsage, user + system), which the benchmark times frames with as on
// desktop; emscripten's own refuses that clock.
mergeInto(LibraryManager.library, {
  clock_gettime__sig: 'iii',
  clock_gettime__deps: ['emscripten_get_now', 'emscripten_get_now_is_monotonic', '$setErrNo'],
  clock_gettime: function(clk_id, tp) {
    var now;
    if (clk_id === {{{ cDefine('CLOCK_REALTIME') }}}) {
      now = Date.now();
    } else if ((clk_id === {{{ cDefine('CLOCK_MONOTONIC') }}} || clk_id === {{{ cDefine('CLOCK_MONOTONIC_RAW') }}}) && _emscripten_get_now_is_monotonic) {
      now = _emscripten_get_now();
    } else if (clk_id === 2 || clk_id === 3) {  // CLOCK_PROCESS_CPUTIME_ID, CLOCK_THREAD_CPUTIME_ID (musl's time.h)
      var usage = process.cpuUsage();
      now = (usage.user + usage.system) / 1000;
    } else {
      setErrNo({{{ cDefine('EINVAL') }}});
      return -1;
    }
    {{{ makeSetValue('tp', C_STRUCTS.timespec.tv_sec, '(now/1000)|0', 'i32') }}};
    {{{ makeSetValue('tp', C_STRUCTS.timespec.tv_nsec, '((now % 1000)*1000*1000)|0', 'i32') }}};
    return 0;
  },
});
