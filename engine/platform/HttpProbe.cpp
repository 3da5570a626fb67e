/*
 * Runs one GET at a time on curl's multi interface, so the caller's frame loop drives it without
 * waiting. Start creates a request handle and attaches it to a multi handle that is kept for later
 * probes; Poll advances it and turns curl's completion message into the outcome; Cancel drops it.
 * Success and failure both pass through Finish, and the request handle is released before that, so
 * a Done probe holds no live request.
 */
#include "engine/platform/HttpProbe.h"

// The web build probes with the browser's fetch (HttpProbeWeb.cpp).
#ifndef __EMSCRIPTEN__

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/core/Log.h"

namespace cc {
namespace {

// curl may write up to CURL_ERROR_SIZE bytes into the buffer given as CURLOPT_ERRORBUFFER, so a
// larger limit has to stop the build rather than overrun the member.
static_assert(CURL_ERROR_SIZE <= 256, "HttpProbe::mErrorBuffer is too small");

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Never cleaned up: other threads' handles may outlive any point we could pick.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) LogError("probe: curl_global_init failed");
  });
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

// Truncates, then keeps at least 1, because curl reads a time-out of 0 as its default or as no
// limit: 0.0004 s would become 0 and is raised to 1, while 2.5 s gives 2500.
long ToMilliseconds(double seconds) { return std::max(1L, static_cast<long>(seconds * 1000.0)); }

}  // namespace

HttpProbe::HttpProbe() = default;

HttpProbe::~HttpProbe() {
  // The request must leave the multi handle before the multi handle is destroyed.
  ReleaseHandles();
  if (mMulti != nullptr) curl_multi_cleanup(static_cast<CURLM*>(mMulti));
}

void HttpProbe::Start(std::string_view url, const HttpProbeSettings& settings) {
  Start(url, settings.connectTimeoutSeconds, settings.totalTimeoutSeconds);
}

void HttpProbe::Start(std::string_view url, double connectTimeoutSeconds, double totalTimeoutSeconds) {
  Cancel();
  mUrl = std::string(url);
  // curl takes the address as a C string and would stop at an embedded NUL, requesting something
  // other than what was checked and logged.
  if (!HasHttpScheme(url) || mUrl.find('\0') != std::string::npos) {
    LogWarning("probe: refusing \"" + mUrl + "\": only http:// and https:// addresses are probed");
    Finish(true, false, 0, "not an http or https URL");
    return;
  }

  GlobalInitOnce();
  if (mMulti == nullptr) mMulti = curl_multi_init();
  CURL* easy = curl_easy_init();
  if (mMulti == nullptr || easy == nullptr) {
    if (easy != nullptr) curl_easy_cleanup(easy);
    Finish(true, false, 0, "cannot create a curl handle");
    return;
  }
  mErrorBuffer[0] = '\0';
  curl_easy_setopt(easy, CURLOPT_URL, mUrl.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // a redirect already proves we are online
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);        // no SIGALRM for DNS time-outs
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ToMilliseconds(connectTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ToMilliseconds(totalTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DiscardBody);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, mErrorBuffer);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "closedcity/" CC_VERSION);

  const CURLMcode added = curl_multi_add_handle(static_cast<CURLM*>(mMulti), easy);
  if (added != CURLM_OK) {
    // mEasy is not set yet, so ReleaseHandles would not free this handle.
    curl_easy_cleanup(easy);
    Finish(true, false, 0, curl_multi_strerror(added));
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
  auto* multi = static_cast<CURLM*>(mMulti);
  int running = 0;
  const CURLMcode performed = curl_multi_perform(multi, &running);
  if (performed != CURLM_OK) {
    ReleaseHandles();
    Finish(true, false, 0, curl_multi_strerror(performed));
    return;
  }
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE || msg->easy_handle != mEasy) continue;
    const CURLcode result = msg->data.result;
    long status = 0;
    if (result == CURLE_OK) curl_easy_getinfo(static_cast<CURL*>(mEasy), CURLINFO_RESPONSE_CODE, &status);
    std::string message;
    // Prefers curl's detailed text and falls back to the generic one for the code. Result, status
    // and message are all copied out first, since ReleaseHandles invalidates both `msg` and the
    // request handle.
    if (result != CURLE_OK) message = mErrorBuffer[0] != '\0' ? mErrorBuffer : curl_easy_strerror(result);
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

void HttpProbe::Finish(bool transportError, bool timedOut, long status, std::string message) {
  mState = HttpProbeState::Done;
  mTransportError = transportError;
  mTimedOut = timedOut;
  mHttpStatus = status;
  mErrorMessage = std::move(message);
}

void HttpProbe::ReleaseHandles() {
  // mEasy is non-null only while a request is attached, so repeated calls do nothing. mMulti stays
  // alive for the next Start.
  if (mEasy == nullptr) return;
  curl_multi_remove_handle(static_cast<CURLM*>(mMulti), static_cast<CURL*>(mEasy));
  curl_easy_cleanup(static_cast<CURL*>(mEasy));
  mEasy = nullptr;
}

}  // namespace cc

#endif  // __EMSCRIPTEN__
