// The gallery tool renders its moments by playing the game (tools/gallery/make_gallery.py); here
// two of them are rendered afresh and the pixels that tools/gallery/moments.json names are checked,
// so an art or layout change that breaks the lobby or the settings screen shows up as a failure
// instead of as a silently wrong picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/render/Bitmap.h"

namespace {

namespace fs = std::filesystem;

nlohmann::json Moment(const std::string& name) {
    std::ifstream in(fs::path(GATESLING_SOURCE_DIR) / "tools/gallery/moments.json");
    const nlohmann::json table = nlohmann::json::parse(in);
    for (const auto& m : table["moments"])
        if (m["name"] == name) return m;
    ADD_FAILURE() << "no moment " << name;
    return {};
}

class GalleryTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GalleryTest, MomentRendersWithItsProbes) {
    const std::string name = GetParam();
    const nlohmann::json moment = Moment(name);
    ASSERT_TRUE(moment.contains("probes")) << name << " has no probes";
    const fs::path out =
        fs::temp_directory_path() / ("gs-gallery-test-" + name + "-" + std::to_string(::getpid()));
    fs::create_directories(out);
    const std::string cmd = "python3 '" + std::string(GATESLING_SOURCE_DIR) +
                            "/tools/gallery/make_gallery.py' --build '" + GATESLING_BUILD_DIR + "' --out '" +
                            out.string() + "' --only " + name + " > '" + (out / "log.txt").string() +
                            "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(out / "log.txt").rdbuf();

    std::string error;
    const engine::Bitmap image = engine::Bitmap::Load((out / (name + ".png")).string(), &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(image.width(), 360);
    EXPECT_EQ(image.height(), 640);
    for (const auto& probe : moment["probes"]) {
        const int x = static_cast<int>(probe["at"][0].get<float>() * static_cast<float>(image.width()));
        const int y = static_cast<int>(probe["at"][1].get<float>() * static_cast<float>(image.height()));
        const engine::Rgba8 p = image.At(x, y);
        const int tolerance = probe["tolerance"].get<int>();
        const int got[3] = {p.r, p.g, p.b};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], probe["rgb"][c].get<int>(), tolerance)
                << name << ": " << probe["what"].get<std::string>() << " at (" << x << ", " << y
                << ") channel " << c;
    }
    fs::remove_all(out);
}

INSTANTIATE_TEST_SUITE_P(Moments, GalleryTest, ::testing::Values("lobby", "settings"));

}  // namespace
