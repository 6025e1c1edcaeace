/*
 * Keeps registered modules in two parallel vectors, one owning them, one listing raw pointers in
 * registration order. Index i is the same module in both, so they must change together.
 */
#include "engine/scene/EngineModule.h"

#include <algorithm>

namespace engine {

namespace {
struct ModuleState {
    std::vector<std::unique_ptr<EngineModule>> owned;
    std::vector<EngineModule*> all;
};
// Never freed: objects destroyed during static teardown still report to modules.
ModuleState& State() {
    static auto* s = new ModuleState();
    return *s;
}
}  // namespace

EngineModule& EngineModules::Register(std::unique_ptr<EngineModule> module) {
    auto& s = State();
    EngineModule* raw = module.get();
    for (size_t i = 0; i < s.owned.size(); ++i)
        if (s.owned[i]->Name() == raw->Name()) {
            // The newcomer inherits the slot: with A, B, C registered, a new B stays second. The
            // old module is destroyed here.
            s.owned[i] = std::move(module);
            s.all[i] = raw;
            return *raw;
        }
    s.owned.push_back(std::move(module));
    s.all.push_back(raw);
    return *raw;
}

void EngineModules::Unregister(std::string_view name) {
    auto& s = State();
    for (size_t i = 0; i < s.owned.size(); ++i)
        if (s.owned[i]->Name() == name) {
            // The raw pointer goes first, so All() no longer lists the module while its destructor
            // runs.
            s.all.erase(s.all.begin() + static_cast<std::ptrdiff_t>(i));
            s.owned.erase(s.owned.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

EngineModule* EngineModules::Find(std::string_view name) {
    for (EngineModule* m : State().all)
        if (m->Name() == name) return m;
    return nullptr;
}

const std::vector<EngineModule*>& EngineModules::All() {
    // This is the live list: registering while looping over it can invalidate iterators.
    return State().all;
}

void EngineModules::Clear() {
    auto& s = State();
    s.all.clear();
    s.owned.clear();
}

}  // namespace engine
