#pragma once

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/ecs/FieldInjector.h"
#include "engine/ecs/InjectedObject.h"
#include "engine/ecs/SystemHooks.h"
#include "engine/ecs/World.h"
#include "engine/ecs/detail/TypeName.h"

namespace engine::ecs {

// A system's injectable fields are those it lists in `template <class V> void Fields(V& v)`.
template <class S>
concept HasFields = requires(S& s, FieldInjector& v) {
    s.Fields(v);
};

// The ordered pipeline of one world: systems and one-frame removal steps, run in the order added.
//     Systems systems(world);
//     systems.Add<MoveSystem>()
//            .Add<DamageSystem>().OneFrame<DamageEvent>()   // removed right after DamageSystem
//            .Inject(sceneData)
//            .Init();                                       // inject fields, then Init hooks
//     systems.Run();                                         // once per frame
//     systems.Destroy();                                     // Destroy hooks (also by ~Systems)
// Init throws std::runtime_error when a listed field cannot be injected (message names the system
// and the field type); the pipeline then stays uninitialised and Run does nothing.
class Systems {
public:
    explicit Systems(World& world) : _world(&world) {}
    ~Systems();
    Systems(const Systems&) = delete;
    Systems& operator=(const Systems&) = delete;

    World& GetWorld() const { return *_world; }

    // Appends a system; the pipeline owns it. It derives from at least one of IInitSystem,
    // IRunSystem and IDestroySystem.
    template <class S>
    Systems& Add(std::unique_ptr<S> system);
    template <class S, class... Args>
    requires std::constructible_from<S, Args...> Systems& Add(Args&&... args) {
        return Add(std::make_unique<S>(std::forward<Args>(args)...));
    }

    // Appends a step that removes T from every entity at this point of the pipeline (an entity
    // left without components is destroyed). An event added after this step lives until the step
    // runs again in the next Run.
    template <class T>
    Systems& OneFrame() {
        if (!CheckNotInitialised("OneFrame")) return *this;
        _steps.push_back({nullptr, [](World& world) { world.RemoveAll<T>(); }});
        return *this;
    }

    // Registers an object (not owned) for injection under its run-time type; a later object of the
    // same run-time type replaces the earlier one and keeps its place in the order. Fields receive
    // it through its registered static type T and T's bases, so register the most derived type.
    template <class T>
    Systems& Inject(T& object);

    // Fills every system's fields, then runs the Init hooks in order.
    void Init();
    // One frame: every system's Run hook and every removal step, in order.
    void Run();
    // Runs the Destroy hooks in order (once; the systems themselves live until ~Systems).
    void Destroy();

    bool IsInitialised() const { return _initialised; }

private:
    struct Entry {
        std::unique_ptr<void, void (*)(void*)> system;
        IInitSystem* init;
        IDestroySystem* destroy;
        void (*inject)(void* system, FieldInjector& injector);
        std::string name;
    };
    struct Step {
        IRunSystem* run;            // a system's run hook, or
        void (*removeAll)(World&);  // a one-frame removal step
    };

    bool CheckNotInitialised(const char* operation) const;

    World* _world;
    std::vector<Entry> _systems;
    std::vector<Step> _steps;
    std::vector<InjectedObject> _injected;
    bool _initialised = false;
    bool _destroyed = false;
};

template <class S>
Systems& Systems::Add(std::unique_ptr<S> system) {
    static_assert(std::is_base_of_v<IInitSystem, S> || std::is_base_of_v<IRunSystem, S> ||
                      std::is_base_of_v<IDestroySystem, S>,
                  "a system implements at least one of IInitSystem, IRunSystem, IDestroySystem");
    if (!CheckNotInitialised("Add") || !system) return *this;
    S* raw = system.release();
    Entry entry{std::unique_ptr<void, void (*)(void*)>(raw, [](void* p) { delete static_cast<S*>(p); }),
                nullptr, nullptr,
                [](void* p, FieldInjector& injector) {
                    if constexpr (HasFields<S>) static_cast<S*>(p)->Fields(injector);
                },
                detail::TypeName<S>()};
    if constexpr (std::is_base_of_v<IInitSystem, S>) entry.init = raw;
    if constexpr (std::is_base_of_v<IDestroySystem, S>) entry.destroy = raw;
    _systems.push_back(std::move(entry));
    if constexpr (std::is_base_of_v<IRunSystem, S>) _steps.push_back({raw, nullptr});
    return *this;
}

template <class T>
Systems& Systems::Inject(T& object) {
    using Plain = std::remove_cv_t<T>;
    if (!CheckNotInitialised("Inject")) return *this;
    const std::type_index runtimeType = typeid(object);  // dynamic type for polymorphic objects
    InjectedObject entry{runtimeType, typeid(Plain), const_cast<Plain*>(&object),
                         [](void* p) { throw static_cast<Plain*>(p); }, detail::TypeName<Plain>()};
    for (InjectedObject& existing : _injected) {
        if (existing.runtimeType == runtimeType) {
            existing = std::move(entry);
            return *this;
        }
    }
    _injected.push_back(std::move(entry));
    return *this;
}

}  // namespace engine::ecs
