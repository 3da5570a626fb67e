#pragma once
/// A connectivity probe: one HTTP GET, advanced by Poll() once per frame, that reports only
/// whether a transport-level error happened (no connection, name lookup failed, refused, broken,
/// timed out). Any HTTP answer, an error status such as 404 or 500 included, means the endpoint
/// was reached. The response body is discarded. Proxies set in the environment are honoured.
///
/// Not thread-safe: create, start and poll it on one thread (the main thread).
#include <string>
#include <string_view>

namespace cc {

/// Where a probe is.
enum class HttpProbeState {
  Idle,     ///< never started, or cancelled
  Running,  ///< the request is on its way; keep calling Poll()
  Done,     ///< finished: TransportError() and HttpStatus() hold the outcome
};

/// Time-outs of a probe.
struct HttpProbeSettings {
  double connectTimeoutSeconds = 5.0;  ///< limit for name lookup and connecting, seconds, > 0
  double totalTimeoutSeconds = 10.0;   ///< limit for the whole request, seconds, > 0
};

class HttpProbe {
 public:
  HttpProbe();
  /// Cancels a running request.
  ~HttpProbe();
  HttpProbe(const HttpProbe&) = delete;
  HttpProbe& operator=(const HttpProbe&) = delete;

  /// Starts a GET of `url`, cancelling a request that is still running. Only http:// and https://
  /// URLs are accepted: any other is Done at once with a transport error and a message on stderr.
  /// Time-outs in seconds (> 0; smaller values are raised to 1 ms). Never blocks.
  void Start(std::string_view url, double connectTimeoutSeconds, double totalTimeoutSeconds);
  /// As above with the time-outs of `settings`.
  void Start(std::string_view url, const HttpProbeSettings& settings = {});
  /// Advances the request without waiting: call once per frame while Running. No-op otherwise.
  void Poll();
  /// Abandons a running request; the probe goes back to Idle.
  void Cancel();

  /// Where the probe is.
  HttpProbeState State() const { return mState; }
  /// When Done: true if the request failed below HTTP (refused, DNS, time-out, bad URL...).
  bool TransportError() const { return mTransportError; }
  /// When Done: true if the failure was a time-out (connect or total).
  bool TimedOut() const { return mTimedOut; }
  /// When Done without a transport error: the HTTP status of the answer (e.g. 200, 500), else 0.
  long HttpStatus() const { return mHttpStatus; }
  /// When Done with a transport error: what went wrong, for logs. Empty otherwise.
  const std::string& ErrorMessage() const { return mErrorMessage; }

 private:
  void Finish(bool transportError, bool timedOut, long status, std::string message);
  void ReleaseHandles();

#ifdef __EMSCRIPTEN__
  int mFetchId = 0;  ///< the browser's request while Running, 0 otherwise
#else
  void* mMulti = nullptr;  ///< CURLM*, owned, created on first Start
  void* mEasy = nullptr;   ///< CURL*, owned while Running
#endif
  HttpProbeState mState = HttpProbeState::Idle;
  bool mTransportError = false;
  bool mTimedOut = false;
  long mHttpStatus = 0;
  std::string mErrorMessage;
  std::string mUrl;
  char mErrorBuffer[256] = {};  ///< curl's detailed message, CURL_ERROR_SIZE bytes
};

}  // namespace cc
