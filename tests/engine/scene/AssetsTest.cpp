// JSON assets: field loading, templates and instantiation, nested templates, records, errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/app/TestHarness.h"
#include "engine/core/Paths.h"
#include "tests/engine/scene/TestComponents.h"

using namespace engine;
using gstest::AllFields;
using gstest::Journal;
using gstest::Recorder;

namespace {

// Points the assets root at a fresh temporary folder for the test's files.
struct AssetsTest : ::testing::Test {
    // gtest builds the fixture, and with it the harness, before this runs, so the assets root
    // changes under a live harness. The journal is shared by the tests and must start empty, or
    // the hook counts would include those of an earlier test.
    void SetUp() override {
        Journal().clear();
        // Read before the root is switched below, since TearDown has no other way to know it.
        _old = Paths::AssetsRoot();
        // The test's own name goes into the folder name, as in gs_assets_LoadsEveryFieldKind, so
        // two tests of this fixture do not share files.
        _root = std::filesystem::temp_directory_path() /
                ("gs_assets_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run may have left if it ended before TearDown; a missing folder
        // is no error here.
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "scenes");
        Paths::SetAssetsRoot(_root);
    }
    // Runs after a failed ASSERT too. The root is put back before the folder is deleted, so it
    // never names a folder that is gone. The harness, being a member, is destroyed only after
    // this.
    void TearDown() override {
        Paths::SetAssetsRoot(_old);
        std::filesystem::remove_all(_root);
    }
    // Takes a path relative to the temporary root, makes its folders and replaces earlier content.
    // The stream is a temporary, closed at the end of its statement, so a load on the next line
    // sees the full text.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((_root / path).parent_path());
        std::ofstream(_root / path) << text;
    }
    TestHarness h;
    std::filesystem::path _root, _old;
};

}  // namespace

