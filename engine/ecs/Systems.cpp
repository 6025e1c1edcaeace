/*
 * Drives the pipeline through its one-way life. Init injects every system before the first Init
 * hook runs, Run walks the steps in the order they were added, and Destroy fires the Destroy
 * hooks; two flags decide which calls are accepted.
 */
#include "engine/ecs/Systems.h"

#include "engine/ecs/detail/Report.h"

namespace engine::ecs {

Systems::~Systems() {
    Destroy();
}

bool Systems::CheckNotInitialised(const char* operation) const {
    if (!initialised_ && !destroyed_) return true;
    detail::ReportMisuse(std::string("Systems::") + operation +
                         " rejected: the pipeline has already been initialised");
    return false;
}

void Systems::Init() {
    if (!CheckNotInitialised("Init")) return;
    for (Entry& entry : systems_) {
        FieldInjector injector(*world_, injected_, entry.name);
        entry.inject(entry.system.get(), injector);
    }
    // Set before the hooks run, so a hook that calls Add is rejected and can't grow systems_ under
    // this loop.
    initialised_ = true;
    for (Entry& entry : systems_) {
        if (entry.init) entry.init->Init();
    }
}

void Systems::Run() {
    if (!initialised_ || destroyed_) {
        detail::ReportMisuse(destroyed_ ? "Systems::Run rejected: the pipeline has been destroyed"
                                        : "Systems::Run rejected: call Init first");
        return;
    }
    for (const Step& step : steps_) {
        if (step.run) {
            step.run->Run();
        } else {
            step.removeAll(*world_);
        }
    }
}

void Systems::Destroy() {
    if (!initialised_ || destroyed_) return;
    // Set first, so a hook that calls Destroy again returns at once.
    destroyed_ = true;
    for (Entry& entry : systems_) {
        if (entry.destroy) entry.destroy->Destroy();
    }
}

}  // namespace engine::ecs
