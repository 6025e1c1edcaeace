// Hook order: creation, first frame, destruction, activation changes.
#include <gtest/gtest.h>

#include "engine/app/TestHarness.h"
#include "tests/engine/scene/TestComponents.h"

using namespace engine;
using gstest::CountOf;
using gstest::IndexOf;
using gstest::Journal;

namespace {

// Overrides Update only, so its entry in the update list has no other hook.
struct UpdateCounter : Behaviour {
    int updates = 0;
    void Update() override { ++updates; }
};

struct LifecycleTest : ::testing::Test {
    // The journal outlives a single test, so entries left by an earlier one would spoil the
    // counts. The harness member is already constructed when SetUp runs, so anything logged during
    // its construction is cleared too.
    void SetUp() override { Journal().clear(); }
    TestHarness h{0.05};  // 50 ms frames: two or three fixed steps each
};

}  // namespace

TEST_F(LifecycleTest, SceneLoadRunsEveryCreationHookBeforeAnyStart) {
    ASSERT_TRUE(h.LoadScene("tests/Hooks"));
    // Creation hooks ran during the load, in tree order, each Awake followed by its OnEnable.
    const std::vector<std::string> created{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable",
                                           "C.Awake", "C.OnEnable", "C2.Awake"};
    // Comparing the whole vector pins down order and absence together: an extra hook, such as a
    // Start during the load, fails here even though no line names it.
    EXPECT_EQ(Journal(), created) << "the disabled C2 is awoken but not enabled; inactive D not at all";

    h.Step(1);
    // C2.Awake is the last creation entry, so a Start found after it comes after all the creation
    // hooks.
    const int lastCreation = IndexOf("C2.Awake");
    for (const char* s : {"A.Start", "B.Start", "C.Start"}) {
        EXPECT_GT(IndexOf(s), lastCreation) << s;
        EXPECT_EQ(CountOf(s), 1) << s;
    }
    EXPECT_LT(IndexOf("A.Start"), IndexOf("A.FixedUpdate")) << "Start comes before the first fixed step";
    EXPECT_LT(IndexOf("C.Start"), IndexOf("A.Update")) << "every Start of the frame before any Update";
    EXPECT_LT(IndexOf("A.Update"), IndexOf("A.LateUpdate"));
    EXPECT_EQ(CountOf("C2.Start"), 0);
    EXPECT_EQ(CountOf("D.Awake"), 0);

    // A second frame separates one-time hooks from repeated ones: Start stays at 1 while Update
    // goes from 1 to 2.
    h.Step(1);
    EXPECT_EQ(CountOf("A.Start"), 1);
    EXPECT_EQ(CountOf("A.Update"), 2);
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameAndTakesTheChildren) {
    ASSERT_TRUE(h.LoadScene("tests/Hooks"));
    GameObject* b = GameObject::Find("B");
    Ref<GameObject> bRef(b), cRef(GameObject::Find("C"));
    GameObject* a = GameObject::Find("A");
    auto* killer = a->AddComponent<gstest::Scripted>();
    killer->label = "Killer";
    bool seenInLateUpdate = false;
    killer->onUpdate = [&](gstest::Scripted&) { Destroy(bRef.get()); };
    killer->onLateUpdate = [&](gstest::Scripted&) { seenInLateUpdate = static_cast<bool>(bRef); };
    h.Step(1);

    EXPECT_TRUE(seenInLateUpdate) << "the object lives until the end of the frame";
    EXPECT_FALSE(bRef);
    EXPECT_FALSE(cRef) << "children go with their parent";
    EXPECT_EQ(CountOf("B.Update"), 1) << "B was not yet destroyed during its own Update";
    for (const char* who : {"B", "C"}) {
        const std::string name(who);
        EXPECT_EQ(CountOf(name + ".OnDisable"), 1) << who;
        EXPECT_EQ(CountOf(name + ".OnDestroy"), 1) << who;
        EXPECT_LT(IndexOf(name + ".OnDisable"), IndexOf(name + ".OnDestroy")) << who;
    }
    EXPECT_EQ(CountOf("C2.OnDisable"), 0) << "a disabled behaviour is not disabled again";
    EXPECT_EQ(CountOf("C2.OnDestroy"), 1);
    EXPECT_EQ(CountOf("D.OnDestroy"), 0) << "never awoken, so never destroyed with hooks";

    h.Step(1);
    EXPECT_EQ(CountOf("B.Update"), 1);
}

