#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace engine::physics {
namespace {

// Step length in seconds; one second is 50 steps. Tolerances and step counts below depend on it.
constexpr float kDt = 0.02f;

// A 40 x 1 x 40 static slab whose top face is y = 0.
ShapeId AddGround(PhysicsWorld& w, int layer = 0) {
    BodyDesc d;
    d.position = {0, -0.5f, 0};
    // The layer is set on both the body and its shape, here and in AddBall, so the two agree.
    d.layer = layer;
    const BodyId ground = w.CreateBody(d);
    ShapeDesc s;
    s.size = {40, 1, 40};
    s.layer = layer;
    return w.AddShape(ground, s);
}

BodyId AddBall(PhysicsWorld& w, Vector3 at, float radius = 0.5f, int layer = 0,
               BodyType type = BodyType::Dynamic) {
    BodyDesc d;
    d.type = type;
    d.position = at;
    d.layer = layer;
    const BodyId b = w.CreateBody(d);
    ShapeDesc s;
    s.type = ShapeType::Sphere;
    s.radius = radius;
    s.layer = layer;
    w.AddShape(b, s);
    return b;
}

void Simulate(PhysicsWorld& w, float seconds, std::vector<ContactEvent>* log = nullptr) {
    for (long i = 0; i < std::lround(seconds / kDt); ++i) {
        w.Step(kDt);
        if (log) log->insert(log->end(), w.Events().begin(), w.Events().end());
    }
}

int CountOf(const std::vector<ContactEvent>& events, ContactEventType type) {
    int n = 0;
    for (const auto& e : events) n += e.type == type;
    return n;
}

TEST(PhysicsWorld, BodyFallsUnderGravityAndComesToRestOnTheGround) {
    PhysicsWorld w;
    AddGround(w);
    const BodyId ball = AddBall(w, {0, 5, 0});

    Simulate(w, 0.5f);
    // Free fall: y = 5 - g t^2 / 2 (the integrator is semi-implicit, hence the tolerance).
    EXPECT_NEAR(w.Position(ball).y, 5.0f - 0.5f * 9.81f * 0.25f, 0.06f);
    // After 25 steps the speed is 9.81 x 0.5 = 4.9 m/s downwards. The height is about 0.05 m below
    // the exact 3.77, which the tolerance of 0.06 above allows for.
    EXPECT_NEAR(w.Velocity(ball).y, -9.81f * 0.5f, 0.05f);

    Simulate(w, 3.0f);
    EXPECT_NEAR(w.Position(ball).y, 0.5f, 0.02f);
    EXPECT_LT(glm::length(w.Velocity(ball)), 0.05f);
}

TEST(PhysicsWorld, LayerMatrixDecidesWhetherBodiesMeet) {
    struct Case {
        const char* name;
        bool collide;
        float expectedY;  // after 2 s from y = 2
    };
    for (const Case& c :
         {Case{"colliding layers rest", true, 0.5f}, Case{"ignoring layers pass", false, -17.6f}}) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        LayerMatrix layers;
        layers.SetCollides(0, 8, c.collide);
        w.SetLayers(layers);
        AddGround(w, 0);
        const BodyId ball = AddBall(w, {0, 2, 0}, 0.5f, 8);
        Simulate(w, 2.0f);
        EXPECT_NEAR(w.Position(ball).y, c.expectedY, 0.3f);
        // Queries do not use the matrix: the ground is still found by a ray on its layer.
        EXPECT_TRUE(w.Raycast({0, 5, 0}, {0, -1, 0}, 10, 1u << 0, nullptr));
    }
}

