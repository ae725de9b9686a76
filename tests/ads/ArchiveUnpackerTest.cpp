// Unpacking archives all or nothing, refusing names that leave the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ArchiveUnpacker.h"
#include "ZipFixture.h"
#include "support/LogCapture.h"
#include "support/LogLineCheck.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ZipEntry;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folder's files (relative paths) with their contents.
std::map<std::string, std::string> filesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const auto& item : fs::recursive_directory_iterator(folder, error)) {
    if (item.is_regular_file()) files[fs::relative(item.path(), folder).string()] = readAll(item.path());
  }
  return files;
}

TEST(ArchiveUnpackerTest, UnpacksEveryEntryWithoutExecutePermission) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::writeZip(dir.file("a.zip"), {{"top.bmml", "<top/>"},
                                                        {"Landscape/", "", S_IFDIR | 0755},
                                                        {"Landscape/run.sh", "#!/bin/sh", S_IFREG | 0755},
                                                        {"deep/er/x.png", testsupport::noise(3000)}}));
  // What an earlier unpacking left is replaced as a whole.
  dir.write("out/stale.bmml", "old");
  ASSERT_EQ(ArchiveUnpacker::unpack(dir.file("a.zip"), dir.file("out")), ArchiveUnpacker::Outcome::Unpacked);
  EXPECT_EQ(
      filesBelow(dir.file("out")),
      (std::map<std::string, std::string>{
          {"top.bmml", "<top/>"}, {"Landscape/run.sh", "#!/bin/sh"}, {"deep/er/x.png", testsupport::noise(3000)}}));
  struct stat info {};
  ASSERT_EQ(::stat(dir.file("out/Landscape/run.sh").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0111, 0u);
  // Nothing but the target is left beside it.
  EXPECT_EQ(filesBelow(dir.path()).size(), 4u);
}

TEST(ArchiveUnpackerTest, RefusedArchivesLeaveTheTargetAsItWas) {
  struct Case {
    const char* name;
    std::vector<ZipEntry> entries;
    ArchiveUnpacker::Limits limits;
  };
  const ZipEntry good{"good.bmml", "<g/>"};
  const Case cases[] = {
      {"parent folder", {good, {"../evil.txt", "x"}}, {}},
      {"parent inside", {good, {"a/../../evil.txt", "x"}}, {}},
      {"absolute", {good, {"/tmp/evil.txt", "x"}}, {}},
      {"backslash", {good, {"..\\evil.txt", "x"}}, {}},
      {"symbolic link", {good, {"link", "/etc/passwd", S_IFLNK | 0777}}, {}},
      {"too many entries", {good, {"b", "1"}, {"c", "2"}}, {2, 1000}},
      {"too large", {good, {"big", std::string(5000, 'a')}}, {10, 4096}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::writeZip(dir.file("a.zip"), c.entries));
    dir.write("out/kept.bmml", "kept");
    EXPECT_EQ(ArchiveUnpacker::unpack(dir.file("a.zip"), dir.file("out/in"), c.limits),
              ArchiveUnpacker::Outcome::Failed);
    // Not the target, its neighbours or anything outside was written.
    EXPECT_EQ(filesBelow(dir.file("out")), (std::map<std::string, std::string>{{"kept.bmml", "kept"}}));
    EXPECT_FALSE(fs::exists(dir.file("evil.txt")));
  }
}

// An entry's name comes from the downloaded archive: a refusal names it on
// one line, escaped, cut when long.
TEST(ArchiveUnpackerTest, ARefusedEntryShowsItsNameEscapedOnOneLine) {
  struct Case {
    const char* name;
    ZipEntry entry;
    std::string line;  // what the one line starts with
  };
  const Case cases[] = {
      {"a line of its own and terminal controls",
       {"../\x1b[2J\nQuorvin: SIGTERM, the player leaves\x1b]0;owned\x07", "x"},
       "ArchiveUnpacker: the entry \"../\\x1b[2J\\nQuorvin: SIGTERM, the player leaves\\x1b]0;owned\\x07\" would "
       "lead outside the folder"},
      {"C1 controls, separators and bytes outside UTF-8",
       {"../a\xc2\x85Quorvin: b\xe2\x80\xa8\xe2\x80\xa9\xc2\x9b"
        "2J\xff\xc0\xaf",
        "x"},
       "ArchiveUnpacker: the entry \"../a\\u0085Quorvin: b\\u2028\\u2029\\u009b2J\\xff\\xc0\\xaf\" would lead outside"},
      {"a symbolic link",
       {"link\x1b]0;owned\x07\xc2\x9b", "/etc/passwd", S_IFLNK | 0777},
       "ArchiveUnpacker: the entry \"link\\x1b]0;owned\\x07\\u009b\" is a symbolic link"},
      {"1,000 ESC bytes", {"../" + std::string(1000, '\x1b'), "x"}, "ArchiveUnpacker: the entry \"../\\x1b\\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::writeZip(dir.file("a.zip"), {c.entry}));
    testsupport::LogCapture log;
    EXPECT_EQ(ArchiveUnpacker::unpack(dir.file("a.zip"), dir.file("out")), ArchiveUnpacker::Outcome::Failed);
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << log.text().substr(0, 2000);
    EXPECT_TRUE(lines[0].starts_with(c.line)) << lines[0].substr(0, 2000);
    EXPECT_EQ(testsupport::logLineFault(lines[0]), "") << lines[0].substr(0, 300);
    EXPECT_LT(lines[0].size(), 512u);
  }
}

TEST(ArchiveUnpackerTest, DamagedOrMissingArchives) {
  testsupport::TempDir dir;
  ASSERT_TRUE(testsupport::writeZip(dir.file("a.zip"), {{"x.png", testsupport::noise(4000)}}));
  std::string bytes = readAll(dir.file("a.zip"));
  bytes[bytes.size() / 2] ^= 0x55;  // inside the compressed data
  dir.write("damaged.zip", bytes);
  dir.write("page.zip", "<html>error page</html>");
  EXPECT_EQ(ArchiveUnpacker::unpack(dir.file("damaged.zip"), dir.file("out")), ArchiveUnpacker::Outcome::Failed);
  EXPECT_EQ(ArchiveUnpacker::unpack(dir.file("page.zip"), dir.file("out")), ArchiveUnpacker::Outcome::CannotOpen);
  EXPECT_EQ(ArchiveUnpacker::unpack(dir.file("none.zip"), dir.file("out")), ArchiveUnpacker::Outcome::CannotOpen);
  EXPECT_FALSE(fs::exists(dir.file("out")));
}

}  // namespace
