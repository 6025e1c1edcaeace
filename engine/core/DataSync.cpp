/*
 * Holds one replaceable callback in a function-local static, built on first use, so setting it
 * during static initialization works.
 */
#include "engine/core/DataSync.h"

#include <utility>

namespace engine::DataSync {
namespace {
std::function<void()>& Flusher() {
    static std::function<void()> flusher;
    return flusher;
}
}  // namespace

void Flush() {
    if (Flusher()) Flusher()();
}

void SetFlusher(std::function<void()> flusher) {
    Flusher() = std::move(flusher);
}

}  // namespace engine::DataSync
