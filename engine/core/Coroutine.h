#pragma once
/// Timed sequences as C++20 coroutines, run by the world after the update pass.
///
///   Coroutine _ShowMenu() { co_await WaitForSeconds(5); mMenu->SetActive(true); }
///   ... StartCoroutine(_ShowMenu());
///
/// A sequence belongs to one component and ends with it. Waits always last at least until the next
/// frame. Re-check weak references after every co_await.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace cc {

/// What a suspended sequence waits for.
struct WaitCondition {
  enum class Kind { None, GameTime, RealTime, Frame };
  Kind kind = Kind::None;
  double until = 0.0;        ///< Clock value (seconds) at or after which it resumes.
  int64_t afterFrame = 0;    ///< Resumes only in a frame later than this one.
};

class Coroutine {
 public:
  struct promise_type {
    WaitCondition wait;
    Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle h) : mHandle(h) {}
  Coroutine(Coroutine&& o) noexcept : mHandle(std::exchange(o.mHandle, {})) {}
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) {
      Reset();
      mHandle = std::exchange(o.mHandle, {});
    }
    return *this;
  }
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;
  ~Coroutine() { Reset(); }

  /// Gives up ownership of the frame (the scheduler takes it).
  Handle Release() { return std::exchange(mHandle, {}); }
  bool Valid() const { return bool(mHandle); }

 private:
  void Reset() {
    if (mHandle) mHandle.destroy();
    mHandle = {};
  }
  Handle mHandle;
};

namespace detail {
/// Current frame number and clocks, read by the awaitables (defined in Coroutine.cpp).
int64_t CurrentFrame();
double GameClock();
double RealClock();
}  // namespace detail

/// Waits `seconds` of scaled game time.
struct WaitForSeconds {
  explicit WaitForSeconds(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept {
    h.promise().wait = {WaitCondition::Kind::GameTime, detail::GameClock() + seconds, detail::CurrentFrame()};
  }
  void await_resume() const noexcept {}
};

/// Waits `seconds` of real (unscaled) time.
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept {
    h.promise().wait = {WaitCondition::Kind::RealTime, detail::RealClock() + seconds, detail::CurrentFrame()};
  }
  void await_resume() const noexcept {}
};

/// Waits until the next frame's coroutine pass.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) const noexcept {
    h.promise().wait = {WaitCondition::Kind::Frame, 0.0, detail::CurrentFrame()};
  }
  void await_resume() const noexcept {}
};

}  // namespace cc
