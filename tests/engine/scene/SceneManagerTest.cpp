// Scene replacement after the frame, persistent objects, request logging.
#include <gtest/gtest.h>

#include "engine/app/TestHarness.h"
#include "engine/core/Time.h"
#include "tests/engine/scene/TestComponents.h"

using namespace engine;
using gstest::CountOf;
using gstest::IndexOf;
using gstest::Journal;

// Drives scene loading through the harness and reads the outcome from object lookups, the log and
// the hook journal. A request made through SceneManager only takes effect once the current frame
// has ended, while the harness's own LoadScene builds the scene at once. The journal outlives each
// test, so every test clears it before loading anything.
TEST(SceneManager, ReplacesTheSceneAfterTheFrameAndKeepsPersistentObjects) {
    Journal().clear();
    TestHarness h(0.25);
    ASSERT_TRUE(h.LoadScene("tests/Hooks"));
    GameObject* services = GameObject::Create("Services");
    services->AddComponent<gstest::Recorder>();
    GameObject* child = GameObject::Create("ServicesChild");
    child->transform().SetParent(&services->transform());
    DontDestroyOnLoad(*child);  // applies to the root
    EXPECT_TRUE(services->isPersistent());
    // Held weakly because A is destroyed with its scene while the test still asks about it.
    Ref<GameObject> a(GameObject::Find("A"));

    auto* requester = services->AddComponent<gstest::Scripted>();
    // A separate label keeps this component's later hooks out of the "Services" counts, which are
    // meant for the Recorder alone.
    requester->label = "Requester";
    bool aliveInLateUpdate = false;
    requester->onUpdate = [&](gstest::Scripted&) {
        if (Time::FrameCount() == 2) {
            EXPECT_TRUE(SceneManager::LoadScene("tests/Second"));
        }
    };
    requester->onLateUpdate = [&](gstest::Scripted&) {
        if (Time::FrameCount() == 2) aliveInLateUpdate = static_cast<bool>(a);
    };
    // Compared with a baseline, not a fixed number: a hook that ran before the label was set is
    // journaled under the object's name.
    const int awakeBefore = CountOf("Services.Awake");
    // Runs frames 0 to 2. The request comes in frame 2, at (2 + 1) * 0.25 = 0.75 s, and the swap
    // follows that frame's LateUpdate.
    h.Step(3);

    EXPECT_TRUE(aliveInLateUpdate) << "the old scene lives through the requesting frame";
    EXPECT_FALSE(a);
    EXPECT_EQ(SceneManager::ActiveScene().name(), "tests/Second");
    EXPECT_NE(GameObject::Find("Newcomer"), nullptr);
    EXPECT_NE(GameObject::Find("Services"), nullptr);
    EXPECT_NE(GameObject::Find("ServicesChild"), nullptr);
    EXPECT_EQ(CountOf("Services.Awake"), awakeBefore) << "persistent behaviours are not created again";
    EXPECT_EQ(CountOf("Services.OnDestroy"), 0);
    EXPECT_EQ(CountOf("A.OnDestroy"), 1);
    EXPECT_LT(IndexOf("A.OnDestroy"), IndexOf("Newcomer.Awake"))
        << "the old scene goes before the new one is built";
    EXPECT_TRUE(h.log().Contains("SceneManager.LoadScene(tests/Second) frame=2 time=0.750", LogLevel::Info));

    h.Step(1);
    EXPECT_EQ(CountOf("Newcomer.Start"), 1);
    // Three updates before the swap and one after it: the persistent object misses no frame.
    EXPECT_EQ(CountOf("Services.Update"), 4);
}

TEST(SceneManager, UnknownSceneIsAnErrorAndReplacesNothing) {
    Journal().clear();
    TestHarness h;
    ASSERT_TRUE(h.LoadScene("tests/Hooks"));
    // An unknown name fails in the call itself, not after the frame. The request is logged all the
    // same, followed by the error.
    EXPECT_FALSE(SceneManager::LoadScene("tests/NoSuchScene"));
    EXPECT_TRUE(
        h.log().Contains("SceneManager.LoadScene(tests/NoSuchScene) frame=0 time=0.000", LogLevel::Info));
    EXPECT_TRUE(h.log().Contains("no scene named \"tests/NoSuchScene\"", LogLevel::Error));
    h.Step(1);
    EXPECT_EQ(SceneManager::ActiveScene().name(), "tests/Hooks");
    EXPECT_NE(GameObject::Find("A"), nullptr);
    EXPECT_FALSE(h.LoadScene("tests/NoSuchScene"));
}

TEST(SceneManager, LastRequestOfAFrameWins) {
    Journal().clear();
    TestHarness h;
    ASSERT_TRUE(h.LoadScene("tests/Second"));
    EXPECT_TRUE(SceneManager::LoadScene("tests/Hooks"));
    EXPECT_TRUE(SceneManager::LoadScene("tests/Second"));
    h.Step(1);
    EXPECT_EQ(SceneManager::ActiveScene().name(), "tests/Second");
    // The overridden request is dropped without building its scene, so A never wakes.
    EXPECT_EQ(CountOf("A.Awake"), 0);
    // One Awake from the harness load and one from the request: asking for the scene already
    // active still rebuilds it.
    EXPECT_EQ(CountOf("Newcomer.Awake"), 2) << "the scene was built a second time";
}