TEST_F(AssetsTest, LoadsEveryFieldKind) {
    // Written before t.json is loaded, because the files it names are looked up during that load:
    // a missing prefab, for one, is a load error.
    Write("tuning.json", R"({"$type": "Tuning", "speed": 4, "stats": {"hp": 7}})");
    Write("hat.json", R"({"name": "Hat"})");
    // The component names the id "child" before the child appears in the text, so references must
    // resolve against the whole tree and not just what was read so far.
    Write("t.json", R"({
      "name": "Root", "id": "root", "layer": 9, "tag": "Enemy",
      "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
      "components": [{"type": "AllFields", "flag": true, "count": -5, "small": 200, "speed": 2.5, "precise": 0.125,
                      "title": "hello", "mood": "Angry", "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
                      "rotation": [0, 0, 0, 1], "color": "#ff000080", "numbers": [1, 2, 3],
                      "stats": {"hp": 3, "tags": ["a", "b"]}, "waves": [{"hp": 1}, {"armor": 2}],
                      "target": "root", "anchor": "child", "recorder": "child", "group": ["root", "child", null],
                      "tuning": "tuning.json", "prefab": "./hat.json"}],
      "children": [{"name": "Child", "id": "child", "components": [{"type": "Recorder"}]}]
    })");
    // Everything checked below (root, f, child) points into the template itself, not into a copy,
    // so t holds it for the length of the test.
    auto t = Assets::Load<Template>("t.json");
    GameObject& root = t->root();
    EXPECT_EQ(root.layer(), 9);
    EXPECT_EQ(root.tag(), "Enemy");
    EXPECT_EQ(root.transform().localScale(), Vector3(2, 2, 2));
    auto* f = root.GetComponent<AllFields>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->flag);
    EXPECT_EQ(f->count, -5);
    EXPECT_EQ(f->small, 200);
    // 2.5 and 0.125 have exact binary forms, so plain equality is enough here and on the next
    // line.
    EXPECT_EQ(f->speed, 2.5f);
    EXPECT_EQ(f->precise, 0.125);
    EXPECT_EQ(f->title, "hello");
    EXPECT_EQ(f->mood, gstest::Mood::Angry);
    EXPECT_EQ(f->v4, Vector4(1, 2, 3, 4));
    // Eight hex digits carry alpha last: 80 is 128, so alpha is 128 / 255, about 0.5.
    EXPECT_EQ(f->color, Color(1, 0, 0, 128 / 255.0f));
    EXPECT_EQ(f->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f->stats.tags.size(), 2u);
    // Fatal on a mismatch, because the next lines index the second element.
    ASSERT_EQ(f->waves.size(), 2u);
    EXPECT_EQ(f->waves[1].armor, 2.0f);
    EXPECT_EQ(f->waves[1].hp, 10) << "defaults stay for what the file omits";
    // Find may give null, so the result is tested before its object is taken.
    GameObject* child =
        root.transform().Find("Child") ? &root.transform().Find("Child")->gameObject() : nullptr;
    ASSERT_NE(child, nullptr);
    // One id serves several reference types. "child" gives the object's Transform for anchor and
    // its Recorder for recorder, while a GameObject reference such as this one takes the object
    // itself.
    EXPECT_EQ(f->target.get(), &root);
    EXPECT_EQ(f->anchor.get(), &child->transform());
    EXPECT_EQ(f->recorder.get(), child->GetComponent<Recorder>());
    ASSERT_EQ(f->group.size(), 3u);
    // A null in the list keeps its place as an empty reference, which is why the size is 3 and not
    // 2.
    EXPECT_FALSE(f->group[2]);
    EXPECT_EQ(f->tuning->speed, 4.0f);
    // Compares the pointers, not the contents: a second load of the same path must give the very
    // same object.
    EXPECT_EQ(f->tuning.shared(), Assets::Load<gstest::Tuning>("tuning.json")) << "assets are cached";
    // The leading "./" is dropped from the stored path, so both spellings name one asset.
    EXPECT_EQ(f->prefab.path(), "hat.json");
    // The child carries a Recorder, which would have logged its Awake here had it been live.
    EXPECT_EQ(Journal().size(), 0u) << "template objects run no hooks";
    EXPECT_EQ(FindObjectOfType<AllFields>(true), nullptr) << "template objects are not in any live scene";

    auto fields = InspectComponent(*f);
    // Joins type and value into one string to compare. An unknown name gives "missing", so the
    // check fails with a readable text.
    auto find = [&](const std::string& name) {
        for (auto& fi : fields)
            if (fi.name == name) return fi.type + " " + fi.value;
        return std::string("missing");
    };
    EXPECT_EQ(find("mood"), "enum Angry");
    EXPECT_EQ(find("v3"), "Vector3 (1, 2, 3)");
    // A reference is shown by the name of its target, "Root", not by the id "root" used in the
    // file.
    EXPECT_EQ(find("target"), "Ref<GameObject> \"Root\"");
    EXPECT_EQ(find("tuning"), "AssetRef<Tuning> tuning.json");
    EXPECT_EQ(find("waves"), "vector<record> [{hp=1, armor=0.5, tags=[]}, {hp=10, armor=2, tags=[]}]");
}

TEST_F(AssetsTest, InstantiateCopiesAndRemapsReferencesInsideTheTree) {
    // "brain" is the id of a component, not of an object, so the recorder field names its target
    // directly. The target, anchor and group fields name objects.
    Write("enemy.json", R"({
      "name": "Enemy", "id": "root",
      "components": [{"type": "AllFields", "target": "root", "anchor": "head", "recorder": "brain", "group": ["head"]}],
      "children": [{"name": "Head", "id": "head", "transform": {"position": [0, 1.5, 0]},
                    "components": [{"type": "Recorder", "id": "brain"}]}]
    })");
    auto t = Assets::Load<Template>("enemy.json");
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().SetPosition({10, 0, 0});
    // Two copies by two overloads, one under a parent and one at a given position and rotation.
    // With two, a reference left pointing at the template or at the other copy shows up below.
    GameObject* a = Instantiate(*t, &parent->transform());
    GameObject* b = Instantiate(*t, Vector3(0, 0, 5), math::Identity());

    for (GameObject* copy : {a, b}) {
        auto* f = copy->GetComponent<AllFields>();
        Transform* head = copy->transform().Find("Head");
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(f->target.get(), copy);
        EXPECT_EQ(f->anchor.get(), head);
        EXPECT_EQ(f->recorder.get(), head->gameObject().GetComponent<Recorder>());
        EXPECT_EQ(f->group[0].get(), &head->gameObject());
    }
    // The template root has no position of its own, so under the parent at x = 10 it lands at (10,
    // 0, 0).
    EXPECT_EQ(a->transform().position(), Vector3(10, 0, 0));
    // The head's local (0, 1.5, 0) is added to the copy's position (0, 0, 5).
    EXPECT_EQ(b->transform().Find("Head")->position(), Vector3(0, 1.5f, 5));
    // One Awake for each copy and none for the template's own head.
    EXPECT_EQ(gstest::CountOf("Head.Awake"), 2);
    EXPECT_EQ(t->root().GetComponent<AllFields>()->anchor->gameObject().scene(), t->root().scene())
        << "the template itself is untouched";

    // A reference to an object outside the copied tree is kept as it is.
    GameObject* outside = GameObject::Create("Outside");
    GameObject* original = GameObject::Create("Original");
    original->AddComponent<AllFields>()->target = Ref<GameObject>(outside);
    // This one points inside the tree, so unlike target it must move to the copy: the same
    // Instantiate call has to treat the two fields differently.
    original->GetComponent<AllFields>()->anchor = Ref<Transform>(&original->transform());
    GameObject* copy = Instantiate(*original);
    EXPECT_EQ(copy->GetComponent<AllFields>()->target.get(), outside);
    EXPECT_EQ(copy->GetComponent<AllFields>()->anchor.get(), &copy->transform());
}

