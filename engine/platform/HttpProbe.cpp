/*
 * Runs one HTTP GET at a time without blocking, to learn whether a server answers. Start checks
 * the address, sets up a curl easy handle and adds it to a multi handle, and the caller must then
 * call Poll repeatedly, since the transfer moves only there. Every ending, including a refused
 * address or a library that won't load, goes through Finish, so callers read failures from the
 * same state as results. The multi handle is kept from probe to probe, while each probe gets its
 * own easy handle, freed by ReleaseHandles.
 */
#include "engine/platform/HttpProbe.h"

// The web build probes with the browser's fetch (HttpProbeWeb.cpp).
#ifndef __EMSCRIPTEN__

// The calls below go through pointers, not curl's checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <type_traits>

#include "engine/core/Log.h"

namespace cc {
namespace {

static_assert(CURL_ERROR_SIZE <= 256, "HttpProbe::mErrorBuffer is too small");

// The HTTP library and the few dozen it pulls in are opened the first time a probe starts, not
// when the program loads: resolving their symbols was the largest part of the start-up, and most
// runs never probe.
struct CurlLibrary {
  // Set last, once every pointer below is bound. While it is false some pointers may still be
  // null, so Start checks it before any call.
  bool loaded = false;
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_strerror) multi_strerror = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
};

// The first call does the loading and its outcome is kept, failure included: a library that could
// not be opened is not tried again in this process.
const CurlLibrary& Curl() {
  // Opened once (thread-safe) and never closed or cleaned up: other threads' handles may outlive
  // any point we could pick.
  static const CurlLibrary library = [] {
    CurlLibrary c;
    void* so = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (so == nullptr) {
      const char* why = dlerror();
      LogError(std::string("probe: cannot open the HTTP library: ") + (why ? why : "libcurl.so.4 not found"));
      return c;
    }
    bool all = true;
    // The cast takes its type from the field, so the compiler cannot notice a name that belongs to
    // another function. One missing symbol leaves `all` false for good.
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(so, name));
      all = all && fn != nullptr;
    };
    bind(c.global_init, "curl_global_init");
    bind(c.easy_init, "curl_easy_init");
    bind(c.easy_setopt, "curl_easy_setopt");
    bind(c.easy_getinfo, "curl_easy_getinfo");
    bind(c.easy_cleanup, "curl_easy_cleanup");
    bind(c.easy_strerror, "curl_easy_strerror");
    bind(c.multi_init, "curl_multi_init");
    bind(c.multi_add_handle, "curl_multi_add_handle");
    bind(c.multi_remove_handle, "curl_multi_remove_handle");
    bind(c.multi_perform, "curl_multi_perform");
    bind(c.multi_info_read, "curl_multi_info_read");
    bind(c.multi_strerror, "curl_multi_strerror");
    bind(c.multi_cleanup, "curl_multi_cleanup");
    if (!all) {
      LogError("probe: the HTTP library lacks a function the probe needs");
      return c;
    }
    if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) LogError("probe: curl_global_init failed");
    c.loaded = true;
    return c;
  }();
  return library;
}

bool HasHttpScheme(std::string_view url) {
  auto startsWith = [&](std::string_view prefix) {
    return url.size() > prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), url.begin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  return startsWith("http://") || startsWith("https://");
}

// Body bytes are not looked at: swallow them.
size_t DiscardBody(char*, size_t size, size_t count, void*) { return size * count; }

// At least 1, because curl reads 0 as "use the default" or "no limit": 0.0004 s gives 1, 2.5 s
// gives 2500. The type stays long because curl_easy_setopt is variadic and reads a long for these
// options.
long ToMilliseconds(double seconds) { return std::max(1L, static_cast<long>(seconds * 1000.0)); }

}  // namespace

HttpProbe::HttpProbe() = default;

// The easy handle must leave the multi handle before that is cleaned up. The null check also keeps
// a probe that never started from loading the library.
HttpProbe::~HttpProbe() {
  ReleaseHandles();
  if (mMulti != nullptr) Curl().multi_cleanup(static_cast<CURLM*>(mMulti));
}

void HttpProbe::Start(std::string_view url, const HttpProbeSettings& settings) {
  Start(url, settings.connectTimeoutSeconds, settings.totalTimeoutSeconds);
}

