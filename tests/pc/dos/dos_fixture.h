// A scratch directory for the DOS tests, made current for the test's length, and a
// machine (clock, bus) to give a Dos.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pc/bus.h"
#include "pc/clock.h"
#include "pc/dos/dos.h"

namespace lumi::pc {

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    char tmpl[] = "/tmp/LdXXXXXX";  // mixed case: the DOS form differs from the host's
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ASSERT_EQ(::chdir(root_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(::chdir(oldCwd_.c_str()), 0);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Host path of something in the scratch directory.
  std::string at(const std::string& rel) const { return root_ + "/" + rel; }
  void writeFile(const std::string& rel, const std::string& content) const {
    std::filesystem::create_directories(std::filesystem::path(at(rel)).parent_path());
    std::ofstream(at(rel), std::ios::binary) << content;
  }
  std::string readFile(const std::string& rel) const {
    std::ifstream in(at(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // What a DOS name opens to (its first 64 bytes), or "error N".
  static std::string readThrough(Dos& dos, const std::string& name) {
    const DosResult<uint16_t> f = dos.open(name, OpenMode::Read);
    if (!f.ok()) return "error " + std::to_string(code(f.error));
    uint8_t buf[64] = {};
    const DosResult<uint32_t> n = dos.read(f.value, buf, sizeof buf);
    dos.close(f.value);
    return std::string(reinterpret_cast<char*>(buf), n.value);
  }
  bool exists(const std::string& rel) const { return std::filesystem::exists(at(rel)); }

  Clock clock_{ClockKind::Virtual, DateTime{}};
  Bus bus_{clock_};
  std::string root_;  // the scratch directory, current during the test

 private:
  std::string oldCwd_;  // restored afterwards
};

}  // namespace lumi::pc