TEST(PhysicsWorld, LinecastReturnsTheNearestHitOnTheMaskedLayers) {
    PhysicsWorld w;
    // Boxes 1 m wide centred at x = 2 (layer 1), 5 (layer 2), 8 (layer 1).
    const float xs[] = {2, 5, 8};
    const int layers[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        BodyDesc d;
        d.position = {xs[i], 0, 0};
        d.layer = layers[i];
        ShapeDesc s;
        s.layer = layers[i];
        // Numbered from 1, so a valid user value can be told from a null pointer.
        s.user = reinterpret_cast<void*>(intptr_t(i + 1));
        w.AddShape(w.CreateBody(d), s);
    }
    w.Step(kDt);

    struct Case {
        const char* name;
        Vector3 from, to;
        uint32_t mask;
        bool hit;
        float x;  // hit point x
        intptr_t user;
    };
    // With boxes 1 m wide, the faces lie half a metre from the centres: 1.5 is the near side of
    // the first box and 8.5 the far side of the last. A segment ending at 1.4 therefore stops 0.1
    // short.
    const Case cases[] = {
        {"all layers: first box", {0, 0, 0}, {10, 0, 0}, ~0u, true, 1.5f, 1},
        {"layer 2 only: middle box", {0, 0, 0}, {10, 0, 0}, 1u << 2, true, 4.5f, 2},
        {"reverse direction: last box", {10, 0, 0}, {0, 0, 0}, ~0u, true, 8.5f, 3},
        {"no layer in mask", {0, 0, 0}, {10, 0, 0}, 1u << 3, false, 0, 0},
        {"segment stops short", {0, 0, 0}, {1.4f, 0, 0}, ~0u, false, 0, 0},
        {"start inside a box skips it", {2, 0, 0}, {10, 0, 0}, ~0u, true, 4.5f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RayHit hit;
        ASSERT_EQ(w.Linecast(c.from, c.to, c.mask, &hit), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(hit.point.x, c.x, 1e-3f);
        EXPECT_NEAR(hit.distance, std::abs(c.x - c.from.x), 1e-3f);
        // The sign of the normal depends on the direction of the line, so just its size along x is
        // compared.
        EXPECT_NEAR(std::abs(hit.normal.x), 1.0f, 1e-3f);
        EXPECT_EQ(reinterpret_cast<intptr_t>(hit.user), c.user);
    }
    RayHit hit;
    // The direction has length 2 on purpose: the hit must still be at the box's top face, y = 0.5.
    // That face is 9.5 m away, so the 9 m ray below misses.
    ASSERT_TRUE(w.Raycast({5, 10, 0}, {0, -2, 0}, 20, ~0u, &hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    EXPECT_FALSE(w.Raycast({5, 10, 0}, {0, -1, 0}, 9.0f, ~0u, nullptr));
}

TEST(PhysicsWorld, OverlapSphereFillsAtMostTheBufferAndTestsShapesExactly) {
    PhysicsWorld w;
    // 20 small balls on a ring of radius 1.5 (layer 10), one box far away, one trigger in the middle.
    for (int i = 0; i < 20; ++i) {
        const float a = float(i) / 20.0f * 6.2831853f;
        // Kinematic balls stay on the ring during the step below; dynamic ones would start to
        // fall.
        AddBall(w, {1.5f * std::cos(a), 0, 1.5f * std::sin(a)}, 0.2f, 10, BodyType::Kinematic);
    }
    BodyDesc d;
    d.position = {3.2f, 0, 0};
    d.rotation = math::AngleAxis(45, math::kUp);
    ShapeDesc box;
    box.layer = 10;
    const ShapeId far = w.AddShape(w.CreateBody(d), box);
    ShapeDesc trig;
    trig.type = ShapeType::Sphere;
    trig.isTrigger = true;
    trig.layer = 10;
    w.AddShape(w.CreateBody(BodyDesc{}), trig);
    w.Step(kDt);

    ShapeId buffer[32];
    struct Case {
        const char* name;
        Vector3 center;
        float radius;
        uint32_t mask;
        int capacity;
        QueryTriggers triggers;
        int expected;
    };
    // The balls cover distances 1.3 to 1.7 from the centre, so radius 2 reaches all 20 and 1.25
    // none. The box corner is at x = 2.493: from 2.2, a radius of 0.32 reaches 2.52 and 0.27 only
    // 2.47.
    const Case cases[] = {
        {"buffer of 16 caps the count", {0, 0, 0}, 2.0f, 1u << 10, 16, QueryTriggers::Ignore, 16},
        {"room for all", {0, 0, 0}, 2.0f, 1u << 10, 32, QueryTriggers::Ignore, 20},
        {"triggers when asked", {0, 0, 0}, 2.0f, 1u << 10, 32, QueryTriggers::Collide, 21},
        {"other layers", {0, 0, 0}, 2.0f, 1u << 8, 32, QueryTriggers::Ignore, 0},
        {"ring inside the gap", {0, 0, 0}, 1.25f, 1u << 10, 32, QueryTriggers::Ignore, 0},
        // The rotated box's corner reaches x = 3.2 - 0.707; its face centre would not.
        {"rotated box corner", {2.2f, 0, 0}, 0.32f, 1u << 10, 32, QueryTriggers::Ignore, 1},
        {"just short of the corner", {2.2f, 0, 0}, 0.27f, 1u << 10, 32, QueryTriggers::Ignore, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(w.OverlapSphere(c.center, c.radius, c.mask, buffer, c.capacity, c.triggers), c.expected);
    }
    ASSERT_EQ(w.OverlapSphere({2.2f, 0, 0}, 0.32f, ~0u, buffer, 32), 1);
    EXPECT_EQ(buffer[0], far);
}

// A static body moved between steps, by less than its broadphase margin and by far more, is found
// where it now stands (and no longer where it stood) by rays and sphere overlaps before the next step.
TEST(PhysicsWorld, AMovedStaticBodyIsQueriedWhereItNowStands) {
    PhysicsWorld w;
    const BodyId post = AddBall(w, {0, 0, 0}, 0.3f, 0, BodyType::Static);
    w.Step(kDt);
    const float moves[] = {0.2f, 0.25f, 5.0f, 5.1f, -3.0f};
    float x = 0;
    ShapeId buffer[4];
    for (float dx : moves) {
        const float was = x;
        x += dx;
        SCOPED_TRACE(x);
        w.SetPose(post, {x, 0, 0}, math::Identity());
        RayHit hit;
        ASSERT_TRUE(w.Raycast({x, 5, 0}, {0, -1, 0}, 10, ~0u, &hit));
        EXPECT_NEAR(hit.point.y, 0.3f, 1e-3f);
        EXPECT_EQ(w.OverlapSphere({x + 0.35f, 0, 0}, 0.1f, ~0u, buffer, 4), 1);
        EXPECT_EQ(w.OverlapSphere({was - 0.35f, 0, 0}, 0.1f, ~0u, buffer, 4), 0);
        w.Step(kDt);
    }
}

// A ball with no gravity flies through a trigger box; optionally it is removed while inside.
TEST(PhysicsWorld, TriggerReportsEnterThenExitOncePerPair) {
    PhysicsWorld w;
    BodyDesc zone;
    ShapeDesc s;
    s.size = {2, 2, 2};
    s.isTrigger = true;
    s.layer = 14;
    const ShapeId trigger = w.AddShape(w.CreateBody(zone), s);

    BodyDesc d;
    d.type = BodyType::Dynamic;
    d.useGravity = false;
    d.position = {-4, 0, 0};
    d.velocity = {4, 0, 0};
    d.layer = 10;
    const BodyId ball = w.CreateBody(d);
    ShapeDesc bs;
    bs.type = ShapeType::Sphere;
    bs.radius = 0.3f;
    bs.layer = 10;
    const ShapeId ballShape = w.AddShape(ball, bs);

    std::vector<ContactEvent> log;
    // The ball touches the box while its centre is between x = -1.3 and 1.3. At 4 m/s from x = -4
    // it enters after about 0.68 s and leaves after about 1.33 s, well within the 3 s.
    Simulate(w, 3.0f, &log);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].type, ContactEventType::TriggerEnter);
    EXPECT_EQ(log[1].type, ContactEventType::TriggerExit);
    for (const auto& e : log) {
        // The trigger is expected as a and the visitor as b, in both the enter and the exit event.
        EXPECT_EQ(e.a, trigger);
        EXPECT_EQ(e.b, ballShape);
    }
    EXPECT_NEAR(w.Velocity(ball).x, 4.0f, 1e-4f) << "a trigger must not push";

    // Shapes that go away while inside drop their pair without an exit.
    w.SetPose(ball, {0, 0, 0}, math::Identity());
    log.clear();
    // Even at 4 m/s the ball gets no further than x = 0.4 here and 1.2 by the end of the next run,
    // still touching the zone. An exit there could not be blamed on it flying out.
    Simulate(w, 0.1f, &log);
    ASSERT_EQ(CountOf(log, ContactEventType::TriggerEnter), 1);
    w.SetDetectCollisions(ball, false);
    log.clear();
    Simulate(w, 0.2f, &log);
    EXPECT_TRUE(log.empty());
    w.SetDetectCollisions(ball, true);
    Simulate(w, 0.1f, &log);
    // Enters alone are counted because the moving ball may leave the zone again within these 0.1
    // s.
    EXPECT_EQ(CountOf(log, ContactEventType::TriggerEnter), 1) << "re-enabled inside: enters again";
}

// A big trigger keeps a pair it touched while the gap stays within the distance kept (about 2 %
// of the shapes' size, here some 7 cm), though the objects' boxes are by then apart.
TEST(PhysicsWorld, ABigTriggerKeepsATouchedPairUntilTheGapPassesTheDistanceKept) {
    PhysicsWorld w;
    ShapeDesc aura;
    aura.type = ShapeType::Sphere;
    aura.radius = 5;
    aura.isTrigger = true;
    w.AddShape(w.CreateBody(BodyDesc{}), aura);
    BodyDesc d;
    d.position = {7, 0, 0};  // a 4 m box touching the sphere
    const BodyId block = w.CreateBody(d);
    ShapeDesc box;
    box.size = {4, 4, 4};
    w.AddShape(block, box);

    std::vector<ContactEvent> log;
    Simulate(w, 0.1f, &log);
    ASSERT_EQ(CountOf(log, ContactEventType::TriggerEnter), 1);
    const struct {
        float gap;
        int exits;
    } steps[] = {{0.055f, 0}, {0.3f, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.gap);
        w.SetPose(block, {7 + step.gap, 0, 0}, math::Identity());
        log.clear();
        Simulate(w, 0.1f, &log);
        EXPECT_EQ(CountOf(log, ContactEventType::TriggerExit), step.exits);
    }
}

// Trigger and solid shapes of each kind, both on turned bodies with their shapes off the body
// origin: the overlap follows the shapes where they stand, whichever of the two is the sphere
// (or neither: boxes and capsules take the general distance).
TEST(PhysicsWorld, TriggerOverlapFollowsEachShapeKindWhereItStands) {
    struct Case {
        const char* what;
        ShapeType trigger, solid;
    };
    const Case cases[] = {
        {"sphere aura, capsule", ShapeType::Sphere, ShapeType::Capsule},
        {"sphere aura, sphere", ShapeType::Sphere, ShapeType::Sphere},
        {"sphere aura, box", ShapeType::Sphere, ShapeType::Box},
        {"box zone, sphere", ShapeType::Box, ShapeType::Sphere},
        {"box zone, capsule", ShapeType::Box, ShapeType::Capsule},
        {"box zone, box", ShapeType::Box, ShapeType::Box},
    };
    for (const Case& c : cases) {
        PhysicsWorld w;
        // The trigger's body stands at (3, 1, 2) turned a quarter about Y; its shape sits 0.5 m
        // along the body's X, so its centre is (3, 1, 1.5) in the world. It reaches 1 m along X.
        BodyDesc zone;
        zone.position = {3, 1, 2};
        zone.rotation = math::AngleAxis(90.0f, Vector3(0, 1, 0));
        ShapeDesc t;
        t.type = c.trigger;
        t.radius = 1.0f;
        t.size = {2, 2, 2};
        t.center = {0.5f, 0, 0};
        t.isTrigger = true;
        t.layer = 14;
        const ShapeId trigger = w.AddShape(w.CreateBody(zone), t);
        ASSERT_TRUE(w.IsAlive(trigger)) << c.what;
        // The solid shape reaches 0.3 m along X and sits 0.2 m above its body's origin; the body
        // is turned a half turn about Y, which leaves every one of these shapes as it was.
        BodyDesc d;
        d.rotation = math::AngleAxis(180.0f, Vector3(0, 1, 0));
        d.layer = 10;
        const BodyId solid = w.CreateBody(d);
        ShapeDesc s;
        s.type = c.solid;
        s.radius = 0.3f;
        s.height = 1.2f;
        s.direction = 1;
        s.size = {0.6f, 0.6f, 0.6f};
        s.center = {0, 0.2f, 0};
        s.layer = 10;
        const ShapeId shape = w.AddShape(solid, s);
        // Places the solid so that the gap between the two along X is `gap`, then steps once.
        auto stepAtGap = [&](float gap) {
            w.SetPose(solid, {3 + 1 + 0.3f + gap, 0.8f, 1.5f}, d.rotation);
            w.Step(kDt);
            return w.Events();
        };
        EXPECT_TRUE(stepAtGap(0.1f).empty()) << c.what << ": 10 cm apart";
        const std::vector<ContactEvent> in = stepAtGap(-0.05f);
        ASSERT_EQ(in.size(), 1u) << c.what << ": 5 cm into the trigger";
        EXPECT_EQ(in[0].type, ContactEventType::TriggerEnter) << c.what;
        EXPECT_EQ(in[0].a, trigger) << c.what;
        EXPECT_EQ(in[0].b, shape) << c.what;
        EXPECT_TRUE(stepAtGap(-0.02f).empty()) << c.what << ": still inside";
        const std::vector<ContactEvent> out = stepAtGap(0.1f);
        ASSERT_EQ(out.size(), 1u) << c.what << ": back out";
        EXPECT_EQ(out[0].type, ContactEventType::TriggerExit) << c.what;
    }
}

TEST(PhysicsWorld, CollisionEnterFiresOnceOnFirstContactWithItsNormal) {
    PhysicsWorld w;
    const ShapeId ground = AddGround(w);
    const BodyId ball = AddBall(w, {0, 2, 0});
    std::vector<ContactEvent> log;
    Simulate(w, 4.0f, &log);  // falls, may bounce slightly, then rests and sleeps
    ASSERT_EQ(CountOf(log, ContactEventType::CollisionEnter), 1);
    EXPECT_EQ(CountOf(log, ContactEventType::CollisionExit), 0);
    const ContactEvent& e = log.front();
    const bool ballIsA = e.bodyA == ball;
    EXPECT_EQ(ballIsA ? e.b : e.a, ground);
    // Normal points from b to a; the ball is above the ground.
    EXPECT_NEAR(e.normal.y, ballIsA ? 1.0f : -1.0f, 1e-3f);
    EXPECT_NEAR(e.point.y, 0.0f, 0.05f);
    EXPECT_LT((ballIsA ? 1.0f : -1.0f) * e.relativeVelocity.y, -4.0f) << "approaching at about 5.6 m/s";

    // Lifted off and dropped again: a new first contact. From 0.3 m up the two stay a broadphase
    // pair (their grown boxes still overlap), which must still drop the contact it had.
    for (const float y : {2.0f, 0.8f}) {
        SCOPED_TRACE(y);
        w.SetPose(ball, {0, y, 0}, math::Identity());
        log.clear();
        Simulate(w, 2.0f, &log);
        EXPECT_EQ(CountOf(log, ContactEventType::CollisionExit), 1);
        EXPECT_EQ(CountOf(log, ContactEventType::CollisionEnter), 1);
    }
}

TEST(PhysicsWorld, JointedChainStaysConnectedAfterAThrow) {
    PhysicsWorld w;
    AddGround(w);
    // Five capsules 0.5 m long hanging along +X, each joined to the previous at its end.
    std::vector<BodyId> links;
    std::vector<JointId> joints;
    for (int i = 0; i < 5; ++i) {
        BodyDesc d;
        d.type = BodyType::Dynamic;
        d.mass = 2;
        d.position = {0.5f * float(i), 3, 0};
        d.layer = 8;
        const BodyId b = w.CreateBody(d);
        ShapeDesc s;
        s.type = ShapeType::Capsule;
        s.radius = 0.1f;
        s.height = 0.5f;
        s.direction = 0;
        // Shifting the capsule by half its length makes it run from the body's origin to 0.5 along
        // X, which is where the next link's origin and joint are.
        s.center = {0.25f, 0, 0};
        s.layer = 8;
        w.AddShape(b, s);
        if (!links.empty()) {
            ConeTwistDesc j;
            j.anchor = {0, 0, 0};
            j.axis = {1, 0, 0};
            // Joint k ties link k + 1 to link k, an order that the checks after DestroyBody rely
            // on.
            joints.push_back(w.CreateConeTwist(b, links.back(), j));
            ASSERT_TRUE(w.IsAlive(joints.back()));
        }
        links.push_back(b);
    }
    // All links get the same velocity, so the throw itself does not pull the joints apart; the
    // strain comes from the landing.
    for (BodyId b : links) w.SetVelocity(b, {8, 6, 3});
    float worst = 0;
    for (int i = 0; i < 200; ++i) {
        w.Step(kDt);
        for (JointId j : joints) {
            Vector3 a, b;
            // Gives the joint's position as seen from either body; the distance between them is
            // how far the joint has come apart.
            w.JointAnchors(j, &a, &b);
            worst = std::max(worst, glm::length(a - b));
        }
    }
    EXPECT_LT(worst, 0.05f);
    for (BodyId b : links) EXPECT_GT(w.Position(b).y, -0.05f) << "the chain landed on the ground";
    EXPECT_GT(w.Position(links[0]).x, 3.0f) << "and travelled with the throw";

    // Destroying a body takes its joints with it.
    w.DestroyBody(links[2]);
    EXPECT_FALSE(w.IsAlive(joints[1]));
    EXPECT_FALSE(w.IsAlive(joints[2]));
    EXPECT_TRUE(w.IsAlive(joints[0]));
}

TEST(PhysicsWorld, ASleepingBodyStaysPutUntilSomethingHitsIt) {
    PhysicsWorld w;
    AddGround(w);
    // A box with a little sideways speed: asleep it must not slide on.
    BodyDesc d;
    d.type = BodyType::Dynamic;
    d.position = {0, 0.5f, 0};
    const BodyId box = w.CreateBody(d);
    ShapeDesc s;
    s.size = {1, 1, 1};
    w.AddShape(box, s);
    Simulate(w, 0.2f);
    w.SetVelocity(box, {0.05f, 0, 0});
    // Sleep must come after the velocity is set, since putting the body to sleep is what has to
    // clear it.
    w.Sleep(box);
    EXPECT_TRUE(w.IsSleeping(box));
    EXPECT_EQ(glm::length(w.Velocity(box)), 0.0f);
    const Vector3 at = w.Position(box);
    Simulate(w, 1.0f);
    EXPECT_TRUE(w.IsSleeping(box));
    EXPECT_EQ(w.Position(box), at);

    // A ball dropped on it wakes it.
    AddBall(w, {0, 3, 0}, 0.3f);
    bool woke = false;
    // Stops at the first step in which the box is awake, so that falling asleep again later cannot
    // hide it. The ball drops 1.7 m to the box's top in about 0.6 s, or 30 steps, well under the
    // limit of 100.
    for (int i = 0; i < 100 && !woke; ++i) {
        w.Step(kDt);
        woke = !w.IsSleeping(box);
    }
    EXPECT_TRUE(woke);
}

TEST(PhysicsWorld, JointedOnlyLayersMeetWithinOneAssembly) {
    // Balls a and b overlap; c, apart from both, may link them into one assembly (a - c - b).
    struct Case {
        const char* name;
        bool jointedOnly, linked, meet;
    };
    for (const Case& c :
         {Case{"plain layers meet", false, false, true}, Case{"separate assemblies pass", true, false, false},
          Case{"one assembly meets", true, true, true}}) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        LayerMatrix layers;
        layers.SetJointedOnly(8, 8, c.jointedOnly);
        w.SetLayers(layers);
        const BodyId a = AddBall(w, {0, 2, 0}, 0.5f, 8);
        const BodyId b = AddBall(w, {0.6f, 2, 0}, 0.5f, 8);
        const BodyId hub = AddBall(w, {0.3f, 4, 0}, 0.2f, 8);
        for (BodyId id : {a, b, hub}) w.SetUseGravity(id, false);
        if (c.linked) {
            ASSERT_TRUE(w.IsAlive(w.CreateConeTwist(a, hub, ConeTwistDesc{})));
            ASSERT_TRUE(w.IsAlive(w.CreateConeTwist(b, hub, ConeTwistDesc{})));
        }
        std::vector<ContactEvent> log;
        Simulate(w, 0.1f, &log);
        const bool met = std::any_of(log.begin(), log.end(), [&](const ContactEvent& e) {
            return e.type == ContactEventType::CollisionEnter &&
                   ((e.bodyA == a && e.bodyB == b) || (e.bodyA == b && e.bodyB == a));
        });
        EXPECT_EQ(met, c.meet);
    }
}

TEST(PhysicsWorld, BodiesChangeTypeAndCollisionsAtRunTime) {
    PhysicsWorld w;
    AddGround(w);
    const BodyId ball = AddBall(w, {0, 3, 0}, 0.5f, 0, BodyType::Kinematic);
    Simulate(w, 0.5f);
    EXPECT_FLOAT_EQ(w.Position(ball).y, 3.0f) << "kinematic bodies ignore gravity";

    w.MoveKinematic(ball, {1, 3, 0}, math::Identity());
    w.Step(kDt);
    EXPECT_NEAR(w.Velocity(ball).x, 1.0f / kDt, 1e-2f) << "kinematic velocity follows its moves";

    w.SetType(ball, BodyType::Dynamic);
    EXPECT_EQ(w.Velocity(ball), Vector3(0.0f)) << "handed to physics at rest";
    Simulate(w, 2.0f);
    EXPECT_NEAR(w.Position(ball).y, 0.5f, 0.02f);
    EXPECT_NEAR(w.Position(ball).x, 1.0f, 0.02f);

    w.SetDetectCollisions(ball, false);
    Simulate(w, 1.0f);
    EXPECT_LT(w.Position(ball).y, -1.0f) << "no collisions: it falls through";
    const Vector3 p = w.Position(ball);
    EXPECT_FALSE(w.Linecast(p - Vector3(0, 2, 0), p, ~0u, nullptr)) << "nor is it hit by queries";

    w.SetType(ball, BodyType::Kinematic);
    const Vector3 held = w.Position(ball);
    Simulate(w, 0.5f);
    EXPECT_EQ(w.Position(ball), held);

    // Both changed in one call, as a ragdoll's bones are: handed to physics it lands on the
    // ground again; taken back it stays put and queries pass through it.
    w.SetPose(ball, {0, 3, 0}, math::Identity());
    w.SetTypeAndDetectCollisions(ball, BodyType::Dynamic, true);
    Simulate(w, 2.0f);
    EXPECT_NEAR(w.Position(ball).y, 0.5f, 0.02f);
    EXPECT_TRUE(w.DetectCollisions(ball));
    w.SetTypeAndDetectCollisions(ball, BodyType::Kinematic, false);
    Simulate(w, 0.5f);
    EXPECT_NEAR(w.Position(ball).y, 0.5f, 0.02f);
    EXPECT_EQ(w.Type(ball), BodyType::Kinematic);
    EXPECT_FALSE(w.Raycast({0, 3, 0}, {0, -1, 0}, 2.2f, ~0u, nullptr));
}

TEST(PhysicsWorld, RejectsBadShapesAndIgnoresDeadIds) {
    PhysicsWorld w;
    const BodyId body = w.CreateBody(BodyDesc{});
    ShapeDesc negativeBox;
    negativeBox.size = {1, -1, 1};
    ShapeDesc zeroSphere;
    zeroSphere.type = ShapeType::Sphere;
    zeroSphere.radius = 0;
    ShapeDesc badLayer;
    badLayer.layer = 40;
    ShapeDesc nanCenter;
    nanCenter.center = {std::nanf(""), 0, 0};
    for (const ShapeDesc& s : {negativeBox, zeroSphere, badLayer, nanCenter})
        EXPECT_FALSE(w.AddShape(body, s));

    w.DestroyBody(body);
    EXPECT_FALSE(w.IsAlive(body));
    EXPECT_FALSE(w.AddShape(body, ShapeDesc{}));
    w.SetVelocity(body, {1, 0, 0});  // ignored, no crash
    const BodyId reused = w.CreateBody(BodyDesc{});
    EXPECT_NE(reused, body) << "a reused slot gets a new generation";
    EXPECT_FALSE(w.IsAlive(body));
}

}  // namespace
}  // namespace engine::physics
