// UiAction: a list of parameterless callbacks (a button's onClick). Listeners are removed by the
// id AddListener returned; invoking works on a snapshot, so a listener may remove itself or
// others (or destroy the button) while it runs.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

class UiAction {
public:
    using ListenerId = int;
    ListenerId AddListener(std::function<void()> f) {
        _listeners.emplace_back(++_nextId, std::move(f));
        return _nextId;
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(_listeners, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    int listenerCount() const { return static_cast<int>(_listeners.size()); }
    void Invoke() const {
        const auto snapshot = _listeners;
        for (const auto& [id, f] : snapshot)
            if (f) f();
    }

private:
    std::vector<std::pair<ListenerId, std::function<void()>>> _listeners;
    ListenerId _nextId = 0;
};

}  // namespace engine
