/*
 * Takes a pipeline one way, from filling to initialised to destroyed, with two flags guarding each
 * call. Injection and the Init and Destroy hooks walk _systems, while a frame walks _steps, where
 * Run hooks and one-frame removals share one order.
 */
#include "engine/ecs/Systems.h"

#include "engine/ecs/detail/Report.h"

namespace engine::ecs {

Systems::~Systems() {
    Destroy();
}

bool Systems::CheckNotInitialised(const char* operation) const {
    if (!_initialised && !_destroyed) return true;
    detail::ReportMisuse(std::string("Systems::") + operation +
                         " rejected: the pipeline has already been initialised");
    return false;
}

void Systems::Init() {
    if (!CheckNotInitialised("Init")) return;
    for (Entry& entry : _systems) {
        FieldInjector injector(*_world, _injected, entry.name);
        entry.inject(entry.system.get(), injector);
    }
    // Set before the hooks run, so an Init hook that calls Add is rejected and _systems cannot
    // grow under the loop below.
    _initialised = true;
    for (Entry& entry : _systems) {
        if (entry.init) entry.init->Init();
    }
}

void Systems::Run() {
    if (!_initialised || _destroyed) {
        detail::ReportMisuse(_destroyed ? "Systems::Run rejected: the pipeline has been destroyed"
                                        : "Systems::Run rejected: call Init first");
        return;
    }
    for (const Step& step : _steps) {
        if (step.run) {
            step.run->Run();
        } else {
            step.removeAll(*_world);
        }
    }
}

void Systems::Destroy() {
    if (!_initialised || _destroyed) return;
    // Set first, so a hook that calls Destroy again returns at once.
    _destroyed = true;
    for (Entry& entry : _systems) {
        if (entry.destroy) entry.destroy->Destroy();
    }
}

}  // namespace engine::ecs
