// The connectivity probe of the web build: the browser's fetch() in "no-cors" mode, so that any
// answer from any origin (an opaque one included) counts as reached and only a network failure
// or the time-out counts as a transport error. Browsers do not expose a separate connect phase,
// so the total time-out bounds the whole wait. Cross-origin answers are opaque: HttpStatus() is 0
// for them.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/platform/HttpProbe.h"

// clang-format off
EM_JS(int, cc_probe_start, (const char* url, double totalMs), {
  var probes = Module.ccProbes || (Module.ccProbes = { next: 1, live: {} });
  var id = probes.next++;
  var st = { done: false, error: false, timedOut: false, status: 0, message: "" };
  probes.live[id] = st;
  var ctrl = typeof AbortController !== "undefined" ? new AbortController() : null;
  st.ctrl = ctrl;
  var finish = function(error, timedOut, status, message) {
    if (st.done) return;
    clearTimeout(st.timer);
    st.done = true; st.error = error; st.timedOut = timedOut; st.status = status; st.message = message;
  };
  st.timer = setTimeout(function() {
    finish(true, true, 0, "timed out");
    if (ctrl) ctrl.abort();
  }, totalMs);
  try {
    fetch(UTF8ToString(url), { method: "GET", mode: "no-cors", cache: "no-store", credentials: "omit",
                               signal: ctrl ? ctrl.signal : undefined })
      .then(function(r) { finish(false, false, r.status, ""); },
            function(e) { finish(true, false, 0, String((e && e.message) || e)); });
  } catch (e) {
    finish(true, false, 0, String((e && e.message) || e));
  }
  return id;
});

// 0 running, 1 done: the outcome is in the fields read below.
EM_JS(int, cc_probe_done, (int id), {
  var st = Module.ccProbes && Module.ccProbes.live[id];
  return st && st.done ? 1 : 0;
});

// bit 0 transport error, bit 1 timed out; HTTP status in the upper bits; message into `buffer`.
EM_JS(int, cc_probe_take, (int id, char* buffer, int size), {
  var st = Module.ccProbes.live[id];
  delete Module.ccProbes.live[id];
  stringToUTF8(st.message, buffer, size);
  return (st.error ? 1 : 0) | (st.timedOut ? 2 : 0) | (st.status << 2);
});

EM_JS(void, cc_probe_cancel, (int id), {
  var st = Module.ccProbes && Module.ccProbes.live[id];
  if (!st) return;
  clearTimeout(st.timer);
  if (st.ctrl && !st.done) st.ctrl.abort();
  delete Module.ccProbes.live[id];
});
// clang-format on

namespace cc {
namespace {

bool HasHttpScheme(std::string_view url) {
  auto startsWith = [&](std::string_view prefix) {
    return url.size() > prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), url.begin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace

HttpProbe::HttpProbe() = default;

HttpProbe::~HttpProbe() { ReleaseHandles(); }

void HttpProbe::Start(std::string_view url, const HttpProbeSettings& settings) {
  Start(url, settings.connectTimeoutSeconds, settings.totalTimeoutSeconds);
}

void HttpProbe::Start(std::string_view url, double /*connectTimeoutSeconds*/, double totalTimeoutSeconds) {
  Cancel();
  mUrl = std::string(url);
  if (!HasHttpScheme(url) || mUrl.find('\0') != std::string::npos) {
    LogWarning("probe: refusing \"" + mUrl + "\": only http:// and https:// addresses are probed");
    Finish(true, false, 0, "not an http or https URL");
    return;
  }
  mFetchId = cc_probe_start(mUrl.c_str(), std::max(1.0, totalTimeoutSeconds * 1000.0));
  mState = HttpProbeState::Running;
  mTransportError = false;
  mTimedOut = false;
  mHttpStatus = 0;
  mErrorMessage.clear();
}

void HttpProbe::Poll() {
  if (mState != HttpProbeState::Running || cc_probe_done(mFetchId) == 0) return;
  mErrorBuffer[0] = '\0';
  const int outcome = cc_probe_take(mFetchId, mErrorBuffer, static_cast<int>(sizeof(mErrorBuffer)));
  mFetchId = 0;
  const bool transportError = (outcome & 1) != 0;
  Finish(transportError, (outcome & 2) != 0, transportError ? 0 : outcome >> 2,
         transportError ? std::string(mErrorBuffer) : std::string());
}

void HttpProbe::Cancel() {
  ReleaseHandles();
  mState = HttpProbeState::Idle;
  mTransportError = false;
  mTimedOut = false;
  mHttpStatus = 0;
  mErrorMessage.clear();
}

void HttpProbe::Finish(bool transportError, bool timedOut, long status, std::string message) {
  mState = HttpProbeState::Done;
  mTransportError = transportError;
  mTimedOut = timedOut;
  mHttpStatus = status;
  mErrorMessage = std::move(message);
}

void HttpProbe::ReleaseHandles() {
  if (mFetchId == 0) return;
  cc_probe_cancel(mFetchId);
  mFetchId = 0;
}

}  // namespace cc

#endif  // __EMSCRIPTEN__
