// A list of listeners that an SDK calls back, in the order they were added. Listeners may add or
// remove listeners (themselves included) while being called: the call works on a copy of the list,
// and a listener removed during a call is not called afterwards in that same call.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine::sdk {

// Identifies one added listener, for Remove. Zero is "none".
using ListenerId = uint64_t;

template <class... Args>
class SdkEvent {
public:
    using Listener = std::function<void(Args...)>;

    ListenerId Add(Listener listener) {
        if (!listener) return 0;
        const ListenerId id = ++_lastId;
        _listeners.push_back({id, std::make_shared<Listener>(std::move(listener))});
        return id;
    }
    void Remove(ListenerId id) {
        std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { _listeners.clear(); }
    bool Empty() const { return _listeners.empty(); }
    int Count() const { return static_cast<int>(_listeners.size()); }

    void Invoke(Args... args) const {
        const std::vector<Entry> snapshot = _listeners;
        for (const Entry& entry : snapshot) {
            const bool stillThere = std::any_of(_listeners.begin(), _listeners.end(),
                                                [&](const Entry& e) { return e.id == entry.id; });
            if (stillThere) (*entry.listener)(args...);
        }
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<Listener> listener;  // shared so the snapshot stays valid if removed
    };
    std::vector<Entry> _listeners;
    ListenerId _lastId = 0;
};

}  // namespace engine::sdk
