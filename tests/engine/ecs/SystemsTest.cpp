// The pipeline: hook order, one-frame removal steps and field injection.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ecs/Ecs.h"

namespace ecs = engine::ecs;

namespace {

struct Hit {
    int amount = 0;
};
struct HitEvent {
    int amount = 0;
};

using Log = std::vector<std::string>;

// Writes its name and the hook to a shared log, so the order of calls across several systems can
// be compared as one list. The log is held by reference and must outlive the Systems object, whose
// destructor still triggers writes to it.
class Recorder : public ecs::IInitSystem, public ecs::IRunSystem, public ecs::IDestroySystem {
public:
    Recorder(Log& log, std::string name) : _log(log), _name(std::move(name)) {}
    void Init() override { _log.push_back(_name + ".init"); }
    void Run() override { _log.push_back(_name + ".run"); }
    void Destroy() override { _log.push_back(_name + ".destroy"); }

private:
    Log& _log;
    std::string _name;
};

// Has only the run hook, so it must not appear in the init and destroy parts of the log.
class RunOnly : public ecs::IRunSystem {
public:
    explicit RunOnly(Log& log) : _log(log) {}
    void Run() override { _log.push_back("runonly.run"); }

private:
    Log& _log;
};

TEST(Systems, HooksRunInTheOrderAdded) {
    Log log;
    {
        ecs::World world;
        ecs::Systems systems(world);
        systems.Add<Recorder>(log, "a").Add<RunOnly>(log).Add<Recorder>(log, "b");
        systems.Init();
        systems.Run();
        systems.Run();
    }  // ~Systems runs the destroy hooks
    // Destroy hooks run in the order of adding too, a before b, not in reverse.
    EXPECT_EQ(log, (Log{"a.init", "b.init", "a.run", "runonly.run", "b.run", "a.run", "runonly.run", "b.run",
                        "a.destroy", "b.destroy"}));
}

// Counts HitEvents it sees, then raises one when asked.
class HitSystem : public ecs::IRunSystem {
public:
    ecs::Filter<ecs::Inc<HitEvent>>* events = nullptr;
    ecs::World* world = nullptr;
    std::vector<int> seen;  // events visible at each run
    bool raise = false;

    // Offers the fields to a visitor that fills them by type during Init; Run relies on both
    // pointers being set.
    template <class V>
    void Fields(V& v) {
        v(events);
        v(world);
    }
    void Run() override {
        // Counted before raising, so a run never counts its own event.
        seen.push_back(events->Count());
        if (raise) {
            world->Get<HitEvent>(world->NewEntity()).amount = 1;
            // Raises once only; otherwise every later run would add an event and shift the counts.
            raise = false;
        }
    }
};

// pipeline: early, removal of HitEvent, late. An event raised by `late` survives its own run and
// the start of the next one, up to the removal step; one raised by `early` is gone the same run.
TEST(Systems, OneFrameComponentLivesUntilItsRemovalStepIsReachedAgain) {
    ecs::World world;
    ecs::Systems systems(world);
    auto earlyOwner = std::make_unique<HitSystem>();
    auto lateOwner = std::make_unique<HitSystem>();
    // The references are taken before the pointers are moved from; systems owns both objects
    // afterwards and keeps the references valid while it lives.
    HitSystem& early = *earlyOwner;
    HitSystem& late = *lateOwner;
    systems.Add(std::move(earlyOwner)).OneFrame<HitEvent>().Add(std::move(lateOwner));
    systems.Init();

    late.raise = true;
    systems.Run();  // late raises after the removal
    EXPECT_EQ(world.GetPool<HitEvent>().Count(), 1);
    systems.Run();  // early sees it, the step removes it (its entity with it)
    // In run 1 early counts 0, the step finds nothing, and late counts 0 and then raises. In run 2
    // early counts 1, the step removes the event, and late counts 0 again.
    EXPECT_EQ(early.seen, (std::vector<int>{0, 1}));
    EXPECT_EQ(late.seen, (std::vector<int>{0, 0}));
    // An entity that loses its last component is destroyed, so none is left although nothing
    // destroyed it explicitly.
    EXPECT_EQ(world.EntityCount(), 0);

    early.raise = true;
    systems.Run();  // raised before the step: removed in the same run
    EXPECT_EQ(late.seen.back(), 0);
    EXPECT_EQ(world.EntityCount(), 0);

    // The step only removes its own type; an entity with other components survives.
    const int e = world.NewEntity();
    // Hit remains after the step, so the entity does not become empty and stays alive.
    world.Get<Hit>(e);
    world.Get<HitEvent>(e);
    systems.Run();
    EXPECT_TRUE(world.IsEntityAlive(e));
    EXPECT_FALSE(world.Has<HitEvent>(e));
}

struct SceneData {
    int level = 0;
};
// Has two implementations, so a field of this type can have several candidates and the order of
// registration decides.
class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    virtual std::string Name() const = 0;
};
class LocalAnalytics : public IAnalytics {
public:
    explicit LocalAnalytics(std::string n) : name(std::move(n)) {}
    std::string Name() const override { return name; }
    std::string name;
};
class OtherAnalytics : public IAnalytics {
public:
    std::string Name() const override { return "other"; }
};

