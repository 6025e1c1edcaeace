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
// lists them, of those open to the number of figures in view; taller than every level, or behind
// the camera, it is drawn in full.
TEST(FigureDetailSettings, AFigureTakesTheTightestLevelItIsUnder) {
    const FigureDetailSettings s = Settings(R"({"levels": [
        {"belowPixels": 24, "standIn": true},
        {"belowPixels": 64, "detailBias": 1},
        {"belowPixels": 40, "detailBias": 2, "skipBelowPixels": 2, "minFigures": 100}]})");
    struct Case {
        float pixels;
        int figures;
        int bias;  // -1: full detail
        bool standIn;
    };
    const Case cases[] = {{200, 500, -1, false}, {64, 500, -1, false}, {63.9f, 1, 1, false},
                          {40, 500, 1, false},   {39, 99, 1, false},   {39, 100, 2, false},
                          {24, 500, 2, false},   {23, 1, 0, true},     {0, 1, 0, true},
                          {-1, 500, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " px among " << c.figures);
        const FigureLevel* level = s.LevelFor(c.pixels, c.figures);
        ASSERT_EQ(level != nullptr, c.bias >= 0);
        if (!level) continue;
        EXPECT_EQ(level->detailBias, c.bias);
        EXPECT_EQ(level->standIn, c.standIn);
    }
    EXPECT_EQ(FigureDetailSettings{}.LevelFor(1, 1), nullptr);
    // A figure with no stand-in stays at the finest level under it that is none.
    ASSERT_NE(s.LevelFor(10, 500, false), nullptr);
    EXPECT_EQ(s.LevelFor(10, 500, false)->detailBias, 2);
    EXPECT_EQ(s.LevelFor(10, 1, false)->detailBias, 1);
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
