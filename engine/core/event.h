#pragma once
// Event<Args...>: a list of subscribers with add and remove, raised on the main thread.
// Subscribers added or removed while the event is being raised take effect on the next raise,
// except that a removed subscriber is not called any more.

#include <algorithm>
#include <functional>
#include <vector>

namespace engine {

template <class... Args> class Event {
  public:
    using Handler = std::function<void(Args...)>;
    using Id = int;

    /// Adds a handler; the id removes it again.
    Id add(Handler handler) {
        Id id = nextId_++;
        entries_.push_back({id, nullptr, std::move(handler)});
        return id;
    }
    /// Adds a handler that is identified by its owner, so remove(owner) undoes it.
    Id add(const void* owner, Handler handler) {
        Id id = add(std::move(handler));
        entries_.back().owner = owner;
        return id;
    }
    void remove(Id id) {
        erase([id](const Entry& e) { return e.id == id; });
    }
    /// Removes every handler added with this owner.
    void remove(const void* owner) {
        erase([owner](const Entry& e) { return e.owner == owner; });
    }
    void clear() {
        erase([](const Entry&) { return true; });
    }

    bool empty() const {
        return std::none_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.live; });
    }
    std::size_t count() const {
        return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.live; });
    }

    /// Calls every current subscriber in the order they were added.
    void raise(Args... args) {
        ++raising_;
        std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
            if (!entries_[i].live) continue;
            Handler h = entries_[i].handler; // the handler may remove itself while running
            h(args...);
        }
        if (--raising_ == 0) compact();
    }
    void operator()(Args... args) { raise(args...); }

  private:
    struct Entry {
        Id id;
        const void* owner;
        Handler handler;
        bool live = true;
    };
    template <class Pred> void erase(Pred pred) {
        for (auto& e : entries_)
            if (pred(e)) e.live = false;
        if (raising_ == 0) compact();
    }
    void compact() {
        entries_.erase(
            std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.live; }),
            entries_.end());
    }
    std::vector<Entry> entries_;
    Id nextId_ = 1;
    int raising_ = 0;
};

} // namespace engine