class InjectedSystem : public ecs::IInitSystem {
public:
    ecs::World* world = nullptr;
    ecs::Filter<ecs::Inc<Hit>, ecs::Exc<HitEvent>>* filter = nullptr;
    ecs::Pool<Hit>* hits = nullptr;
    SceneData* sceneData = nullptr;
    const SceneData* constSceneData = nullptr;
    IAnalytics* analytics = nullptr;
    LocalAnalytics* local = nullptr;
    int* notInjected = nullptr;
    // Stays -1 if Init is never called and becomes -2 if Init runs while sceneData is still null,
    // so the level 3 proves both the call and its order.
    int levelAtInit = -1;

    template <class V>
    void Fields(V& v) {
        v(world);
        v(filter);
        v(hits);
        v(sceneData);
        v(constSceneData);
        v(analytics);
        v(local);
        // The wrapper takes the field out of injection: it keeps its value, and Init does not fail
        // although no int was registered.
        v(ecs::NoInject(notInjected));
    }
    void Init() override { levelAtInit = sceneData ? sceneData->level : -2; }
};

TEST(SystemsInjection, FieldsReceiveWorldFiltersPoolsAndObjectsByType) {
    ecs::World world;
    ecs::Systems systems(world);
    auto owner = std::make_unique<InjectedSystem>();
    InjectedSystem& sys = *owner;
    int sentinel = 0;
    // A non-null value set beforehand shows that the field is left alone; a null one would look
    // the same as a field that was reset.
    sys.notInjected = &sentinel;

    SceneData scene{3};
    OtherAnalytics other;
    LocalAnalytics first("first");
    LocalAnalytics second("second");
    systems.Add(std::move(owner));
    // Registering after Add works because the fields are only filled in Init.
    systems.Inject(other).Inject(first).Inject(scene).Inject(second);  // second replaces first
    systems.Init();

    EXPECT_EQ(sys.world, &world);
    EXPECT_EQ(sys.filter, (&world.GetFilter<ecs::Filter<ecs::Inc<Hit>, ecs::Exc<HitEvent>>>()));
    EXPECT_EQ(sys.hits, &world.GetPool<Hit>());
    EXPECT_EQ(sys.sceneData, &scene);
    EXPECT_EQ(sys.constSceneData, &scene);
    EXPECT_EQ(sys.analytics, &other);  // first registered object assignable to the interface
    EXPECT_EQ(sys.local, &second);     // later same-type registration wins
    EXPECT_EQ(sys.notInjected, &sentinel);
    EXPECT_EQ(sys.levelAtInit, 3);  // Init runs after injection
}

TEST(SystemsInjection, ReplacementKeepsTheEarlierPlaceInTheOrder) {
    ecs::World world;
    ecs::Systems systems(world);
    auto owner = std::make_unique<InjectedSystem>();
    InjectedSystem& sys = *owner;
    SceneData scene;
    LocalAnalytics first("first");
    LocalAnalytics second("second");
    OtherAnalytics other;
    // Injecting second takes over the place of first, ahead of other, so the candidates for the
    // interface run second, other. Had it been appended instead, analytics would point to other.
    systems.Add(std::move(owner)).Inject(scene).Inject(first).Inject(other).Inject(second);
    systems.Init();
    EXPECT_EQ(sys.analytics, &second);
}

// Run is empty because the test is about Init, which must throw when a field finds no matching
// object.
class NeedsAnalytics : public ecs::IRunSystem {
public:
    IAnalytics* analytics = nullptr;
    template <class V>
    void Fields(V& v) {
        v(analytics);
    }
    void Run() override {}
};

TEST(SystemsInjection, MissingObjectFailsInitNamingSystemAndFieldType) {
    ecs::World world;
    ecs::Systems systems(world);
    SceneData scene;
    systems.Add<NeedsAnalytics>().Inject(scene);
    try {
        systems.Init();
        FAIL() << "Init should have thrown";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // Searches for parts of the text, so the wording around the two names can change freely.
        EXPECT_NE(message.find("NeedsAnalytics"), std::string::npos) << message;
        EXPECT_NE(message.find("IAnalytics*"), std::string::npos) << message;
    }
    EXPECT_FALSE(systems.IsInitialised());
    testing::internal::CaptureStderr();
    systems.Run();  // rejected, not run half-injected
    const std::string err = testing::internal::GetCapturedStderr();
    // The message is expected only when the debug checks are on; without them this part shows
    // merely that Run returns.
    if (ecs::kDebugChecks) {
        EXPECT_NE(err.find("call Init first"), std::string::npos) << err;
    }
}

}  // namespace