TEST_F(LifecycleTest, ActivationChangesRunEnableAndDisableHooks) {
    ASSERT_TRUE(h.LoadScene("tests/Hooks"));
    h.Step(1);
    GameObject* b = GameObject::Find("B");
    b->SetActive(false);
    EXPECT_EQ(CountOf("B.OnDisable"), 1);
    EXPECT_EQ(CountOf("C.OnDisable"), 1) << "the child became inactive in the hierarchy";
    h.Step(1);
    EXPECT_EQ(CountOf("B.Update"), 1) << "inactive objects do not update";

    b->SetActive(true);
    EXPECT_EQ(CountOf("B.OnEnable"), 2);
    EXPECT_EQ(CountOf("C.OnEnable"), 2);
    EXPECT_EQ(CountOf("B.Awake"), 1);

    // An object inactive since load gets Awake at its first activation, then Start in the next frame.
    GameObject* d = nullptr;
    for (GameObject* root : SceneManager::ActiveScene().rootObjects())
        if (root->name() == "D") d = root;
    ASSERT_NE(d, nullptr);
    d->SetActive(true);
    EXPECT_EQ(CountOf("D.Awake"), 1);
    EXPECT_EQ(CountOf("D.OnEnable"), 1);
    h.Step(1);
    EXPECT_EQ(CountOf("D.Start"), 1);

    // Enabling a disabled behaviour on an active object.
    auto recorders = GameObject::Find("C")->GetComponents<gstest::Recorder>();
    ASSERT_EQ(recorders.size(), 2u);
    recorders[1]->SetEnabled(true);
    EXPECT_EQ(CountOf("C2.OnEnable"), 1);
    recorders[1]->SetEnabled(false);
    EXPECT_EQ(CountOf("C2.OnDisable"), 1);
}

TEST_F(LifecycleTest, PooledInstanceUnderInactivePersistentHolderIsReenabledWhenDetached) {
    GameObject* holder = GameObject::Create("PoolHolder");
    DontDestroyOnLoad(*holder);
    holder->SetActive(false);
    EXPECT_TRUE(holder->isPersistent());

    GameObject* item = GameObject::Create("Stone");
    item->AddComponent<gstest::Recorder>();
    h.Step(1);
    item->transform().SetParent(&holder->transform());
    EXPECT_FALSE(item->activeInHierarchy());
    EXPECT_TRUE(item->activeSelf());
    EXPECT_EQ(CountOf("Stone.OnDisable"), 1);
    EXPECT_TRUE(item->isPersistent()) << "it joined its parent's scene";

    item->transform().SetParent(nullptr);
    EXPECT_TRUE(item->activeInHierarchy());
    EXPECT_EQ(CountOf("Stone.OnEnable"), 2) << "detaching from the inactive holder re-enables it";
    EXPECT_EQ(CountOf("Stone.Awake"), 1);
}

TEST_F(LifecycleTest, BehavioursCreatedDuringUpdateStartNextFrame) {
    GameObject* spawner = GameObject::Create("Spawner");
    auto* s = spawner->AddComponent<gstest::Scripted>();
    int spawned = 0;
    s->onUpdate = [&](gstest::Scripted&) {
        if (spawned++ > 0) return;
        GameObject* child = GameObject::Create("Spawned");
        child->AddComponent<gstest::Recorder>();
        EXPECT_EQ(CountOf("Spawned.Awake"), 1) << "Awake runs inside AddComponent";
        EXPECT_EQ(CountOf("Spawned.OnEnable"), 1);
    };
    h.Step(1);
    EXPECT_EQ(CountOf("Spawned.Start"), 0);
    EXPECT_EQ(CountOf("Spawned.Update"), 0);
    h.Step(1);
    EXPECT_EQ(CountOf("Spawned.Start"), 1);
    EXPECT_LT(IndexOf("Spawned.Start"), IndexOf("Spawned.Update"));
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
    GameObject* go = GameObject::Create("Solo");
    auto* rec = go->AddComponent<gstest::Recorder>();
    Ref<gstest::Recorder> ref(rec);
    Destroy(rec);
    Destroy(&go->transform());
    EXPECT_TRUE(h.log().Contains("Transform cannot be destroyed", LogLevel::Error));
    h.Step(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->componentCount(), 1);
    EXPECT_EQ(CountOf("Solo.OnDestroy"), 1);
}

TEST_F(LifecycleTest, FixedStepsFollowTheAccumulatedTime) {
    GameObject* go = GameObject::Create("Physics");
    go->AddComponent<gstest::Recorder>();
    h.Step(10);  // 10 x 50 ms = 25 steps of 20 ms
    EXPECT_EQ(CountOf("Physics.FixedUpdate"), 25);
}

TEST_F(LifecycleTest, DestroysAcrossFramesLeaveTheUpdateListConsistent) {
    // Each end of frame compacts the update list; later destroys must still find their entries.
    std::vector<Ref<GameObject>> objects;
    for (const char* name : {"P", "Q", "R", "S"}) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<gstest::Recorder>();
        objects.emplace_back(go);
    }
    h.Step(1);
    Destroy(objects[0].get());
    h.Step(1);
    Destroy(objects[2].get());
    h.Step(1);
    DestroyImmediate(objects[3].get());
    h.Step(2);
    // Destroy between frames takes effect at the end of the next frame, so that frame still updates.
    EXPECT_EQ(CountOf("P.Update"), 2);
    EXPECT_EQ(CountOf("R.Update"), 3);
    EXPECT_EQ(CountOf("S.Update"), 3);
    EXPECT_EQ(CountOf("Q.Update"), 5);
    EXPECT_EQ(SceneRuntime::BehaviourCount(), 1);
}

