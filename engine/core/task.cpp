/*
 * Runs coroutine tasks from their first step to the destruction of their frames. An awaiter finds
 * its task through a thread-local pointer and parks a waiter in a scheduler queue; the frame
 * passes take waiters out and resume them. A waiter's handle may be a nested coroutine, while the
 * state's root is the outermost frame, whose destruction ends everything inside it. A frame is not
 * destroyed while its task is running, so cancelling only marks a running task and resume() cleans
 * up afterwards.
 */
#include "engine/core/task.h"

#include "engine/core/clock.h"
#include "engine/core/log.h"

#include <algorithm>

namespace engine {

namespace {
thread_local TaskState* tlsCurrent = nullptr;

// Rethrowing is how the exception's type is recovered; anything not derived from std::exception
// keeps the "unknown exception" text.
void logTaskError(const TaskState& s, std::exception_ptr e) {
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        what = ex.what();
    } catch (...) {
    }
    Log::write("Task of " + (s.ownerName.empty() ? std::string("the runtime") : s.ownerName) +
               " failed: " + what);
}
} // namespace

TaskState* detail::currentTask() {
    return tlsCurrent;
}

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    // A nested task hands control straight to its awaiting parent, where await_resume() rethrows
    // the error. Only an error that leaves the root is logged.
    if (p.continuation) return p.continuation;
    // The root task ended: tell the scheduler, which destroys the frame once resume() returns.
    if (TaskState* s = tlsCurrent) {
        s->finished = true;
        if (p.error) logTaskError(*s, p.error);
    }
    return std::noop_coroutine();
}

bool TaskHandle::isRunning() const {
    auto s = state_.lock();
    // A task parked in a queue counts as running; one marked cancelled does not, even before its
    // frame is gone.
    return s && !s->finished && !s->cancelled;
}

void TaskHandle::stop() {
    if (auto s = state_.lock(); s && s->scheduler) s->scheduler->cancel(s);
}

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
    TaskState* s = detail::currentTask();
    // currentTask() is set only while a scheduler resumes a task, so this wait must be awaited
    // inside one.
    s->scheduler->waitSeconds(s, h, seconds, realTime);
}

void WaitPhase::await_suspend(std::coroutine_handle<> h) const {
    TaskState* s = detail::currentTask();
    s->scheduler->waitPhase(s, h, kind);
}

void WaitUntil::await_suspend(std::coroutine_handle<> h) const {
    TaskState* s = detail::currentTask();
    s->scheduler->waitUntil(s, h, pred);
}

TaskScheduler::~TaskScheduler() {
    for (auto& w : all_)
        if (auto s = w.lock()) cancel(s);
}

std::shared_ptr<TaskState> TaskScheduler::start(Task task, Component* owner, std::string ownerName) {
    auto handle = task.release();
    if (!handle) return nullptr;
    auto state = std::make_shared<TaskState>();
    state->id = nextId_++;
    state->scheduler = this;
    state->root = handle;
    state->owner = owner;
    state->ownerName = std::move(ownerName);
    state->self = state;
    // Counted before the first resume, because a task without waits ends inside it and finish()
    // decrements the count.
    ++live_;
    all_.push_back(state);
    // With 10 live tasks the sweep starts at 65 entries, with 40 at 81.
    if (all_.size() > 64 && all_.size() > 2 * live_) // drop entries of ended tasks now and then
        std::erase_if(all_, [](const std::weak_ptr<TaskState>& w) { return w.expired(); });
    resume({state, handle});
    return state;
}

std::shared_ptr<TaskState> TaskScheduler::share(TaskState* s) {
    return s->self.lock();
}

void TaskScheduler::resume(const Waiter& w) {
    TaskState& s = *w.state;
    // Cancelling leaves waiters in their queues. Their handles point into destroyed frames, so
    // this test must come before the handle is used.
    if (s.finished || s.cancelled) return;
    // Resumes nest when a task starts another one, so the outer task is put back afterwards for
    // its own later waits.
    TaskState* outer = tlsCurrent;
    tlsCurrent = &s;
    s.running = true;
    w.handle.resume();
    s.running = false;
    tlsCurrent = outer;
    if (s.finished || s.cancelled) finish(s);
}

void TaskScheduler::finish(TaskState& s) {
    if (!s.root) return;
    // The root is cleared before destruction, so a local's destructor that stops this same task
    // finds no root and returns.
    auto root = std::exchange(s.root, {});
    s.finished = true;
    --live_;
    root.destroy(); // destroys nested tasks and locals too
}

void TaskScheduler::cancel(const std::shared_ptr<TaskState>& state) {
    if (!state || !state->root) return;
    state->cancelled = true;
    if (!state->running) finish(*state);
}

void TaskScheduler::waitSeconds(TaskState* s, std::coroutine_handle<> h, double secs, bool realTime) {
    auto sp = share(s);
    // Due times are absolute: 1.5 seconds requested at time 10 gives 11.5. The sequence number
    // resumes equal due times in the order they were queued.
    if (realTime)
        real_.push({clock_.unscaledTime() + secs, seq_++, {sp, h}});
    else
        scaled_.push({clock_.time() + secs, seq_++, {sp, h}});
}

void TaskScheduler::waitPhase(TaskState* s, std::coroutine_handle<> h, WaitPhase::Kind kind) {
    Waiter w{share(s), h};
    switch (kind) {
    case WaitPhase::NextFrame:
        nextFrame_.push_back(std::move(w));
        break;
    case WaitPhase::EndOfFrame:
        endOfFrame_.push_back(std::move(w));
        break;
    case WaitPhase::FixedStep:
        fixedStep_.push_back(std::move(w));
        break;
    }
}

void TaskScheduler::waitUntil(TaskState* s, std::coroutine_handle<> h, std::function<bool()> pred) {
    polled_.push_back({{share(s), h}, std::move(pred)});
}

void TaskScheduler::runTimers(TimerQueue& q, double now) {
    // Waits started during this pass (seq >= passStartSeq_) belong to a later frame.
    while (!q.empty() && q.top().due <= now + 1e-9 && q.top().seq < passStartSeq_) {
        // Copied before the pop, since the resumed task may push a new timer into this same queue.
        Waiter w = q.top().waiter;
        q.pop();
        resume(w);
    }
}

void TaskScheduler::runList(std::vector<Waiter>& list) {
    // The due waiters move out (waits started while they run go to the list, which takes the spare
    // storage); the storage is kept for the next pass, so tasks waiting frame after frame allocate nothing.
    std::vector<Waiter> ready;
    ready.swap(spareList_);
    ready.swap(list);
    for (auto& w : ready)
        resume(w);
    ready.clear();
    spareList_.swap(ready);
}

void TaskScheduler::runDue() {
    passStartSeq_ = seq_;
    runTimers(scaled_, clock_.time());
    runTimers(real_, clock_.unscaledTime());
    runList(nextFrame_);
    std::vector<Polled> polled;
    polled.swap(polled_);
    std::vector<Waiter> ready;
    for (auto& p : polled) {
        // Ended tasks are dropped before their predicate is called, as it may point into a
        // destroyed frame.
        if (p.waiter.state->finished || p.waiter.state->cancelled) continue;
        if (p.pred())
            ready.push_back(std::move(p.waiter));
        else
            polled_.push_back(std::move(p));
    }
    // Resumed only after the polling loop, so no task resumed here can affect the predicates
    // checked in this pass.
    for (auto& w : ready)
        resume(w);
}

void TaskScheduler::runEndOfFrame() {
    runList(endOfFrame_);
}
void TaskScheduler::runFixedStep() {
    runList(fixedStep_);
}

} // namespace engine
