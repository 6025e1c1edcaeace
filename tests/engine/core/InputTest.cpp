/*
 * Drives Input with raw pointer and key events and checks the per-frame state it derives: down and
 * up edges that last one frame, a hold that spans frames, and mouse axes that measure movement
 * within a frame. Input is static, so each run begins with a Reset, and BeginFrame is the call
 * that expires edges and clears movement. Buttons and keys are wrapped in closures so that the
 * same sequences run over both. Key names are checked separately and need no input state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Input.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override {
        Input::SetObserver({});
        Input::Reset();
    }
};

// Mouse buttons and keys share the same edge rules; each row drives and reads one of them.
struct SwitchCase {
    std::string name;
    std::function<void()> press, release;
    std::function<bool()> down, held, up;
};

// The closures outlive the loops that create them, so they copy the button or key with [=]; a
// captured reference would dangle.
std::vector<SwitchCase> Switches() {
    std::vector<SwitchCase> cases;
    for (int button : {0, 2}) {
        cases.push_back({"button " + std::to_string(button),
                         [=] {
                             Input::PointerDown({10, 10}, button);
                         },
                         [=] {
                             Input::PointerUp({10, 10}, button);
                         },
                         [=] { return Input::GetMouseButtonDown(button); },
                         [=] { return Input::GetMouseButton(button); },
                         [=] { return Input::GetMouseButtonUp(button); }});
    }
    for (KeyCode key : {KeyCode::F1, KeyCode::BackQuote}) {
        cases.push_back({std::string(KeyCodeName(key)), [=] { Input::KeyDown(key); },
                         [=] { Input::KeyUp(key); }, [=] { return Input::GetKeyDown(key); },
                         [=] { return Input::GetKey(key); }, [=] { return Input::GetKeyUp(key); }});
    }
    return cases;
}

// Packs the three queries into one string in the order down, held, up. A press in the current
// frame reads "DH-", and a press and release within one frame reads "D-U".
std::string State(const SwitchCase& c) {
    return std::string(c.down() ? "D" : "-") + (c.held() ? "H" : "-") + (c.up() ? "U" : "-");
}

TEST_F(InputTest, EdgesLastOneFrameAndHoldLastsUntilRelease) {
    for (const SwitchCase& c : Switches()) {
        Input::Reset();
        std::vector<std::string> frames;
        Input::BeginFrame();
        c.press();
        frames.push_back(State(c));
        Input::BeginFrame();
        frames.push_back(State(c));
        Input::BeginFrame();
        c.press();  // a repeated press of a held switch makes no new edge
        frames.push_back(State(c));
        Input::BeginFrame();
        c.release();
        frames.push_back(State(c));
        Input::BeginFrame();
        c.release();  // nor does releasing a free one
        frames.push_back(State(c));
        EXPECT_EQ(frames, (std::vector<std::string>{"DH-", "-H-", "-H-", "--U", "---"})) << c.name;
    }
}

TEST_F(InputTest, PressAndReleaseWithinOneFrameReportBothEdges) {
    for (const SwitchCase& c : Switches()) {
        Input::Reset();
        Input::BeginFrame();
        c.press();
        c.release();
        EXPECT_EQ(State(c), "D-U") << c.name << ": a tap";
        // AnyKeyDown counts mouse buttons as well as keys, and still reports a press whose release
        // came in the same frame.
        EXPECT_TRUE(Input::AnyKeyDown()) << c.name;
        Input::BeginFrame();
        EXPECT_EQ(State(c), "---") << c.name;
        EXPECT_FALSE(Input::AnyKeyDown()) << c.name;

        // This press belongs to the previous frame, and its edge expires at the BeginFrame that
        // follows. The D in "DHU" therefore comes from the second press, after the release has
        // freed the switch.
        c.press();
        Input::BeginFrame();
        c.release();
        c.press();
        EXPECT_EQ(State(c), "DHU") << c.name << ": released and pressed again";
    }
}

TEST_F(InputTest, OutOfRangeButtonsAndKeysAreIgnored) {
    std::vector<InputEvent> seen;
    Input::SetObserver([&](const InputEvent& e) { seen.push_back(e); });
    Input::BeginFrame();
    // Buttons 3 and -1 lie just outside the valid range 0 to 2, as None and Count do for keys.
    Input::PointerDown({1, 1}, 3);
    Input::PointerDown({1, 1}, -1);
    Input::KeyDown(KeyCode::None);
    Input::KeyDown(KeyCode::Count);
    EXPECT_FALSE(Input::AnyKeyDown());
    // Queries have to check the range too and answer false for a button or key that does not
    // exist.
    EXPECT_FALSE(Input::GetMouseButton(3));
    EXPECT_FALSE(Input::GetKey(KeyCode::Count));
    EXPECT_TRUE(seen.empty()) << "invalid events must not reach a recording";
    // A valid key shows that the observer was installed, without which the empty list above would
    // prove nothing.
    Input::KeyDown(KeyCode::A);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].key, KeyCode::A);
}

TEST_F(InputTest, MouseAxesArePixelMovementSinceLastFrame) {
    Input::BeginFrame();
    Input::PointerMove({100, 100});  // first known position: no movement yet
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);

    Input::BeginFrame();
    Input::PointerMove({105, 90});
    Input::PointerMove({110, 80});
    // Movement adds up over the frame and is scaled by 0.1 per pixel: x goes from 100 to 110,
    // giving 1.0, and y from 100 to 80, giving -2.0.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -2.0f);
    EXPECT_EQ(Input::MousePosition(), Vector2(110, 80));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);

    // A frame without events clears the movement but keeps the position.
    Input::BeginFrame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::MousePosition(), Vector2(110, 80));

    // A touch landing elsewhere places the pointer; the drag after it and the lift count.
    Input::BeginFrame();
    Input::PointerDown({400, 400});
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    Input::PointerMove({410, 400});
    Input::PointerUp({420, 430});
    // Counting starts where the touch landed: 400 to 420 is 20 pixels, or 2.0, and y from 400 to
    // 430 gives 3.0. The jump from 110 to 400 is left out.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 3.0f);
}

TEST(KeyCodeTest, NamesRoundTripAndAliasesResolve) {
    // Covers each value from 1 up to but not including Count, so a key added to the enum without a
    // name fails here.
    for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i) {
        const auto key = static_cast<KeyCode>(i);
        ASSERT_FALSE(KeyCodeName(key).empty()) << i;
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(key)), key) << KeyCodeName(key);
    }
    // Lookup ignores case and accepts aliases, but only whole names: "Spacebar" and "10" do not
    // match on their beginnings. Unknown names, the empty name and the word "None" all give None.
    const std::pair<const char*, KeyCode> table[] = {
        {"F1", KeyCode::F1},         {"f12", KeyCode::F12},
        {"Space", KeyCode::Space},   {"escape", KeyCode::Escape},
        {"Esc", KeyCode::Escape},    {"Return", KeyCode::Return},
        {"Enter", KeyCode::Return},  {"a", KeyCode::A},
        {"Z", KeyCode::Z},           {"0", KeyCode::Alpha0},
        {"9", KeyCode::Alpha9},      {"Alpha9", KeyCode::Alpha9},
        {"Up", KeyCode::UpArrow},    {"LeftArrow", KeyCode::LeftArrow},
        {"/", KeyCode::Slash},       {"F13", KeyCode::None},
        {"", KeyCode::None},         {"None", KeyCode::None},
        {"Spacebar", KeyCode::None}, {"10", KeyCode::None},
    };
    for (const auto& [name, key] : table) EXPECT_EQ(KeyCodeFromName(name), key) << '"' << name << '"';
    EXPECT_EQ(KeyCodeName(KeyCode::Count), "");
}

}  // namespace
}  // namespace engine
