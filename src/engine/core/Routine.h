#pragma once
// Timed routines as C++20 coroutines.
//
//   eng::Routine Blink(eng::GameObject* o) {
//       co_await eng::Seconds(0.1f);   // game time
//       co_await eng::EndOfFrame();    // after this frame is drawn
//       co_await eng::NextFrame();     // after the next frame's per-frame hooks
//       co_await eng::Until([o] { return !o->activeSelf(); });   // checked once per frame
//   }
//   component.StartRoutine(Blink(obj));
//
// A Routine is lazy: nothing runs until a component starts it. The component owns the frame;
// when the routine is stopped the frame is destroyed then and there.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

enum class WaitKind : std::uint8_t { None, Seconds, EndOfFrame, NextFrame, Until };

struct RoutinePromise;

class Routine {
public:
    using promise_type = RoutinePromise;
    using Handle = std::coroutine_handle<RoutinePromise>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine frame over (to the scheduler).
    [[nodiscard]] Handle Release() { return std::exchange(handle_, {}); }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

// What the routine is waiting for; written by the awaitables, read by the scheduler.
struct RoutinePromise {
    WaitKind wait = WaitKind::None;
    double wakeTime = 0;              // game time for Seconds
    std::uint64_t suspendedFrame = 0; // frame number at suspension
    std::function<bool()> condition;  // for Until

    Routine get_return_object() { return Routine{Routine::Handle::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept; // logs and terminates: routines must not throw
};

// Game time and frame number as the scheduler sees them (set by the engine).
double RoutineClockNow();
std::uint64_t RoutineFrameNow();

struct Seconds {
    float seconds;
    explicit Seconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& p = h.promise();
        p.wait = WaitKind::Seconds;
        p.wakeTime = RoutineClockNow() + static_cast<double>(seconds);
        p.suspendedFrame = RoutineFrameNow();
    }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::EndOfFrame;
        h.promise().suspendedFrame = RoutineFrameNow();
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = WaitKind::NextFrame;
        h.promise().suspendedFrame = RoutineFrameNow();
    }
    void await_resume() const noexcept {}
};

struct Until {
    std::function<bool()> condition;
    explicit Until(std::function<bool()> c) : condition(std::move(c)) {}
    // Checked by the scheduler once per frame, from the next frame on.
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().wait = WaitKind::Until;
        h.promise().condition = std::move(condition);
        h.promise().suspendedFrame = RoutineFrameNow();
    }
    void await_resume() const noexcept {}
};

// Identifies one started routine, so that it can be stopped. Zero means none.
struct RoutineHandle {
    std::uint64_t id = 0;
    [[nodiscard]] explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

} // namespace eng
