/*
 * Bakes small box scenes into navmeshes and checks the queries, the crowd simulation, the bake
 * cache and the settings loader without a game scene. Most tests share one arena: boxes become a
 * NavMeshInput, the bake turns it into a mesh, and point or path queries, or a Crowd stepped by
 * 0.02 s, run on that mesh. Expected distances follow from the sizes of the arena and the agent
 * radius. The cache test depends on its order of calls: the directory is set first, and the memory
 * copy is dropped before a lookup that has to read the file.
 */
#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Fnv1a.h"
#include "engine/core/Log.h"
#include "engine/nav/Crowd.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshCache.h"

namespace engine::nav {
namespace {

// A 20 x 20 floor (top at y = 0) and a wall along z = 0 from x = -10 to x = 6, 2 m high, which
// leaves a 4 m gap at the +X end.
NavMeshInput Arena() {
    NavMeshInput in;
    // Centre y = -0.5 with height 1 puts the top at 0; x and z run from -10 to 10.
    in.AddBox(Matrix4(1.0f), {0, -0.5f, 0}, {20, 1, 20}, true);
    // Centre x = -2 with width 16 runs from -10 to 6, and z from -0.5 to 0.5. The false flag keeps
    // the top of the wall from counting as floor.
    in.AddBox(Matrix4(1.0f), {-2, 1, 0}, {16, 2, 1}, false);
    return in;
}

// A failed bake is recorded with its reason but still returns null, so callers assert on the
// result before using it.
std::unique_ptr<NavMesh> BakeArena() {
    std::string error;
    auto mesh = NavMesh::Bake(Arena(), NavMeshSettings{}, &error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

TEST(NavMesh, SamplePositionFindsTheNearestPointOnlyWithinTheDistance) {
    auto mesh = BakeArena();
    ASSERT_TRUE(mesh);
    struct Case {
        const char* name;
        Vector3 point;
        float maxDistance;
        bool found;
        float distance;  // expected, when found (tolerance 0.25 for the voxel fit)
    };
    // Worked from the geometry: the walkable floor ends at 10 - 0.6 = 9.4, so x = 10.8 is 1.4
    // away, and x = 13 is 3.6 away, past its limit of 2. At the wall, 0.5 + 0.6 = 1.1 fits within
    // 1.5 but not within 0.7.
    const Case cases[] = {
        {"standing on the floor", {3, 0, 5}, 1.0f, true, 0.0f},
        {"a little above", {3, 0.6f, 5}, 1.0f, true, 0.6f},
        {"too high for the distance", {3, 3, 5}, 1.0f, false, 0},
        {"high but within a larger distance", {3, 3, 5}, 4.0f, true, 3.0f},
        // Edges are kept back by the agent radius rounded up to whole cells: 3 x 0.2 m.
        {"off the edge, within reach", {10.8f, 0, 5}, 2.0f, true, 1.4f},
        {"off the edge, beyond reach", {13, 0, 5}, 2.0f, false, 0},
        // Wall centre line z = 0: the floor is carved 0.5 (wall) + 0.6 (radius in cells) each side.
        {"inside the carved wall strip", {-4, 0, 0}, 1.5f, true, 1.1f},
        {"inside the wall, distance too small", {-4, 0, 0}, 0.7f, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshHit hit;
        // Stops at the first wrong row, since the hit can only be judged when the outcome is the
        // expected one.
        ASSERT_EQ(mesh->SamplePosition(c.point, c.maxDistance, &hit), c.found);
        if (!c.found) continue;
        EXPECT_NEAR(hit.distance, c.distance, 0.25f);
        EXPECT_LE(hit.distance, c.maxDistance);
        // The voxel fit may shift the point, but the reported distance must still match that
        // point, hence the much tighter tolerance.
        EXPECT_NEAR(glm::length(hit.position - c.point), hit.distance, 1e-4f);
    }
}

TEST(NavMesh, PathsGoAroundObstacles) {
    auto mesh = BakeArena();
    ASSERT_TRUE(mesh);
    std::vector<Vector3> corners;
    ASSERT_EQ(mesh->CalculatePath({-5, 0, -5}, {-5, 0, 5}, &corners), PathStatus::Complete);
    // Start, goal and at least one bend between them.
    ASSERT_GE(corners.size(), 3u);
    float length = 0;
    bool throughGap = false;
    // Starts at 1 because each corner is measured against the one before it.
    for (size_t i = 1; i < corners.size(); ++i) {
        length += glm::length(corners[i] - corners[i - 1]);
        // Start and goal both lie at x = -5 and the wall ends at x = 6, so a corner beyond 5.5
        // means the path went round the open end.
        throughGap |= corners[i].x > 5.5f;
    }
    EXPECT_TRUE(throughGap);
    // sqrt(146) is about 12.1, so the two legs add up to about 24.2; the bound of 22 leaves room
    // for where the corner falls.
    EXPECT_GT(length, 22.0f) << "about 2 x sqrt(11^2 + 5^2)";
}

TEST(NavMesh, AgentReachesAGoalAroundAnObstacleAsItsRemainingDistanceFalls) {
    auto mesh = BakeArena();
    ASSERT_TRUE(mesh);
    Crowd crowd(*mesh, 8, 1.0f);
    const int agent = crowd.Add({-5, 0, -5}, CrowdAgentParams{});
    ASSERT_GE(agent, 0);
    const Vector3 goal(-5, 0, 5);
    ASSERT_TRUE(crowd.SetDestination(agent, goal));
    EXPECT_TRUE(crowd.PathPending(agent));
    EXPECT_NEAR(crowd.RemainingDistance(agent), 10.0f, 0.2f) << "straight line while pending";

    // One step is enough for the path to be found, after which the distance is measured along it
    // and jumps from about 10 to over 22.
    crowd.Update(0.02f);
    float last = crowd.RemainingDistance(agent);
    EXPECT_GT(last, 22.0f) << "the path around the wall";
    for (int second = 0; second < 12; ++second) {
        // 50 steps of 0.02 s are one second, so the outer loop covers 12 s.
        for (int i = 0; i < 50; ++i) crowd.Update(0.02f);
        const float now = crowd.RemainingDistance(agent);
        // Close to the goal the distance may settle, so it must fall only while more than 0.3 m
        // was left a second earlier.
        if (last > 0.3f) {
            EXPECT_LT(now, last) << "after " << second + 1 << " s";
        }
        last = now;
    }
    EXPECT_LT(glm::length(crowd.Position(agent) - goal), 0.5f);
    EXPECT_LT(last, 0.5f);
    EXPECT_LT(glm::length(crowd.Velocity(agent)), 0.5f);

    EXPECT_EQ(crowd.Add({0, 5, 30}, CrowdAgentParams{}), -1) << "far off the mesh";
    crowd.Remove(agent);
    // A removed agent's handle must be refused by later calls, not quietly accepted.
    EXPECT_FALSE(crowd.IsValid(agent));
    EXPECT_FALSE(crowd.SetDestination(agent, goal));
}

// A crowd that runs out of room grows without the agents noticing: the same agents in a crowd that
// never had to grow walk exactly the same steps, handles stay, and a freed slot is taken first.
TEST(NavMesh, ACrowdGrowsOnDemandAndItsAgentsWalkOnUnchanged) {
    auto mesh = BakeArena();
    ASSERT_TRUE(mesh);
    // Room for two, so the third Add already forces growth, while the 64 places of the other crowd
    // are never used up.
    Crowd small(*mesh, 2, 1.0f);
    Crowd roomy(*mesh, 64, 1.0f);
    // Does the same to both crowds so that they differ only in capacity. The handles must be
    // equal, because one handle is later used to look up both.
    auto add = [&](const Vector3& at, const Vector3& goal) {
        const int a = small.Add(at, CrowdAgentParams{});
        const int b = roomy.Add(at, CrowdAgentParams{});
        EXPECT_EQ(a, b);
        EXPECT_TRUE(small.SetDestination(a, goal));
        EXPECT_TRUE(roomy.SetDestination(b, goal));
        return a;
    };
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            small.Update(0.02f);
            roomy.Update(0.02f);
        }
    };
    std::vector<int> handles;
    handles.push_back(add({-6, 0, -5}, {-5, 0, 5}));
    handles.push_back(add({-4, 0, -5}, {-3, 0, 6}));
    step(1);  // a path request still queued when the crowd grows is asked for again
    handles.push_back(add({-8, 0, -6}, {-7, 0, 5}));
    ASSERT_EQ(small.capacity(), 4);
    step(40);
    small.Remove(handles[1]);
    roomy.Remove(handles[1]);
    EXPECT_EQ(add({-2, 0, -6}, {4, 0, 4}), handles[1]) << "the freed slot is taken first";
    for (int i = 0; i < 6; ++i) handles.push_back(add({-9.0f + float(i) * 1.5f, 0, -8}, {-4, 0, 8}));
    // Three agents plus six make nine, which do not fit in 8, so the capacity has gone from 4
    // through 8 to 16.
    EXPECT_EQ(small.capacity(), 16);
    EXPECT_EQ(small.activeCount(), 9);
    // The steps add up, so the crowds are compared 1, 31 and 331 steps after the last agent
    // joined.
    for (int frames : {1, 30, 300}) {
        step(frames);
        for (int h : handles) {
            ASSERT_TRUE(small.IsValid(h));
            // Compared exactly, without a tolerance: state lost or reordered while growing would
            // make the two crowds drift apart over these steps.
            EXPECT_EQ(small.Position(h), roomy.Position(h)) << "agent " << h << " after " << frames;
            EXPECT_EQ(small.Velocity(h), roomy.Velocity(h)) << "agent " << h;
            EXPECT_EQ(small.RemainingDistance(h), roomy.RemainingDistance(h)) << "agent " << h;
        }
    }
    // Two crowds that both stood still would pass the comparisons above, so real movement is
    // checked separately.
    EXPECT_GT(glm::length(small.Position(handles[0]) - Vector3(-6, 0, -5)), 10.0f)
        << "walked on after growing";
}

// The closest two of `agents` (horizontal distance).
float ClosestPair(const Crowd& crowd, const std::vector<int>& agents) {
    // Remains 1e9 for fewer than two agents, so the result means something only for two or more.
    float best = 1e9f;
    for (size_t i = 0; i < agents.size(); ++i)
        for (size_t j = i + 1; j < agents.size(); ++j) {
            Vector3 d = crowd.Position(agents[i]) - crowd.Position(agents[j]);
            // Height is dropped, so agents count as apart only when they are apart on the floor.
            d.y = 0;
            best = std::min(best, glm::length(d));
        }
    return best;
}

// Agents put down on one spot step apart until they no longer overlap, whether they stand or all
// want to go to one point by the wall: a crowd never collapses onto a few points.
TEST(NavMesh, AgentsOnOneSpotStepApart) {
    auto mesh = BakeArena();
    ASSERT_TRUE(mesh);
    for (const bool walking : {false, true}) {
        SCOPED_TRACE(walking ? "walking to a point by the wall" : "standing");
        Crowd crowd(*mesh, 64, 1.0f);
        std::vector<int> agents;
        for (int i = 0; i < 24; ++i) {
            // All 24 start at the same position, where the difference between two agents is zero
            // and gives no direction to push them apart.
            agents.push_back(crowd.Add({2, 0, 5}, CrowdAgentParams{}));
            ASSERT_GE(agents.back(), 0);
            if (walking) {
                // The floor is carved up to z = 1.1 beside the wall, so this goal lies just inside
                // the walkable part and can be approached from one side only.
                ASSERT_TRUE(crowd.SetDestination(agents.back(), {2, 0, 1.2f}));
            }
        }
        for (int i = 0; i < 250; ++i) crowd.Update(0.02f);
        // Two agents of radius 0.5 touch at 1.0 m, so 0.8 accepts an overlap of up to 0.2 m after
        // 5 s.
        EXPECT_GT(ClosestPair(crowd, agents), 0.8f) << "radius 0.5: at most a little overlap";
    }
}

// Two agents walking head-on along one line see each other coming and step around each other
// without touching, also when others stand far off (a wide crowd, coarse neighbour cells) or
// close by at their side.
TEST(NavMesh, AgentsWalkingHeadOnPassEachOther) {
    auto mesh = BakeArena();
    ASSERT_TRUE(mesh);
    struct Case {
        const char* name;
        std::vector<Vector3> bystanders;
    };
    const Case cases[] = {
        {"alone", {}},
        {"others standing far off", {{-9, 0, -9}, {9, 0, -9}, {-9, 0, 9}}},
        {"others standing by the way", {{0, 0, 7.5f}, {-3, 0, 7.5f}, {3, 0, 7.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Crowd crowd(*mesh, 64, 1.0f);
        // The bystanders get no destination. Those by the way stand 2.5 m to the side of the line
        // z = 5 that the two walkers share.
        for (const Vector3& p : c.bystanders) ASSERT_GE(crowd.Add(p, {}), 0);
        const Vector3 left(-7, 0, 5), right(7, 0, 5);
        const int a = crowd.Add(left, {});
        const int b = crowd.Add(right, {});
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        ASSERT_TRUE(crowd.SetDestination(a, right));
        ASSERT_TRUE(crowd.SetDestination(b, left));
        // Larger than any distance on a 20 x 20 floor, so the first step replaces it.
        float closest = 100;
        // 400 steps are 8 s; 14 m at 3.5 m/s take 4 s, which leaves time for the detour and for
        // braking.
        for (int i = 0; i < 400; ++i) {
            crowd.Update(0.02f);
            // Taken at every step, because the moment of passing is short and the final positions
            // would not reveal a collision.
            closest = std::min(closest, glm::length(crowd.Position(a) - crowd.Position(b)));
        }
        EXPECT_GT(closest, 0.95f) << "radius 0.5 each: they pass without overlapping";
        EXPECT_LT(glm::length(crowd.Position(a) - right), 0.5f);
        EXPECT_LT(glm::length(crowd.Position(b) - left), 0.5f);
    }
}

// Forty agents sent to one point by the edge of the floor press on each other there: those that
// barely get anywhere are held up (slow, no avoidance sampling) and walk on at full speed as soon
// as the way ahead clears.
TEST(NavMesh, JammedAgentsAreHeldUpUntilTheWayClears) {
    auto mesh = BakeArena();
    ASSERT_TRUE(mesh);
    Crowd crowd(*mesh, 64, 1.0f);
    // The walkable floor ends near z = 9.4, so there is little room behind the goal and the agents
    // pile up in front of it.
    const Vector3 goal(-5, 0, 9);
    std::vector<int> agents;
    for (int i = 0; i < 40; ++i) {
        // Eight columns and five rows, 0.5 m apart: x from -6.75 to -3.25 and z from 2 to 4. That
        // is half the 1 m two agents need, so they are crowded from the start.
        agents.push_back(crowd.Add({-5.0f + float(i % 8) * 0.5f - 1.75f, 0, 2.0f + float(i / 8) * 0.5f}, {}));
        ASSERT_GE(agents.back(), 0);
        ASSERT_TRUE(crowd.SetDestination(agents.back(), goal));
    }
    for (int i = 0; i < 250; ++i) crowd.Update(0.02f);
    ASSERT_GT(crowd.jammedCount(), 0);
    // If all were jammed, nothing would tell the held-up agents from those that have arrived.
    ASSERT_LT(crowd.jammedCount(), 40);
    int held = -1;
    float farthest = 0;
    for (int h : agents) {
        if (!crowd.IsJammed(h)) continue;
        // A quarter of 3.5 m/s is 0.875, and the margin brings the limit to 0.925 m/s.
        EXPECT_LT(glm::length(crowd.Velocity(h)), 0.25f * 3.5f + 0.05f) << "agent " << h << " walks slowly";
        const float d = glm::length(crowd.Position(h) - goal);
        // The farthest jammed agent is chosen, as it has the longest way left on which to regain
        // its speed. Without a jammed agent held stays -1.
        if (d > farthest) farthest = d, held = h;
    }
    ASSERT_GE(held, 0);
    EXPECT_GT(farthest, 1.5f) << "agents at the goal are not jammed";

    // Removing everyone else is what clears the way for the one that was held up.
    for (int h : agents)
        if (h != held) crowd.Remove(h);
    float fastest = 0;
    for (int i = 0; i < 200; ++i) {
        crowd.Update(0.02f);
        // The peak is kept because after 4 s the agent may already be standing at the goal.
        fastest = std::max(fastest, glm::length(crowd.Velocity(held)));
    }
    EXPECT_FALSE(crowd.IsJammed(held));
    EXPECT_EQ(crowd.jammedCount(), 0);
    EXPECT_GT(fastest, 3.0f) << "walks at full speed again";
    EXPECT_LT(glm::length(crowd.Position(held) - goal), 1.0f) << "from " << farthest << " m away";
}

TEST(NavMesh, BakeFailuresSayWhy) {
    NavMeshInput onlyObstacles;
    onlyObstacles.AddBox(Matrix4(1.0f), {0, 0, 0}, {5, 1, 5}, false);
    // A copy of the valid arena with a single fault, so the error can come only from that fault;
    // the same goes for the missing flag below.
    NavMeshInput badIndex = Arena();
    badIndex.indices[4] = 9999;
    NavMeshInput missingFlags = Arena();
    missingFlags.walkable.pop_back();
    NavMeshInput steep;  // a 60-degree ramp only
    // Marked walkable, so it is the slope and not the flag that has to rule it out; the message is
    // the same as for no ground at all.
    steep.AddBox(glm::rotate(Matrix4(1.0f), glm::radians(60.0f), Vector3(1, 0, 0)), {0, 0, 0}, {10, 0.2f, 10},
                 true);
    struct Case {
        const char* name;
        NavMeshInput input;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing to walk on", onlyObstacles, "no walkable geometry"},
        {"empty input", NavMeshInput{}, "no walkable geometry"},
        {"bad index", badIndex, "index is out of range"},
        {"missing flags", missingFlags, "one walkable flag per triangle"},
        {"too steep", steep, "no walkable geometry"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(NavMesh::Bake(c.input, NavMeshSettings{}, &error)) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
}

// Every bake goes through the cache; a file that does not read back whole is baked again.
TEST(NavMeshCache, ABakeIsKeptOnDiskAndABadFileIsBakedAgain) {
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // created.
    char dir[] = "/tmp/gatesling-navcache-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("GATESLING_CACHE_DIR", dir, 1);
    // Earlier tests bake the same arena, and a copy left in memory could answer the bake below
    // without a file being written to the new directory.
    NavMeshCache::ClearMemory();
    const uint64_t key = NavMeshCache::Key(Arena(), NavMeshSettings{});
    const auto fresh = BakeArena();
    ASSERT_TRUE(fresh);
    std::vector<Vector3> freshPath;
    fresh->CalculatePath({-6, 0, -6}, {-6, 0, 6}, &freshPath);

    NavMeshCache::Entry stored;
    // Dropped again after the bake, so that Find has to go to the file.
    NavMeshCache::ClearMemory();
    ASSERT_TRUE(NavMeshCache::Find(key, &stored)) << "read back from the file";
    EXPECT_EQ(stored.polygons, fresh->polygonCount());
    // The settings are part of the key, so a mesh baked for one radius is never returned for
    // another.
    EXPECT_NE(NavMeshCache::Key(Arena(), NavMeshSettings{.agentRadius = 0.4f}), key);

    char name[32];
    // Must match the cache's own file naming: 16 hex digits padded with zeros plus 8 characters of
    // extension, 25 bytes with the terminator.
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    const std::filesystem::path file = std::filesystem::path(dir) / "navmesh" / name;
    const std::string whole = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct Case {
        const char* name;
        std::function<std::string(std::string)> spoil;
    };
    const Case cases[] = {
        {"cut short", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
        {"a byte of the tile changed",
         [](std::string s) {
             // The length stays the same, so only a check of the content can notice the change.
             s[s.size() - 5] ^= 0x5a;
             return s;
         }},
        {"not a cache file", [](const std::string&) { return std::string("hello"); }},
        {"a byte too many", [](const std::string& s) { return s + "x"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of the statement, so the spoiled bytes are in the
        // file before Find opens it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.spoil(whole);
        NavMeshCache::ClearMemory();
        NavMeshCache::Entry ignored;
        EXPECT_FALSE(NavMeshCache::Find(key, &ignored));
        NavMeshCache::ClearMemory();
        const auto again = BakeArena();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->polygonCount(), fresh->polygonCount());
        std::vector<Vector3> path;
        again->CalculatePath({-6, 0, -6}, {-6, 0, 6}, &path);
        EXPECT_EQ(path, freshPath);
        // Without this the lookup would be answered from memory and would say nothing about the
        // file.
        NavMeshCache::ClearMemory();
        EXPECT_TRUE(NavMeshCache::Find(key, &ignored)) << "the bake wrote the file again";
    }

    // Crafted tiles whose file checksum is fixed up: the checksum passes, the tile check does not,
    // so Detour never reads them (it trusts every count and index in a tile).
    constexpr size_t kFileHeader = 40, kChecksumAt = 24;
    // Hashes everything after the 40-byte file header and stores the result at byte 24 of that
    // header. It has to run after each edit of the tile.
    auto fixUp = [](std::string s) {
        engine::Fnv1a h;
        h.Bytes(reinterpret_cast<const unsigned char*>(s.data()) + kFileHeader, s.size() - kFileHeader);
        std::memcpy(s.data() + kChecksumAt, &h.value, sizeof h.value);
        return s;
    };
    // The offset counts from the start of the tile, so tile offset 24 is byte 64 of the file.
    auto poke32 = [&](std::string s, size_t tileOffset, int32_t v) {
        std::memcpy(s.data() + kFileHeader + tileOffset, &v, sizeof v);
        return fixUp(s);
    };
    int32_t vertCount = 0, bvNodes = 0, polyCount = 0;
    // Offsets 24, 28 and 48 are the polygon, vertex and tree node counts in Detour's tile header.
    std::memcpy(&polyCount, whole.data() + kFileHeader + 24, 4);
    std::memcpy(&vertCount, whole.data() + kFileHeader + 28, 4);
    std::memcpy(&bvNodes, whole.data() + kFileHeader + 48, 4);
    // The polygons follow the header and the vertices of three floats each, both padded to 4
    // bytes: adding 3 and masking turns 13 into 16.
    const size_t polys =
        ((sizeof(dtMeshHeader) + 3) & ~size_t{3}) + ((12 * size_t(vertCount) + 3) & ~size_t{3});
    // Counted back from the end, because in a Detour tile only off-mesh connections come after the
    // tree and this arena has none.
    const size_t bvTree =
        whole.size() - kFileHeader - ((sizeof(dtBVNode) * size_t(bvNodes) + 3) & ~size_t{3});
    // With no nodes bvTree would be the end of the data, and the last crafted case would write
    // past the string.
    ASSERT_GT(bvNodes, 0);
    struct Crafted {
        const char* name;
        std::string bytes;
        const char* why;
    };
    // The expected texts differ, so each row shows which check refused the tile. In the last row a
    // negative index is the number of nodes to skip: with 7 nodes it is -12, beyond the end of the
    // tree.
    const Crafted crafted[] = {
        {"another magic", poke32(whole, 0, 0x12345678), "magic"},
        {"more polygons than the data holds", poke32(whole, 24, polyCount + 1), "differs"},
        {"a vertex count past the data", poke32(whole, 28, vertCount + 1000), "bytes, the data holds"},
        {"a polygon naming a vertex out of range",
         [&] {
             std::string s = whole;
             // Vertex indexes in a polygon are 16 bits wide, so poke32 would overwrite two of
             // them; 0xfff0 is 65520, far more than this tile has.
             const uint16_t bad = 0xfff0;
             std::memcpy(s.data() + kFileHeader + polys + offsetof(dtPoly, verts), &bad, 2);
             return fixUp(s);
         }(),
         "names a vertex out of range"},
        {"a tree escape past the end", poke32(whole, bvTree + offsetof(dtBVNode, i), -(bvNodes + 5)),
         "bounding-volume tree"},
    };
    for (const Crafted& c : crafted) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        NavMeshCache::ClearMemory();
        engine::CaptureSink log;
        engine::Log::AddSink(&log);
        NavMeshCache::Entry ignored;
        EXPECT_FALSE(NavMeshCache::Find(key, &ignored));
        // The sink lives on the stack and has to be removed before the end of this pass; the
        // checks in between do not return early.
        engine::Log::RemoveSink(&log);
        EXPECT_TRUE(log.Contains("is not a usable tile", engine::LogLevel::Warning));
        EXPECT_TRUE(log.Contains(c.why)) << (log.Lines().empty() ? "" : log.Lines().back().text);
        NavMeshCache::ClearMemory();
        const auto again = BakeArena();
        ASSERT_TRUE(again);
        std::vector<Vector3> path;
        again->CalculatePath({-6, 0, -6}, {-6, 0, 6}, &path);
        EXPECT_EQ(path, freshPath);
    }
    // Memory and variable are reset before the directory goes, so later bakes do not depend on it.
    NavMeshCache::ClearMemory();
    unsetenv("GATESLING_CACHE_DIR");
    std::filesystem::remove_all(dir);
}

TEST(NavMeshSettings, LoadsFieldsAndRejectsBadValues) {
    NavMeshSettings s;
    std::string error;
    ASSERT_TRUE(s.LoadFromJson(
        R"({"agentRadius": 0.3, "cellSize": 0.1, "walkableLayers": [0, 3], "jammedSpeed": 0.3})", "nav.json",
        &error))
        << error;
    EXPECT_FLOAT_EQ(s.agentRadius, 0.3f);
    EXPECT_FLOAT_EQ(s.jammedSpeed, 0.3f);
    EXPECT_FLOAT_EQ(s.cellSize, 0.1f);
    // The listed layers become bits of a mask: layers 0 and 3 give 1 + 8 = 9.
    EXPECT_EQ(s.walkableLayers, (1u << 0) | (1u << 3));
    struct Case {
        const char* json;
        const char* expected;
    };
    // Fields missing from the JSON keep their current values and are checked together with the new
    // ones. A jammedSpeed of 0.1 is a valid share by itself, but fails because it is not above the
    // jamClearAbove already in place.
    for (const Case& c : {Case{"{", "nav.json: /: not valid JSON"},
                          Case{R"({"cellSize": 0})", "/cellSize: expected a number > 0"},
                          Case{R"({"agentRadius": -1})", "/agentRadius: expected a number >= 0"},
                          Case{R"({"agentMaxSlope": 95})", "/agentMaxSlope: expected degrees below 90"},
                          Case{R"({"agentSpeed": 3})", "/agentSpeed: unknown setting"},
                          Case{R"({"walkableLayers": [40]})", "/walkableLayers/0: expected a layer number"},
                          Case{R"({"jammedSpeed": 1.5})", "/jammedSpeed: expected a share of full speed"},
                          Case{R"({"jammedSpeed": 0.1})", "/jamClearAbove: expected less than jammedSpeed"},
                          Case{R"({"jamBelow": 0.22})", "/jamBelow: expected at most jamClearAbove"},
                          Case{R"({"jamWindow": 0})", "/jamWindow: expected a number > 0"}}) {
        // Each row works on its own copy of the loaded settings, so one row cannot affect the
        // next.
        NavMeshSettings t = s;
        EXPECT_FALSE(t.LoadFromJson(c.json, "nav.json", &error)) << c.json;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // In the agentRadius row, a loader that stored values before checking them would leave -1
        // here.
        EXPECT_FLOAT_EQ(t.agentRadius, 0.3f) << "unchanged after a failure";
    }
}

}  // namespace
}  // namespace engine::nav
