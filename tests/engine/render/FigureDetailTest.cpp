#include <gtest/gtest.h>

#include "engine/render/FigureDetail.h"

namespace engine {
namespace {

FigureDetailSettings Settings(const char* json) {
    FigureDetailSettings s;
    std::string error;
    EXPECT_TRUE(s.Load(nlohmann::json::parse(json), "figure_detail.json", &error)) << error;
    return s;
}

// A figure takes the level with the smallest belowPixels it is under, in whatever order the file
// lists them; taller than every level it is drawn in full.
TEST(FigureDetailSettings, AFigureTakesTheTightestLevelItIsUnder) {
    const FigureDetailSettings s = Settings(R"({"levels": [
        {"belowPixels": 24, "standIn": true},
        {"belowPixels": 64, "detailBias": 1},
        {"belowPixels": 40, "detailBias": 2, "skipBelowPixels": 2}]})");
    struct Case {
        float pixels;
        int bias;  // -1: full detail
        bool standIn;
    };
    const Case cases[] = {{200, -1, false}, {64, -1, false}, {63.9f, 1, false}, {40, 1, false},
                          {39, 2, false},   {24, 2, false},  {23, 0, true},     {0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " px");
        const FigureLevel* level = s.LevelFor(c.pixels);
        ASSERT_EQ(level != nullptr, c.bias >= 0);
        if (!level) continue;
        EXPECT_EQ(level->detailBias, c.bias);
        EXPECT_EQ(level->standIn, c.standIn);
    }
    EXPECT_EQ(FigureDetailSettings{}.LevelFor(1), nullptr);
}

// A bad file names what was wrong and leaves the settings as they were.
TEST(FigureDetailSettings, BadLevelsAreRefusedByName) {
    struct Case {
        const char* json;
        const char* named;
    };
    const Case cases[] = {
        {R"({"levels": [{"belowPixels": 30, "detailBias": 4}]})", "/levels/0/detailBias"},
        {R"({"levels": [{"belowPixels": -1}]})", "/levels/0/belowPixels"},
        {R"({"levels": [{"belowPixels": 30, "standin": true}]})", "standin"},
        {R"({"levels": [{"belowPixels": 30}, {"belowPixels": 30, "standIn": true}]})", "/levels/1"},
        {R"({"level": []})", "level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        FigureDetailSettings s = Settings(R"({"levels": [{"belowPixels": 50, "standIn": true}]})");
        std::string error;
        EXPECT_FALSE(s.Load(nlohmann::json::parse(c.json), "figure_detail.json", &error));
        EXPECT_NE(error.find("figure_detail.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        ASSERT_EQ(s.levels.size(), 1u);
        EXPECT_TRUE(s.levels[0].standIn);
    }
}

}  // namespace
}  // namespace engine
