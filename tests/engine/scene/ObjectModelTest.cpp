// Transforms, hierarchy, component lookup and weak references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/TestHarness.h"
#include "tests/engine/scene/TestComponents.h"

using namespace engine;

namespace {

// Checks transform arithmetic, hierarchy changes, component lookup and weak references against
// values worked out by hand or recomputed from the parent chain. Each test builds its objects
// under a fresh TestHarness and reads the results at once, without stepping a frame. Vectors are
// compared here one component at a time within eps, because rotations and inverses leave small
// rounding errors that an exact comparison would reject.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(Transform, WorldValuesFollowTheParentChain) {
    TestHarness h;
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    a->transform().SetLocalPosition({10, 0, 0});
    a->transform().SetLocalRotation(math::Euler({0, 90, 0}));  // +Z turns to +X
    a->transform().SetLocalScale({2, 2, 2});
    b->transform().SetParent(&a->transform(), false);
    b->transform().SetLocalPosition({0, 0, 1});

    // The child's local point is scaled, then rotated, then shifted: (0, 0, 1) doubles to (0, 0,
    // 2), turns to (2, 0, 0) and moves by 10 to (12, 0, 0).
    ExpectNear(b->transform().position(), {12, 0, 0});
    ExpectNear(b->transform().forward(), {1, 0, 0});
    ExpectNear(b->transform().lossyScale(), {2, 2, 2});
    ExpectNear(a->transform().InverseTransformPoint(b->transform().position()), {0, 0, 1});
    // Directions take the rotation alone: in spite of the scale of 2 and the offset of 10 the
    // result keeps length 1.
    ExpectNear(a->transform().TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(a->transform().InverseTransformDirection({1, 0, 0}), {0, 0, 1});

    // Moving the parent moves the cached child.
    a->transform().SetPosition({0, 5, 0});
    ExpectNear(b->transform().position(), {2, 5, 0});

    // Setting a world value on the child goes through the parent's inverse.
    b->transform().SetPosition({0, 5, 4});
    // Less the parent's position the target is (0, 0, 4); the inverse turn makes that (-4, 0, 0),
    // and dividing by the scale of 2 gives (-2, 0, 0).
    ExpectNear(b->transform().localPosition(), {-2, 0, 0});
}

// Moves skip subtrees already stale, so the cache must stay right through any mix of moves,
// reads at any depth and re-parenting: every world position matches the chain of local values.
TEST(Transform, CachedWorldValuesSurviveMovesReadsAndReparenting) {
    TestHarness h;
    constexpr int kNodes = 8;
    std::vector<Transform*> nodes;
    for (int i = 0; i < kNodes; ++i) {
        nodes.push_back(&GameObject::Create(std::string(1, char('a' + i)))->transform());
        // Node i hangs under node (i - 1) / 2: 1 and 2 under 0, 3 and 4 under 1, and 7 under 3,
        // three levels below the root.
        if (i > 0) nodes.back()->SetParent(nodes[size_t(i - 1) / 2], false);  // a small binary tree
    }
    // Recomputes the world position from local values alone, so it cannot share a mistake with the
    // cache. Each ancestor in turn applies its scale, rotation and position; for a root the loop
    // does not run and the local position is the answer.
    auto expected = [](const Transform& t) {
        Vector3 p = t.localPosition();
        for (const Transform* up = t.parent(); up != nullptr; up = up->parent())
            p = up->localPosition() + up->localRotation() * (up->localScale() * p);
        return p;
    };
    // A fixed seed makes each run take the same steps, so a failure can be repeated. The unsigned
    // product wraps by definition, and the shift drops the low bits, which repeat soonest in such
    // a generator.
    uint32_t seed = 7;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 500; ++round) {
        Transform& t = *nodes[next(kNodes)];
        switch (next(4)) {
            case 0:
                // Braces evaluate the next() calls from left to right. As separate function
                // arguments their order would be up to the compiler, and the sequence could differ
                // between builds.
                t.SetLocalPosition({float(next(9)) - 4, float(next(5)), float(next(7)) - 3});
                break;
            case 1:
                t.SetLocalRotation(math::Euler({float(next(360)), float(next(360)), 0}));
                break;
            case 2: {
                Transform* parent = nodes[next(kNodes)];
                // A parent below t would close a loop, so that pick is skipped and the round
                // changes nothing. Both ways of re-parenting are tried, keeping world or local
                // values.
                if (!parent->IsChildOf(t)) t.SetParent(parent, next(2) == 0);
                break;
            }
            default:  // a read brings this transform and its ancestors up to date
                ExpectNear(t.position(), expected(t));
                break;
        }
        // Reading every node refreshes every cache, so it happens only in rounds 49, 99 and so on
        // up to 499. The rounds between leave some subtrees stale for the next moves to meet.
        if (round % 50 == 49)
            for (const Transform* n : nodes) ExpectNear(n->position(), expected(*n));
    }
}

