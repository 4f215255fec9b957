#pragma once
// Resumable tasks on C++20 coroutines.
//
//   Task maindata::toggleFavourite() {
//       auto read = WebRequest::get(url);
//       co_await read;               // anything with isDone(); no frame is spent if it is done already
//       co_await seconds(1.0);       // scaled time; realSeconds() for wall time
//       co_await nextFrame();        // also endOfFrame(), fixedStep(), until(pred), another Task
//   }
//
// A component starts one with startTask(); the task belongs to the component's object and ends
// (its frame is destroyed, locals included) when that object is destroyed or deactivated.
// Tasks run on the main thread only. Sleeping tasks cost nothing per frame (timer queues).
// A task may co_await another Task: the inner one runs at once and the outer one resumes when it ends.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Clock;
class Component;
class TaskScheduler;

/// Book-keeping of one started task (shared between its handle, its owner and the queues).
struct TaskState {
    std::uint64_t id = 0;
    TaskScheduler* scheduler = nullptr;
    std::coroutine_handle<> root;
    Component* owner = nullptr;
    std::string ownerName; ///< for error messages
    bool running = false;
    bool cancelled = false;
    bool finished = false;
    std::weak_ptr<TaskState> self;
};

namespace detail {
/// The task currently being resumed on this thread (awaiters register against it).
TaskState* currentTask();
} // namespace detail

class [[nodiscard]] Task {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    /// Holds an awaited lvalue by reference and a temporary by value.
    template <class T> struct PollAwaiter {
        T target;
        bool await_ready() { return target.isDone(); }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        /// Awaiters pass through; anything else with isDone() is polled once per frame.
        template <class A> decltype(auto) await_transform(A&& a) {
            if constexpr (requires { a.await_ready(); }) {
                return std::forward<A>(a);
            } else {
                static_assert(
                    requires { a.isDone(); }, "co_await needs an awaiter or an object with isDone()");
                return PollAwaiter<A>{std::forward<A>(a)};
            }
        }
    };

    Task() = default;
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Task() {
        if (h_) h_.destroy();
    }

    // Awaiting a Task from another task runs it at once (symmetric transfer).
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        h_.promise().continuation = parent;
        return h_;
    }
    void await_resume() {
        if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
    }

    /// Gives up ownership of the coroutine (the scheduler takes it).
    Handle release() { return std::exchange(h_, {}); }

  private:
    explicit Task(Handle h) : h_(h) {}
    Handle h_;
};

/// A started task: stop it, or ask whether it still runs. Awaitable (isDone()).
class TaskHandle {
  public:
    TaskHandle() = default;
    explicit TaskHandle(std::weak_ptr<TaskState> s) : state_(std::move(s)) {}
    bool isRunning() const;
    bool isDone() const { return !isRunning(); }
    void stop();

  private:
    std::weak_ptr<TaskState> state_;
};

// --- waits ---
struct WaitSeconds {
    double seconds;
    bool realTime;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
/// Resumes once `s` seconds of scaled time have passed (at the earliest in the next frame).
inline WaitSeconds seconds(double s) {
    return {s, false};
}
/// Resumes once `s` seconds of wall time have passed, whatever the time scale.
inline WaitSeconds realSeconds(double s) {
    return {s, true};
}

struct WaitPhase {
    enum Kind { NextFrame, EndOfFrame, FixedStep } kind;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
/// Resumes in the next frame, after the frame tick.
inline WaitPhase nextFrame() {
    return {WaitPhase::NextFrame};
}
/// Resumes at the end of this frame, after rendering (screen read-back is valid there).
inline WaitPhase endOfFrame() {
    return {WaitPhase::EndOfFrame};
}
/// Resumes after the next fixed step.
inline WaitPhase fixedStep() {
    return {WaitPhase::FixedStep};
}

struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred(); }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};
/// Resumes once pred() is true (checked once per frame; no wait if it is true already).
inline WaitUntil until(std::function<bool()> pred) {
    return {std::move(pred)};
}

/// Runs tasks: the queues of waiting tasks and the resumption passes of the frame.
class TaskScheduler {
  public:
    explicit TaskScheduler(Clock& clock) : clock_(clock) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    /// Starts a task: it runs at once until its first wait. owner may be null (runtime tasks).
    std::shared_ptr<TaskState> start(Task task, Component* owner, std::string ownerName = {});
    /// Ends a task now (or, if it is the one running, as soon as it next waits).
    void cancel(const std::shared_ptr<TaskState>& state);

    /// Frame passes, called by the runtime in frame order.
    void runDue();        ///< timers that are due, next-frame waits, polled waits
    void runEndOfFrame(); ///< end-of-frame waits
    void runFixedStep();  ///< fixed-step waits

    /// Number of tasks alive (started and not ended).
    std::size_t liveCount() const { return live_; }

    // Used by the awaiters.
    void waitSeconds(TaskState* s, std::coroutine_handle<> h, double seconds, bool realTime);
    void waitPhase(TaskState* s, std::coroutine_handle<> h, WaitPhase::Kind kind);
    void waitUntil(TaskState* s, std::coroutine_handle<> h, std::function<bool()> pred);

  private:
    struct Waiter {
        std::shared_ptr<TaskState> state;
        std::coroutine_handle<> handle;
    };
    struct Timer {
        double due;
        std::uint64_t seq;
        Waiter waiter;
        bool operator>(const Timer& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    struct Polled {
        Waiter waiter;
        std::function<bool()> pred;
    };
    using TimerQueue = std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>>;

    std::shared_ptr<TaskState> share(TaskState* s);
    void resume(const Waiter& w);
    void finish(TaskState& s);
    void runTimers(TimerQueue& q, double now);
    void runList(std::vector<Waiter>& list);

    Clock& clock_;
    std::uint64_t nextId_ = 1;
    std::uint64_t seq_ = 0;
    std::uint64_t passStartSeq_ = 0;
    std::size_t live_ = 0;
    TimerQueue scaled_, real_;
    std::vector<Waiter> nextFrame_, endOfFrame_, fixedStep_;
    std::vector<Waiter> spareList_; // storage runList() keeps between passes
    std::vector<Polled> polled_;
    // Every live task, so the scheduler can end them all when it goes away.
    std::vector<std::weak_ptr<TaskState>> all_;
};

template <class T> void Task::PollAwaiter<T>::await_suspend(std::coroutine_handle<> h) {
    TaskState* s = detail::currentTask();
    // The awaiter lives in the suspended coroutine frame; the scheduler never calls the predicate
    // of a task that has ended, so the pointer is valid whenever it is used.
    auto* t = &target;
    s->scheduler->waitUntil(s, h, [t] { return t->isDone(); });
}

} // namespace engine
