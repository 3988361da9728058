// Writing a file whole: where the contents land when the name is a link (followed or
// replaced), the permissions a replaced file keeps and a new one gets, a link in a shared
// sticky directory that is not the user's, and a failed step that leaves the old file and
// nothing else.
#include "host/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lumi::host {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::error_code put(const fs::path& target, const std::string& text, bool followLink) {
  SafeWriteOptions options;
  options.followLink = followLink;
  return writeFileSafely(target, text.data(), text.size(), options);
}

class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("lumi safe " + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
  }
  void TearDown() override { fs::remove_all(dir_); }
  Names files(const fs::path& in) const {
    Names names;
    for (auto& e : fs::directory_iterator(in)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

TEST_F(SafeFileTest, LinksAreFollowedToTheirEndOrReplacedAsAsked) {
  const struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name in a/, what it points to
    bool follow;
    const char* written;  // the file that takes the text, from dir_
  } cases[] = {
      {"relative", {{"name", "../b/file"}}, true, "b/file"},
      {"absolute", {{"name", "ABS/b/file"}}, true, "b/file"},
      {"a chain", {{"name", "hop"}, {"hop", "../b/file"}}, true, "b/file"},
      {"pointing at nothing yet", {{"name", "../b/new"}}, true, "b/new"},
      {"not followed", {{"name", "../b/file"}}, false, "a/name"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "a");
    fs::remove_all(dir_ / "b");
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
    std::ofstream(dir_ / "b" / "file") << "old";
    ::chmod((dir_ / "b" / "file").c_str(), 0640);
    for (const auto& [name, to] : c.links) {
      const std::string target = to.rfind("ABS/", 0) == 0 ? (dir_ / to.substr(4)).string() : to;
      fs::create_symlink(target, dir_ / "a" / name);
    }
    ASSERT_FALSE(put(dir_ / "a" / "name", "new", c.follow)) << c.what;
    EXPECT_EQ(readAll(dir_ / c.written), "new") << c.what;
    EXPECT_EQ(fs::is_symlink(dir_ / "a" / "name"), c.follow) << c.what;
    if (std::string(c.written) == "b/file") {
      struct stat st {};
      ::stat((dir_ / "b" / "file").c_str(), &st);
      EXPECT_EQ(st.st_mode & 0777, 0640u) << c.what << ": the replaced file keeps its permissions";
    } else {
      EXPECT_EQ(readAll(dir_ / "b" / "file"), "old") << c.what;
    }
    Names all = files(dir_ / "a");
    for (const std::string& n : files(dir_ / "b")) all.push_back(n);
    for (const std::string& n : all) EXPECT_NE(n[0], '.') << c.what << ": " << n << " left behind";
  }
}

// The kernel follows a link in a directory like /tmp only when it is the user's own or
// the directory owner's; followed here by name, it must be refused likewise.
TEST_F(SafeFileTest, SomeoneElsesLinkInASharedDirectoryIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving the link another owner needs root";
  const fs::path shared = dir_ / "shared";
  fs::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  std::ofstream(dir_ / "b" / "file") << "old";
  fs::create_symlink(dir_ / "b" / "file", shared / "name");
  ASSERT_EQ(::lchown((shared / "name").c_str(), 12345, 12345), 0);
  EXPECT_EQ(put(shared / "name", "new", true), std::errc::permission_denied);
  EXPECT_EQ(readAll(dir_ / "b" / "file"), "old");
  EXPECT_EQ(files(shared), Names{"name"});
  // Not followed, the link is simply replaced.
  EXPECT_FALSE(put(shared / "name", "new", false));
  EXPECT_EQ(readAll(dir_ / "b" / "file"), "old");
}

TEST_F(SafeFileTest, FailedStepLeavesTheOldFileAndNothingElse) {
  std::ofstream(dir_ / "a" / "name") << "old";
  // A directory that appears under the name while the file is written: the last step fails.
  SafeFile f;
  ASSERT_FALSE(f.open(dir_ / "a" / "other"));
  ASSERT_FALSE(f.write("new", 3));
  fs::create_directories(dir_ / "a" / "other" / "inside");
  EXPECT_TRUE(f.commit());
  // Abandoned: dropped.
  SafeFile g;
  ASSERT_FALSE(g.open(dir_ / "a" / "name"));
  ASSERT_FALSE(g.write("new", 3));
  g.abandon();
  {
    SafeFile h;
    ASSERT_FALSE(h.open(dir_ / "a" / "name"));
  }
  EXPECT_EQ(readAll(dir_ / "a" / "name"), "old");
  EXPECT_EQ(files(dir_ / "a"), (Names{"name", "other"}));
  // A name in a directory that is not there.
  EXPECT_EQ(put(dir_ / "missing" / "name", "new", false), std::errc::no_such_file_or_directory);
}

TEST_F(SafeFileTest, ANewFileStaysReadableByItsOwnerWhateverTheUmask) {
  const mode_t before = ::umask(0777);
  const std::error_code ec = put(dir_ / "a" / "name", "new", false);
  ::umask(before);
  ASSERT_FALSE(ec);
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "a" / "name").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, static_cast<mode_t>(S_IRUSR | S_IWUSR));
  EXPECT_EQ(readAll(dir_ / "a" / "name"), "new");
}

// The message names the file as lumiscope's messages name it: a plain name as it is, one
// that holds a terminal command quoted, a C1 CSI (UTF-8 "\xc2\x9b") as much as an ESC.
TEST(WriteFailure, NamesTheFileSoThatNoTerminalCommandInItReachesTheTerminal) {
  const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
  EXPECT_EQ(writeFailure("/no dir/shot 1.png", missing), "cannot write /no dir/shot 1.png: " + missing.message());
  const std::string said = writeFailure("/no/a\033[2Jb\xc2\x9b" "31m.png", missing);
  EXPECT_EQ(said.find('\033'), std::string::npos) << said;
  EXPECT_EQ(said.find("\xc2\x9b"), std::string::npos) << said;
  EXPECT_EQ(said, "cannot write '/no/a'$'\\033''[2Jb'$'\\302\\233''31m.png': " + missing.message());
}

}  // namespace
}  // namespace lumi::host
