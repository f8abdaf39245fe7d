/*
 * Tests splitting text into lines and moving whole files to and from disk. The line test works in
 * memory from a table of texts. The file test writes one file twice in a temporary folder, reading
 * it back each time, then tries paths that must fail.
 */
#include "engine/platform/WholeFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The process id in the name keeps test processes that run at the same time out of each other's
// folder. The destructor passes an error_code so that a failed removal does not throw.
struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("tesk-wholefile-" + std::to_string(getpid()));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::string line; eng::NextLine(text, at, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

// The harness's scripts and the renderer's cache file are read line by line as the standard
// library's getline reads them.
TEST(WholeFile, LinesSplitAsGetlineSplitsThem) {
    // The last text gives its length, 11, because a string built from the bare literal would end
    // at the nul.
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\ntwo", {"one", "two"}},
        {"\n\nthree\n", {"", "", "three"}},
        {"crlf\r\nkeeps its return\r\n", {"crlf\r", "keeps its return\r"}},
        {std::string("nul\0inside\n", 11), {std::string("nul\0inside", 10)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(c.text), c.lines) << "text: " << c.text;
}

TEST(WholeFile, TextComesBackByteForByteAndWhatCannotBeReadIsNothing) {
    TempFolder dir;
    const std::string file = (dir.path / "bytes.bin").string();
    std::string bytes;
    // 7 shares no factor with 256, so the bytes run through all 256 values, nul and both line-end
    // characters included.
    for (int i = 0; i < 20000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    ASSERT_TRUE(eng::WriteAllText(file, bytes));
    EXPECT_EQ(eng::ReadAllText(file), bytes);
    // A shorter text replaces the longer one whole.
    ASSERT_TRUE(eng::WriteAllText(file, "short"));
    EXPECT_EQ(eng::ReadAllText(file), "short");

    EXPECT_EQ(eng::ReadAllText((dir.path / "missing").string()), std::nullopt);
    EXPECT_EQ(eng::ReadAllText(dir.path.string()), std::nullopt) << "a folder reads as nothing, not as empty";
    EXPECT_FALSE(eng::WriteAllText((dir.path / "no" / "such" / "folder").string(), "x"));
    EXPECT_FALSE(eng::WriteAllText(dir.path.string(), "x"));
}