void HttpProbe::Start(std::string_view url, double connectTimeoutSeconds, double totalTimeoutSeconds) {
  Cancel();
  mUrl = std::string(url);
  // curl gets the address as a C string, so an embedded NUL would make it probe a shorter address
  // than mUrl holds.
  if (!HasHttpScheme(url) || mUrl.find('\0') != std::string::npos) {
    LogWarning("probe: refusing \"" + mUrl + "\": only http:// and https:// addresses are probed");
    Finish(true, false, 0, "not an http or https URL");
    return;
  }

  const CurlLibrary& curl = Curl();
  if (!curl.loaded) {
    Finish(true, false, 0, "the HTTP library could not be opened");
    return;
  }
  if (mMulti == nullptr) mMulti = curl.multi_init();
  CURL* easy = curl.easy_init();
  if (mMulti == nullptr || easy == nullptr) {
    if (easy != nullptr) curl.easy_cleanup(easy);
    Finish(true, false, 0, "cannot create a curl handle");
    return;
  }
  mErrorBuffer[0] = '\0';
  curl.easy_setopt(easy, CURLOPT_URL, mUrl.c_str());
  curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // a redirect already proves we are online
  curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);        // no SIGALRM for DNS time-outs
  curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ToMilliseconds(connectTimeoutSeconds));
  curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, ToMilliseconds(totalTimeoutSeconds));
  // Reporting fewer bytes than were delivered would make curl abort the transfer; with no callback
  // at all it would write the body to stdout.
  curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DiscardBody);
  // curl keeps this pointer rather than a copy, so the probe must stay in place until the easy
  // handle is released.
  curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, mErrorBuffer);
  curl.easy_setopt(easy, CURLOPT_USERAGENT, "closedcity/" CC_VERSION);

  const CURLMcode added = curl.multi_add_handle(static_cast<CURLM*>(mMulti), easy);
  if (added != CURLM_OK) {
    // mEasy is not set yet, so ReleaseHandles would not free this handle.
    curl.easy_cleanup(easy);
    Finish(true, false, 0, curl.multi_strerror(added));
    return;
  }
  mEasy = easy;
  mState = HttpProbeState::Running;
  mTransportError = false;
  mTimedOut = false;
  mHttpStatus = 0;
  mErrorMessage.clear();
}

void HttpProbe::Poll() {
  if (mState != HttpProbeState::Running) return;
  const CurlLibrary& curl = Curl();
  auto* multi = static_cast<CURLM*>(mMulti);
  int running = 0;
  const CURLMcode performed = curl.multi_perform(multi, &running);
  if (performed != CURLM_OK) {
    ReleaseHandles();
    Finish(true, false, 0, curl.multi_strerror(performed));
    return;
  }
  int queued = 0;
  while (CURLMsg* msg = curl.multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE || msg->easy_handle != mEasy) continue;
    // Result, status and message are all taken before ReleaseHandles, since removing the handle
    // invalidates msg.
    const CURLcode result = msg->data.result;
    long status = 0;
    // Any HTTP answer, a 404 or 500 included, is a completed transfer; the status stays 0 when the
    // transport failed.
    if (result == CURLE_OK) curl.easy_getinfo(static_cast<CURL*>(mEasy), CURLINFO_RESPONSE_CODE, &status);
    std::string message;
    if (result != CURLE_OK) message = mErrorBuffer[0] != '\0' ? mErrorBuffer : curl.easy_strerror(result);
    ReleaseHandles();
    Finish(result != CURLE_OK, result == CURLE_OPERATION_TIMEDOUT, status, std::move(message));
    return;
  }
}

void HttpProbe::Cancel() {
  ReleaseHandles();
  mState = HttpProbeState::Idle;
  mTransportError = false;
  mTimedOut = false;
  mHttpStatus = 0;
  mErrorMessage.clear();
}

// Frees nothing: callers release or clean up the easy handle first.
void HttpProbe::Finish(bool transportError, bool timedOut, long status, std::string message) {
  mState = HttpProbeState::Done;
  mTransportError = transportError;
  mTimedOut = timedOut;
  mHttpStatus = status;
  mErrorMessage = std::move(message);
}

// Does nothing when no transfer is held, so Cancel and the destructor can call it in any state.
void HttpProbe::ReleaseHandles() {
  if (mEasy == nullptr) return;
  Curl().multi_remove_handle(static_cast<CURLM*>(mMulti), static_cast<CURL*>(mEasy));
  Curl().easy_cleanup(static_cast<CURL*>(mEasy));
  mEasy = nullptr;
}

}  // namespace cc

#endif  // __EMSCRIPTEN__