TEST_F(AssetsTest, NestedTemplatesTakeOverrides) {
    // The id "hat" is used only within this file; guy.json gives the same object the id "cap" for
    // its own references.
    Write("hat.json",
          R"({"name": "Hat", "id": "hat", "components": [{"type": "AllFields", "target": "hat"}]})");
    // Name and transform replace those of the nested template, while the listed components are
    // added to it: the cap ends up with both the Recorder from here and the AllFields from
    // hat.json.
    Write("guy.json", R"({"name": "Guy", "children": [
        {"template": "hat.json", "name": "Cap", "id": "cap", "transform": {"position": [0, 2, 0]},
         "components": [{"type": "Recorder"}]}],
      "components": [{"type": "AllFields", "target": "cap"}]})");
    GameObject* guy = Instantiate(*Assets::Load<Template>("guy.json"));
    // Found by the overriding name; "Hat" is no longer in the tree.
    Transform* cap = guy->transform().Find("Cap");
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->position(), Vector3(0, 2, 0));
    EXPECT_NE(cap->gameObject().GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(cap->gameObject().GetComponent<AllFields>()->target.get(), &cap->gameObject())
        << "the nested template's own references point at the nested copy";
    EXPECT_EQ(guy->GetComponent<AllFields>()->target.get(), &cap->gameObject());
}

