// A list of handlers in which each handler has an identity: the object that registered it
// and the handler's name. Registering the same identity again adds nothing, so one event
// calls each handler once however often its wiring ran.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class HandlerList {
public:
    using Fn = std::function<void(Args...)>;

    // Returns false when that handler was already registered.
    bool add(const void* owner, std::string name, Fn fn) {
        if (contains(owner, name)) return false;
        entries_.push_back({owner, std::move(name), std::move(fn)});
        return true;
    }
    void remove(const void* owner, const std::string& name) {
        std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner && e.name == name; });
    }
    // Forgets every handler of `owner`, when the object behind it goes away.
    void removeOwner(const void* owner) {
        std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner; });
    }
    bool contains(const void* owner, const std::string& name) const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.owner == owner && e.name == name; });
    }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

    // Calls every handler in registration order. A handler may register or remove handlers
    // of this list; the call works on a copy, so those changes take effect at the next event.
    void call(Args... args) const {
        if (entries_.empty()) return;
        auto copy = entries_;
        for (auto& e : copy) e.fn(args...);
    }

private:
    struct Entry {
        const void* owner;
        std::string name;
        Fn fn;
    };
    std::vector<Entry> entries_;
};

}  // namespace engine