TEST(Transform, SetParentKeepsWorldOrLocalValues) {
    struct Case {
        bool worldPositionStays;
        Vector3 expectedWorld;
        Vector3 expectedLocalScale;  // the parent is scaled by 2
    };
    // With the world position kept, the child stays at (1, 2, 3) and its local scale halves to
    // cancel the parent's 2. Otherwise its local values stay, and the same numbers now mean (5, 0,
    // 0) + 2 * (1, 2, 3) = (7, 4, 6).
    for (const Case& c : {Case{true, {1, 2, 3}, {0.5f, 0.5f, 0.5f}}, Case{false, {7, 4, 6}, {1, 1, 1}}}) {
        TestHarness h;
        GameObject* parent = GameObject::Create("P");
        parent->transform().SetPosition({5, 0, 0});
        parent->transform().SetLocalScale({2, 2, 2});
        GameObject* child = GameObject::Create("C");
        child->transform().SetPosition({1, 2, 3});
        child->transform().SetParent(&parent->transform(), c.worldPositionStays);
        ExpectNear(child->transform().position(), c.expectedWorld);
        ExpectNear(child->transform().localScale(), c.expectedLocalScale);
        EXPECT_EQ(parent->transform().childCount(), 1);
        EXPECT_EQ(SceneManager::ActiveScene().rootCount(), 1) << "the child is no longer a root";
    }
}

TEST(Transform, RefusesCyclesAndFindsPaths) {
    TestHarness h;
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* c = GameObject::Create("C");
    b->transform().SetParent(&a->transform());
    c->transform().SetParent(&b->transform());
    // A is already above C through B. The call must leave A a root and log an error, since a loop
    // would make any walk up the parents endless.
    a->transform().SetParent(&c->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_TRUE(h.log().Contains("descendants", LogLevel::Error));

    EXPECT_EQ(a->transform().Find("B/C"), &c->transform());
    EXPECT_EQ(a->transform().Find("C"), nullptr) << "Find looks at direct children per path segment";
    EXPECT_EQ(GameObject::Find("A/B/C"), c);
    EXPECT_EQ(GameObject::Find("C"), c);
    c->SetActive(false);
    EXPECT_EQ(GameObject::Find("C"), nullptr) << "inactive objects are not found";
}

TEST(Transform, LookAtAndEulerRoundTrip) {
    TestHarness h;
    GameObject* go = GameObject::Create("Eye");
    go->transform().SetPosition({1, 0, 1});
    go->transform().LookAt(Vector3(1, 0, 5));
    ExpectNear(go->transform().forward(), {0, 0, 1});
    go->transform().LookAt(Vector3(-3, 0, 1));
    ExpectNear(go->transform().forward(), {-1, 0, 0});

    // Angles come back in the range these inputs use: 270 and 300, not -90 and -60. The tolerance
    // is wider because the values are degrees that have been through a rotation and back.
    for (const Vector3& e : {Vector3(10, 20, 30), Vector3(0, 270, 0), Vector3(300, 45, 5)}) {
        go->transform().SetEulerAngles(e);
        ExpectNear(go->transform().eulerAngles(), e, 1e-2f);
    }
}

TEST(GameObject, FindsComponentsByBaseClassAndAlongTheHierarchy) {
    TestHarness h;
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child");
    GameObject* grandchild = GameObject::Create("Grandchild");
    child->transform().SetParent(&root->transform());
    grandchild->transform().SetParent(&child->transform());
    auto* deep = grandchild->AddComponent<gstest::Recorder>();
    auto* mid = child->AddComponent<gstest::Marker>();

    EXPECT_EQ(root->GetComponentInChildren<gstest::Recorder>(), deep);
    EXPECT_EQ(root->GetComponentInChildren<Behaviour>(), mid)
        << "depth-first: the child comes before the grandchild";
    EXPECT_EQ(grandchild->GetComponentInParent<gstest::Marker>(), mid);
    // Only the marker and the recorder count; the transforms of the three objects are not
    // Behaviours.
    EXPECT_EQ(root->GetComponentsInChildren<Behaviour>().size(), 2u);
    EXPECT_EQ(grandchild->GetComponent<Transform>(), &grandchild->transform());

    // The grandchild's own flag is untouched, yet an inactive parent hides it from lookups unless
    // they are told to include inactive objects.
    child->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<gstest::Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<gstest::Recorder>(true), deep);
    EXPECT_EQ(FindObjectOfType<gstest::Recorder>(), nullptr);
    EXPECT_EQ(FindObjectOfType<gstest::Recorder>(true), deep);

    EXPECT_EQ(root->AddComponent("Marker")->gameObject().name(), "Root");
    EXPECT_EQ(root->AddComponent("NoSuchType"), nullptr);
    EXPECT_TRUE(h.log().Contains("unknown component type", LogLevel::Error));
}

TEST(Ref, ReportsDestructionAndNeverRevivesOnSlotReuse) {
    TestHarness h;
    GameObject* go = GameObject::Create("Target");
    auto* rec = go->AddComponent<gstest::Marker>();
    Ref<GameObject> toObject(go);
    Ref<gstest::Marker> toComponent(rec);
    Ref<Component> widened = toComponent;
    Ref<GameObject> never;

    EXPECT_TRUE(toObject);
    EXPECT_EQ(widened.get(), rec);
    EXPECT_EQ(RefCast<gstest::Marker>(widened).get(), rec);
    // An unset reference is empty but not destroyed, so isDestroyed() can tell "never assigned"
    // from "target gone".
    EXPECT_FALSE(never.isDestroyed());

    // Takes effect within the call, so the references can be checked on the next line without a
    // step. The component's references must go empty along with the object's.
    DestroyImmediate(go);
    EXPECT_FALSE(toObject);
    EXPECT_FALSE(toComponent);
    EXPECT_FALSE(widened);
    EXPECT_TRUE(toObject.isDestroyed());

    // New objects reuse the freed slots with a new generation.
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<gstest::Marker>();
    EXPECT_EQ(toObject.get(), nullptr);
    EXPECT_EQ(toComponent.get(), nullptr);
}
