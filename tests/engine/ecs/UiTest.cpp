// The UI event add-on: posting, injection of the emitter and end-of-pipeline removal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ecs/Ecs.h"

namespace ecs = engine::ecs;

namespace {

// Follows a UI event from UiEmitter::Post, which creates an entity holding the event, through a
// system that reads it with a filter, to its removal at the end of the same run. InjectUi connects
// the emitter to the world, makes it available to pointer fields and sets up the removal; the
// tests call it before Init. An emitter can also be connected by hand with Connect, and it has to
// notice when its world is gone.
class CanvasEmitter : public ecs::UiEmitter {};

// Reads this run's clicks and remembers which emitter it was given.
class ClickReader : public ecs::IRunSystem {
public:
    ecs::Filter<ecs::Inc<ecs::UiClickEvent>>* clicks = nullptr;
    // One InjectUi call must fill both this base-class field and the derived one below with the
    // same object.
    ecs::UiEmitter* emitter = nullptr;
    CanvasEmitter* canvasEmitter = nullptr;
    std::vector<std::string> names;

    template <class V>
    void Fields(V& v) {
        v(clicks);
        v(emitter);
        v(canvasEmitter);
    }
    void Run() override {
        // Entity(i) turns a position in the filter into an entity id, which is what Get1 expects;
        // the position itself is not an id.
        for (int i = 0; i < clicks->Count(); ++i) names.push_back(clicks->Get1(clicks->Entity(i)).widgetName);
    }
};

TEST(UiEvents, PostedEventsAreSeenByTheNextRunAndRemovedAtItsEnd) {
    ecs::World world;
    ecs::Systems systems(world);
    auto owner = std::make_unique<ClickReader>();
    ClickReader& reader = *owner;
    CanvasEmitter emitter;
    systems.Add(std::move(owner));
    ecs::InjectUi(systems, emitter);
    systems.Init();
    EXPECT_EQ(reader.emitter, &emitter);
    EXPECT_EQ(reader.canvasEmitter, &emitter);
    EXPECT_EQ(emitter.GetWorld(), &world);

    ASSERT_TRUE(emitter.Post(ecs::UiClickEvent{"lobby.start", {10, 20}}));
    ASSERT_TRUE(emitter.Post(ecs::UiClickEvent{"win.next", {}}));
    // No system reads slider events here, yet the entity must be gone after the run: removal does
    // not depend on a reader.
    ASSERT_TRUE(emitter.Post(ecs::UiSliderChangeEvent{"volume", 0.25f}));
    EXPECT_EQ(world.EntityCount(), 3);  // one entity per event
    systems.Run();
    EXPECT_EQ(reader.names, (std::vector<std::string>{"lobby.start", "win.next"}));
    EXPECT_EQ(world.EntityCount(), 0);
}

TEST(UiEvents, EveryEventTypeIsRemovedWithItsValues) {
    ecs::World world;
    ecs::Systems systems(world);
    ecs::UiEmitter emitter;
    ecs::InjectUi(systems, emitter);
    systems.Init();
    // The event type is passed as an explicit template argument, as the lambda has no parameter to
    // deduce it from. A failed ASSERT inside leaves just the lambda, not the test.
    ecs::UiEventTypes::ForEach([&]<class E>() {
        E event{};
        event.widgetName = "w";
        ASSERT_TRUE(emitter.Post(std::move(event)));
    });
    ASSERT_TRUE(emitter.Post(ecs::UiDragEvent{"handle", {1, 2}, {3, 4}}));
    ASSERT_TRUE(emitter.Post(ecs::UiTextInputEndEvent{"name", "Ana"}));
    auto& drags = world.GetFilter<ecs::Filter<ecs::Inc<ecs::UiDragEvent>>>();
    bool found = false;
    // The loop above posted a drag event named "w" too, so the right one is picked by name before
    // its values are compared.
    for (int e : drags) {
        const ecs::UiDragEvent& d = drags.Get1(e);
        if (d.widgetName == "handle") found = d.position.y == 2 && d.delta.x == 3;
    }
    EXPECT_TRUE(found);
    // One entity for each listed event type plus the two posted by hand: 14 + 2 = 16. Adding a
    // type to UiEventTypes changes this number.
    EXPECT_EQ(world.EntityCount(), 16);
    systems.Run();
    EXPECT_EQ(world.EntityCount(), 0);
}

TEST(UiEvents, EmitterWithoutALiveWorldPostsNothing) {
    ecs::UiEmitter emitter;
    EXPECT_FALSE(emitter.Post(ecs::UiClickEvent{"a", {}}));
    {
        // The block ends the world's life while the emitter lives on. Connect alone is enough for
        // Post; no pipeline is needed.
        ecs::World world;
        emitter.Connect(world);
        EXPECT_TRUE(emitter.Post(ecs::UiClickEvent{"a", {}}));
    }
    EXPECT_EQ(emitter.GetWorld(), nullptr);
    EXPECT_FALSE(emitter.Post(ecs::UiPointerDownEvent{"a", {}}));
}

}  // namespace
