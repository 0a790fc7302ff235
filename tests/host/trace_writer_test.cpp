// The trace file: lines are kept while their frame runs and written as the next
// frame begins, so a process that dies mid-frame leaves every finished frame's lines;
// the close writes the rest.
#include "host/trace_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/director/director.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/platform_test_support.h"

namespace {

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class TraceWriterTest : public test::EngineTest {};

TEST_F(TraceWriterTest, AFinishedFramesLinesAreOnDiskBeforeTheClose) {
    platform_test::ScratchDir dir;
    const std::string path = dir / "t.jsonl";
    host::TraceWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(path, error)) << error;
    frames(1);
    eng::trace("first", {{"n", 1}});
    eng::trace("second", {{"n", 2}});
    EXPECT_TRUE(linesOf(path).empty()) << "kept while the frame runs";
    frames(1);
    auto lines = linesOf(path);
    ASSERT_EQ(lines.size(), 2u) << "written as the next frame begins";
    EXPECT_EQ(lines[0], R"({"t":0.03333333333,"frame":1,"ev":"first","n":1})");
    EXPECT_NE(lines[1].find(R"("ev":"second")"), std::string::npos);
    eng::trace("third");
    EXPECT_EQ(linesOf(path).size(), 2u);
    writer.close();
    lines = linesOf(path);
    ASSERT_EQ(lines.size(), 3u) << "the close writes the rest";
    EXPECT_NE(lines[2].find(R"("frame":2,"ev":"third")"), std::string::npos) << lines[2];
}

}  // namespace
