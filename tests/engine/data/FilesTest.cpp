#include "engine/data/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Text.h"
#include "tests/support/FreshDir.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path = hw::test::FreshTempDir("hw-files");
    ~Folder() { fs::remove_all(path); }
    fs::path Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
        return path / name;
    }
    fs::path Fifo(const std::string& name) const {
        const fs::path p = path / name;
        EXPECT_EQ(mkfifo(p.c_str(), 0600), 0);
        return p;
    }
    // Every entry, with a plain file's bytes: what a failed write must leave as it was.
    std::string Listing() const {
        std::vector<std::string> lines;
        for (const auto& e : fs::directory_iterator(path)) {
            std::string s = e.path().filename().string();
            if (e.is_regular_file()) {
                std::ifstream in(e.path(), std::ios::binary);
                std::stringstream b;
                b << in.rdbuf();
                s += '=';
                s += b.str();
            } else if (e.is_fifo()) {
                s += " (pipe)";
            }
            lines.push_back(s + "\n");
        }
        std::sort(lines.begin(), lines.end());
        std::string all;
        for (const std::string& line : lines) all += line;
        return all;
    }
};

// A read that opened a pipe with no writer would never come back; every refusal must be
// immediate, so the whole table runs in well under the time any blocking read would take.
TEST(FilesTest, ReadsOnlyPlainFilesAndOnlyUpToTheBound) {
    Folder dir;
    const fs::path ten = dir.Write("ten", "0123456789");
    const fs::path empty = dir.Write("empty", "");
    const fs::path pipe = dir.Fifo("pipe");
    fs::create_directory(dir.path / "sub");
    struct Case {
        fs::path file;
        std::uint64_t bound;
        bool ok;
        std::string says;  // the error, or the bytes read
    } cases[] = {
        {ten, 10, true, "0123456789"},
        {empty, 10, true, ""},
        {ten, 9, false, "the file is larger than 9 bytes"},
        {pipe, 1 << 20, false, "is a named pipe, not a plain file"},
        {dir.path / "sub", 1 << 20, false, "is a folder, not a plain file"},
        {"/dev/zero", 1 << 20, false, "is a device, not a plain file"},
        {dir.path / "nothing", 1 << 20, false, "cannot read it (No such file or directory)"},
        // The kernel calls this file empty; only the read finds out how much it holds.
        {"/proc/self/maps", 16, false, "the file is larger than 16 bytes"},
    };
    for (const Case& c : cases) {
        std::string out = "untouched", error;
        const bool ok = hw::ReadWholeFile(c.file, c.bound, out, error);
        EXPECT_EQ(ok, c.ok) << c.file;
        EXPECT_EQ(ok ? out : error, c.says) << c.file;
    }
}

TEST(FilesTest, SameFileComparesWhatIsThereAndWhereNewFilesWouldGo) {
    Folder dir;
    const fs::path a = dir.Write("a", "x");
    const fs::path b = dir.Write("b", "x");
    fs::create_hard_link(a, dir.path / "link");
    struct Case {
        fs::path one, two;
        bool same;
    } cases[] = {
        {a, a, true},
        {a, dir.path / "." / "a", true},
        {a, dir.path / "link", true},
        {a, b, false},
        {dir.path / "new", dir.path / "sub" / ".." / "new", true},
        {dir.path / "new", dir.path / "other", false},
        {a, dir.path / "new", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hw::SameFile(c.one, c.two), c.same) << c.one << " " << c.two;
}

// A file is written only where it can be made, and only over a plain file; the early check and
// the write itself agree, and a write that is refused or fails leaves the folder as it was.
TEST(FilesTest, ReplacesOnlyPlainFilesAndLeavesNothingBehind) {
    Folder dir;
    const fs::path old = dir.Write("old.txt", "old");
    const fs::path pipe = dir.Fifo("pipe");
    fs::create_directory(dir.path / "sub");
    struct Case {
        fs::path target;
        const char* cannot;  // what CannotWrite says, empty when the write goes ahead
    } cases[] = {
        {old, ""},
        {dir.path / "new.txt", ""},
        {pipe, " is a named pipe, not a plain file; only a plain file is replaced"},
        {"/dev/full", " is a device, not a plain file; only a plain file is replaced"},
        {dir.path / "sub", " is a folder; give a file name in it"},
        {dir.path / "missing" / "x", ": the folder "},
        // Root may write anywhere by permission, but this folder takes no file at all.
        {"/proc/x.png", ": the folder \"/proc\" takes no new file"},
    };
    for (const Case& c : cases) {
        const std::string cannot = hw::CannotWrite(c.target);
        EXPECT_TRUE(cannot.starts_with(c.cannot)) << c.target << ": " << cannot;
        EXPECT_EQ(cannot.empty(), std::string(c.cannot).empty()) << c.target << ": " << cannot;
        const std::string before = dir.Listing();
        std::string error;
        const bool written = hw::ReplaceFile(c.target, "new bytes", error);
        EXPECT_EQ(written, cannot.empty()) << c.target << ": " << error;
        if (written) {
            std::ifstream in(c.target, std::ios::binary);
            std::stringstream got;
            got << in.rdbuf();
            EXPECT_EQ(got.str(), "new bytes") << c.target;
            EXPECT_TRUE(fs::is_regular_file(c.target));
        } else {
            EXPECT_FALSE(error.empty()) << c.target;
            EXPECT_EQ(dir.Listing(), before) << c.target;
        }
    }
    // The written files are all that is new: no temporary file is left beside them.
    EXPECT_EQ(dir.Listing(), "new.txt=new bytes\nold.txt=new bytes\npipe (pipe)\nsub\n");
}

TEST(FilesTest, MessagesKeepOutsideTextOnOneLine) {
    struct Case {
        std::string text, escaped, quoted;
    } cases[] = {
        {"plain name.json", "plain name.json", "\"plain name.json\""},
        {"two\nlines\r\ttab", "two\\nlines\\r\\ttab", "\"two\\nlines\\r\\ttab\""},
        {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f", "\"\\x1b[31mred\\x7f\""},
        {"say \"hi\" \\ bye", "say \"hi\" \\\\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {std::string("nul\0byte", 8), "nul\\x00byte", "\"nul\\x00byte\""},
        {"été", "été", "\"été\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hw::Escaped(c.text), c.escaped);
        EXPECT_EQ(hw::Quoted(c.text), c.quoted);
    }
}

}  // namespace