TEST_F(AssetsTest, ErrorsNameTheFileThePointerAndTheExpectation) {
    // The pointer is a JSON pointer compared in full, while message need only be part of the
    // error's text.
    struct Case {
        const char* json;
        const char* pointer;
        const char* message;
    };
    // The pointer goes down to the innermost bad value: in the waves case the second record fails,
    // giving /components/0/waves/1/hp. The last case is cut off, so there is no document to point
    // into and its pointer is empty. The id "me" does exist, but its object has no Recorder.
    const Case cases[] = {
        {R"({"components": [{"type": "AllFields", "speed": "fast"}]})", "/components/0/speed",
         "expected a number"},
        {R"({"components": [{"type": "AllFields", "sped": 1}]})", "/components/0/sped",
         "no field of this name in AllFields"},
        {R"({"components": [{"type": "Nope"}]})", "/components/0/type", "unknown component type \"Nope\""},
        {R"({"components": [{"type": "AllFields", "target": "ghost"}]})", "/components/0/target",
         "no object or component has the id \"ghost\""},
        {R"({"components": [{"type": "AllFields", "recorder": "me"}], "id": "me"})", "/components/0/recorder",
         "expected a reference to Recorder"},
        {R"({"components": [{"type": "AllFields", "mood": "Furious"}]})", "/components/0/mood",
         "expected one of Calm, Angry, Sleepy"},
        {R"({"components": [{"type": "AllFields", "color": "#12345"}]})", "/components/0/color", "#rrggbb"},
        {R"({"components": [{"type": "AllFields", "small": 300}]})", "/components/0/small",
         "in range of uint8"},
        {R"({"components": [{"type": "AllFields", "v3": [1, 2]}]})", "/components/0/v3",
         "array of 3 numbers"},
        {R"({"components": [{"type": "AllFields", "waves": [{"hp": 1}, {"hp": "x"}]}]})",
         "/components/0/waves/1/hp", "expected an integer"},
        {R"({"components": [{"type": "AllFields", "prefab": "missing.json"}]})", "/components/0/prefab",
         "missing.json: file not found"},
        {R"({"components": [{"type": "Marker", "speed": 1}]})", "/components/0/speed", "it has no fields"},
        {R"({"children": [{"name": "x", "layer": 40}]})", "/children/0/layer", "0..31"},
        {R"({"colour": "red"})", "/colour", "no object field of this name"},
        {R"({"children": [{"template": "bad.json"}]})", "/children/0/template", "refers to itself"},
        {R"({"transform": {"positon": [0, 0, 0]}})", "/transform/positon", "no transform field"},
        {R"({"components": [{"type": "AllFields",)", "", "invalid JSON at line 1"},
    };
    for (const Case& c : cases) {
        // Each case uses the same file name. The case that nests "bad.json" depends on it, as that
        // is how the file comes to refer to itself.
        Write("bad.json", c.json);
        // The path stays the same while the text changes, so the cache must not answer for an
        // earlier case.
        Assets::ClearCache();
        try {
            Assets::Load<Template>("bad.json");
            // Reached only if nothing was thrown. It is not fatal, so the remaining cases still
            // run.
            ADD_FAILURE() << "loaded: " << c.json;
        } catch (const AssetError& e) {
            EXPECT_EQ(e.file(), "bad.json") << c.json;
            EXPECT_EQ(e.pointer(), c.pointer) << c.json;
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
        }
    }
    // "x" is the child in the layer case; a failed load must leave nothing of it in the live
    // scene.
    EXPECT_EQ(GameObject::Find("x"), nullptr);
    // The file still holds the last, cut-off case. TryLoad answers with null where Load throws.
    EXPECT_EQ(Assets::TryLoad<Template>("bad.json"), nullptr);
    EXPECT_TRUE(h.log().Contains("bad.json", LogLevel::Error));
}

TEST_F(AssetsTest, RecordsLoadAsAssetsAndCheckTheirType) {
    Write("good.json", R"({"$type": "Tuning", "count": 9, "stats": {"tags": ["x"]}})");
    Write("wrong.json", R"({"$type": "Other", "count": 9})");
    auto good = Assets::Load<gstest::Tuning>("good.json");
    EXPECT_EQ(good->count, 9);
    // The file leaves speed out, so the default of 1 stays.
    EXPECT_EQ(good->speed, 1.0f);
    EXPECT_EQ(good->stats.tags, std::vector<std::string>{"x"});
    // Apart from "$type" the file is valid for Tuning, so only the type name can be the cause.
    EXPECT_THROW(Assets::Load<gstest::Tuning>("wrong.json"), AssetError);
    EXPECT_THROW(Assets::Load<gstest::Tuning>("../outside.json"), AssetError);
}

// Documented ranges and required fields: checked at load, the error names the file, the pointer
// and the rule; values at the bounds and omitted optional fields load.
TEST_F(AssetsTest, FieldRulesAreCheckedAtLoad) {
    // No "$type" here or in edge.json: without one, a file loads as the type the caller asks for.
    Write("tuning.json", R"({"count": 2})");
    // Each number sits on a bound: count and rate on the upper one, spread and steps on both, so
    // the ranges include their ends.
    Write("edge.json",
          R"({"count": 100, "rate": 10.5, "spread": [-1, 1], "steps": [0, 9], "tuning": "tuning.json"})");
    auto edge = Assets::Load<gstest::Bounded>("edge.json");
    EXPECT_EQ(edge->count, 100);
    EXPECT_EQ(edge->tuning->count, 2);
    struct Case {
        const char* json;
        const char* pointer;
        const char* message;
    };
    // Lists are checked element by element, so [0, 2] fails at /spread/1. 1e39 is too large for a
    // float, yet the message still shows it, so the range is tested before the value is narrowed.
    // A missing required field and a null one have different messages, and a wrong type is
    // reported as such, not as out of range.
    const Case cases[] = {
        {R"({"tuning": "tuning.json", "count": 2147483647})", "/count",
         "expected a number from 1 to 100, got 2147483647"},
        {R"({"tuning": "tuning.json", "count": 0})", "/count", "expected a number from 1 to 100, got 0"},
        {R"({"tuning": "tuning.json", "rate": -0.5})", "/rate", "expected a number from 0 to 10.5, got -0.5"},
        {R"({"tuning": "tuning.json", "rate": 1e39})", "/rate", "from 0 to 10.5, got 1e+39"},
        {R"({"tuning": "tuning.json", "spread": [0, 2]})", "/spread/1", "from -1 to 1, got 2"},
        {R"({"tuning": "tuning.json", "steps": [1, 2, -3]})", "/steps/2", "from 0 to 9, got -3"},
        {R"({"count": 5})", "/tuning", "required field (AssetRef<Tuning>) is missing"},
        {R"({"tuning": null})", "/tuning", "required field (AssetRef<Tuning>), got null"},
        {R"({"tuning": "tuning.json", "count": "many"})", "/count", "expected an integer"},
    };
    for (const Case& c : cases) {
        Write("bad.json", c.json);
        // This drops tuning.json too, which is still on disk and is read again when a case names
        // it.
        Assets::ClearCache();
        try {
            Assets::Load<gstest::Bounded>("bad.json");
            ADD_FAILURE() << "loaded: " << c.json;
        } catch (const AssetError& e) {
            EXPECT_EQ(e.file(), "bad.json") << c.json;
            EXPECT_EQ(e.pointer(), c.pointer) << c.json;
            EXPECT_NE(e.message().find(c.message), std::string::npos) << e.what();
        }
    }
    // A float out of float range is refused even without a rule (it would become infinity).
    Write("huge.json", R"({"components": [{"type": "AllFields", "speed": -1e39}]})");
    try {
        Assets::Load<Template>("huge.json");
        ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
        EXPECT_EQ(e.pointer(), "/components/0/speed");
        EXPECT_NE(e.message().find("within the range of float"), std::string::npos) << e.what();
    }
}

// Children nested twenty thousand deep: an error at the depth bound, not a stack overflow.
TEST_F(AssetsTest, DeeplyNestedObjectsAreAnErrorNotACrash) {
    // The openers, the inner {} and the closers balance, so the text is valid JSON and only the
    // nesting can make the load fail.
    std::string json;
    for (int i = 0; i < 20000; ++i) json += R"({"children": [)";
    json += "{}";
    for (int i = 0; i < 20000; ++i) json += "]}";
    Write("deep.json", json);
    try {
        Assets::Load<Template>("deep.json");
        ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
        EXPECT_EQ(e.file(), "deep.json");
        EXPECT_NE(e.message().find("objects nested deeper than 128 levels"), std::string::npos)
            << e.message();
    }
}

TEST_F(AssetsTest, SceneWithABadObjectStillLoadsTheRest) {
    // In "Bad" a valid Recorder comes before the unknown type, so the object fails after part of
    // it was read. "Also" is sound itself but refers to the failed object.
    Write("scenes/Mixed.json", R"({"objects": [
        {"name": "Good", "components": [{"type": "Recorder"}]},
        {"name": "Bad", "id": "bad", "components": [{"type": "Recorder"}, {"type": "Nope"}]},
        {"name": "Also", "components": [{"type": "AllFields", "target": "bad"}]}
      ], "settings": {"gravity": -9.81}})");
    // The load reports success despite the bad object; the problems show in loadErrors and the
    // log.
    ASSERT_TRUE(h.LoadScene("Mixed"));
    Scene& scene = SceneManager::ActiveScene();
    EXPECT_EQ(scene.name(), "Mixed");
    // "Good" and "Also"; the failed object is left out entirely.
    EXPECT_EQ(scene.rootCount(), 2);
    EXPECT_EQ(scene.loadErrors(), 2) << "the bad object and the reference to it";
    EXPECT_EQ(scene.settings().at("gravity").get<double>(), -9.81);
    EXPECT_TRUE(h.log().Contains("scenes/Mixed.json: /objects/1/components/1/type: unknown component type",
                                 LogLevel::Error));
    EXPECT_TRUE(h.log().Contains("scenes/Mixed.json: /objects/2/components/0/target", LogLevel::Error));
    // Its Recorder would have logged this if the object had been kept up to the point of failure.
    EXPECT_EQ(gstest::CountOf("Bad.Awake"), 0) << "a failed object runs no hooks";
    EXPECT_EQ(gstest::CountOf("Good.Awake"), 1);
    ASSERT_NE(GameObject::Find("Also"), nullptr);
    // The object stays, with the unresolved reference left empty.
    EXPECT_FALSE(GameObject::Find("Also")->GetComponent<AllFields>()->target);
}
