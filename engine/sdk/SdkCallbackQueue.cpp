/*
 * Keeps pending calls in a map sorted by due time and then id, beside an index from id to due
 * time. Pump takes calls from the front of the map, while Cancel rebuilds the exact key from an id
 * alone, so both maps must always change together. Time moves only in Pump and Reset, so a delay
 * counts from the last pumped time.
 */
#include "engine/sdk/SdkCallbackQueue.h"

#include <cmath>
#include <exception>

#include "engine/core/Log.h"

namespace engine::sdk {

SdkCallbackQueue& SdkCallbackQueue::Shared() {
    static SdkCallbackQueue queue;
    return queue;
}

CallbackId SdkCallbackQueue::Schedule(double delaySeconds, std::function<void()> call, std::string what) {
    if (!call) return 0;
    if (!(delaySeconds > 0)) delaySeconds = 0;  // also catches NaN
    const CallbackId id = ++_lastId;
    const double due = _now + delaySeconds;
    _calls.emplace(Key{due, id}, Call{std::move(call), std::move(what)});
    _dueById.emplace(id, due);
    return id;
}

bool SdkCallbackQueue::Cancel(CallbackId id) {
    auto it = _dueById.find(id);
    if (it == _dueById.end()) return false;
    _calls.erase(Key{it->second, id});
    _dueById.erase(it);
    return true;
}

int SdkCallbackQueue::Pump(double realTimeNow) {
    // An infinite time would stick in _now until Reset, since no later time could exceed it.
    if (std::isfinite(realTimeNow) && realTimeNow > _now) _now = realTimeNow;
    const CallbackId lastBeforePump = _lastId;
    int ran = 0;
    // Anything scheduled during this loop is due no earlier than _now and was scheduled after every
    // call still due, so it sorts after them: the first such entry ends the loop.
    while (!_calls.empty()) {
        auto it = _calls.begin();
        if (it->first.first > _now || it->first.second > lastBeforePump) break;
        // The call leaves both maps before it runs, so the callback may schedule, cancel or reset
        // without breaking an iterator in use.
        Call call = std::move(it->second);
        _dueById.erase(it->first.second);
        _calls.erase(it);
        ++ran;
        try {
            call.call();
        } catch (const std::exception& e) {
            Log::Error("SdkCallbackQueue: callback " + (call.what.empty() ? std::string("?") : call.what) +
                       " threw: " + e.what());
        } catch (...) {
            Log::Error("SdkCallbackQueue: callback " + (call.what.empty() ? std::string("?") : call.what) +
                       " threw a non-standard exception");
        }
    }
    return ran;
}

double SdkCallbackQueue::NextDueTime() const {
    return _calls.empty() ? -1.0 : _calls.begin()->first.first;
}

void SdkCallbackQueue::Reset() {
    // _lastId is kept, so an id from before the reset cannot cancel a call scheduled after it.
    _calls.clear();
    _dueById.clear();
    _now = 0;
}

}  // namespace engine::sdk