// Behaviours waiting for their Start across idle frames start once anything makes them ready:
// enabled by another's Start (earlier in the list, in the same frame), or their object activated
// again after frames spent inactive.
TEST_F(LifecycleTest, WaitingBehavioursStartWhenTheyBecomeReady) {
    GameObject* early = GameObject::Create("Early");
    auto* waiting = early->AddComponent<gstest::Recorder>();
    waiting->SetEnabled(false);
    GameObject* sleeper = GameObject::Create("Sleeper");
    sleeper->AddComponent<gstest::Recorder>();
    sleeper->SetActive(false);  // awoken, not started
    h.Step(3);
    EXPECT_EQ(CountOf("Early.Start") + CountOf("Sleeper.Start"), 0);

    GameObject* later = GameObject::Create("Later");
    later->AddComponent<gstest::Scripted>()->onStart = [&](gstest::Scripted&) { waiting->SetEnabled(true); };
    h.Step(1);
    EXPECT_EQ(CountOf("Later.Start"), 1);
    EXPECT_EQ(CountOf("Early.Start"), 1) << "enabled during a pass that had passed it";
    EXPECT_LT(IndexOf("Early.Start"), IndexOf("Early.Update"));

    h.Step(2);
    sleeper->SetActive(true);
    h.Step(1);
    EXPECT_EQ(CountOf("Sleeper.Start"), 1);
}

// isActiveAndEnabled is a kept flag, and the frame loops run from a kept per-entry flag: after any
// mix of activation, enabling and re-parenting both must agree with the definition (enabled,
// awake, the object and every ancestor active), and exactly those behaviours (once started) update.
TEST_F(LifecycleTest, ActivityFollowsEnablingActivationAndReparenting) {
    constexpr int kObjects = 19;  // more than two groups of eight in the update list
    std::vector<GameObject*> objects;
    std::vector<gstest::Recorder*> recorders;
    for (int i = 0; i < kObjects; ++i) {
        GameObject* go = GameObject::Create(std::string(1, char('A' + i)) + "o");
        // Object 5 is inactive from its creation on (never awake until activated).
        if (i == 5) go->SetActive(false);
        recorders.push_back(go->AddComponent<gstest::Recorder>());
        objects.push_back(go);
    }
    // After every recorder, so that whole groups of the update list hold nothing else.
    std::vector<UpdateCounter*> counters;
    for (GameObject* go : objects) counters.push_back(go->AddComponent<UpdateCounter>());
    // A chain 0 <- 1 <- 2 and a pair 3 <- 4.
    objects[1]->transform().SetParent(&objects[0]->transform());
    objects[2]->transform().SetParent(&objects[1]->transform());
    objects[4]->transform().SetParent(&objects[3]->transform());
    auto expected = [&](int i) {
        bool active = true;
        for (const Transform* t = &objects[size_t(i)]->transform(); t != nullptr; t = t->parent())
            active = active && t->gameObject().activeSelf();
        return active && recorders[size_t(i)]->enabled() &&
               CountOf(objects[size_t(i)]->name() + ".Awake") == 1;
    };
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 400; ++round) {
        const int i = int(next(kObjects));
        switch (next(4)) {
            case 0:
                objects[size_t(i)]->SetActive(!objects[size_t(i)]->activeSelf());
                break;
            case 1:
                recorders[size_t(i)]->SetEnabled(!recorders[size_t(i)]->enabled());
                break;
            case 2: {
                const int p = int(next(kObjects + 1));
                Transform* parent = p == kObjects ? nullptr : &objects[size_t(p)]->transform();
                if (parent == nullptr || !parent->IsChildOf(objects[size_t(i)]->transform()))
                    objects[size_t(i)]->transform().SetParent(parent);
                break;
            }
            default: {
                std::vector<int> updates, counted;
                for (int k = 0; k < kObjects; ++k) {
                    updates.push_back(CountOf(objects[size_t(k)]->name() + ".Update"));
                    counted.push_back(counters[size_t(k)]->updates);
                }
                h.Step(1);
                for (int k = 0; k < kObjects; ++k) {
                    const std::string name = objects[size_t(k)]->name();
                    EXPECT_EQ(CountOf(name + ".Update") > updates[size_t(k)], expected(k))
                        << name << " in round " << round;
                    EXPECT_EQ(counters[size_t(k)]->updates > counted[size_t(k)],
                              objects[size_t(k)]->activeInHierarchy())
                        << name << "'s counter in round " << round;
                }
                break;
            }
        }
        for (int k = 0; k < kObjects; ++k)
            EXPECT_EQ(recorders[size_t(k)]->isActiveAndEnabled(), expected(k))
                << objects[size_t(k)]->name() << " in round " << round;
    }
}
