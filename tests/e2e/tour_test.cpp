// The picture tour keeps running: a tour of the whole trip writes a contact sheet with one
// tile per scene class the run visited, its list and the trace. No pixels are compared.
#include "host/tour.h"

#include <gtest/gtest.h>
#include <jansson.h>

#include <fstream>
#include <set>
#include <string>

#include "tests/e2e/voyage_run.h"
#include "tests/support/platform_test_support.h"

namespace {

using platform_test::ScratchDir;

// Width and height from a PNG's header (IHDR, big-endian, at bytes 16 and 20).
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    auto be = [&](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    if (!in || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
    return {be(16), be(20)};
}

TEST(Tour, TheSheetHasOneTilePerSceneVisited) {
    ScratchDir dir;
    // The whole trip, as tools/tour.sh plays it.
    auto r = e2e::runVoyage("--headless --data " + dir.path() + "/data --script " +
                            VOYAGE_SOURCE_DIR "/tests/e2e/whole_trip.script --tour " + dir.path() +
                            "/tour");
    ASSERT_EQ(r.status, 0) << r.output;

    e2e::Trace trace(dir / "tour/trace.jsonl");
    std::set<std::string> scenes;
    for (const auto& l : trace.lines()) {
        if (l.ev() == "scene") scenes.insert(l.str("name"));
    }
    // The launch's scenes, the story, the map, ten activities and the photo result.
    EXPECT_GE(scenes.size(), 16u);

    json_error_t err;
    json_t* list = json_load_file((dir / "tour/tiles.json").c_str(), 0, &err);
    ASSERT_TRUE(json_is_array(list)) << err.text;
    std::set<std::string> pictured;
    size_t i;
    json_t* tile;
    json_array_foreach(list, i, tile) {
        pictured.insert(json_string_value(json_object_get(tile, "scene")));
    }
    EXPECT_EQ(json_array_size(list), scenes.size());
    EXPECT_EQ(pictured, scenes);

    auto [w, h] = pngSize(dir / "tour/sheet.png");
    const int count = static_cast<int>(json_array_size(list));
    const int columns = std::min(host::Tour::kColumns, count);
    const int rows = (count + columns - 1) / columns;
    EXPECT_EQ(w, host::Tour::kGap + columns * (host::Tour::kTileW + host::Tour::kGap));
    EXPECT_EQ(
        h, host::Tour::kGap + rows * (host::Tour::kTileH + host::Tour::kLabelH + host::Tour::kGap));
    json_decref(list);
}

}  // namespace
