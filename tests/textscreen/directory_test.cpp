// Current, shared and program directories, the environment walk and FindFile.
#include "textscreen/directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"

namespace lumi::textscreen {
namespace {

namespace fs = std::filesystem;
using testing::Started;

// Two directories under a fresh temporary root: prog/ holds the program, shared/ is TALMO's.
struct Dirs {
  Dirs() {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/ldXXXXXX";  // a valid 8.3 name: its DOS form is itself, upper-cased
    root = mkdtemp(tmpl);
    fs::create_directories(root / "prog");
    fs::create_directories(root / "shared");
  }
  // Tests declare their Dirs before the Started, so the machine is destroyed before its
  // directories are removed.
  ~Dirs() { fs::remove_all(root); }
  void touch(const fs::path& p) { std::ofstream(p) << "x"; }
  // Turns a host path into the form the units report: /tmp/ldab12cd/prog becomes
  // C:\TMP\LDAB12CD\PROG. The cast to unsigned char is needed because toupper is undefined for
  // negative values.
  std::string dos(const fs::path& p) const {
    std::string s = "C:" + p.string();
    for (char& c : s) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  fs::path root;  // temporary directory
};

pc::MachineConfig withEnv(const Dirs& d, std::vector<std::string> env) {
  pc::MachineConfig c = Started::config("vga");
  c.programHostPath = (d.root / "prog" / "vpslides").string();
  c.environment = std::move(env);
  return c;
}

TEST(Environment, CountAndStringsAndProgramPath) {
  Dirs d;
  Started s(withEnv(d, {"PATH=C:\\DOS", "TALMO=C:\\X"}));
  // Strings count from 1, index 0 gives the program's own path, and an index past the last string
  // gives an empty text.
  EXPECT_EQ(EnvCount(*s.machine), 2);
  EXPECT_EQ(EnvStr(*s.machine, 2), "TALMO=C:\\X");
  EXPECT_EQ(EnvStr(*s.machine, 3), "");
  EXPECT_EQ(EnvStr(*s.machine, 0), d.dos(d.root / "prog" / "VPSLIDES.EXE"));
}

TEST(Directories, SharedAndProgramDirectories) {
  Dirs d;
  struct Case {
    std::vector<std::string> env;  // environment
    std::string shared;            // expected SharedDir
  };
  // The name must match exactly, in upper case and with no blank before the equals sign. A value
  // gains a closing backslash unless it has one, an empty value stays empty, and the last of two
  // TALMO entries wins.
  const Case cases[] = {
      {{"TALMO=C:\\PICS"}, "C:\\PICS\\"},
      {{"TALMO=C:\\PICS\\"}, "C:\\PICS\\"},
      {{"TALMO="}, ""},
      {{"talmo=C:\\PICS"}, ""},
      {{"TALMO=C:\\A", "TALMO=C:\\B"}, "C:\\B\\"},
      {{"TALMO =C:\\A"}, ""},
  };
  for (const Case& c : cases) {
    Started s(withEnv(d, c.env));
    EXPECT_EQ(s.ts.dirs.sharedDir, c.shared) << c.env[0];
    EXPECT_EQ(s.ts.dirs.programDir, d.dos(d.root / "prog") + "\\");
  }
}

TEST(Directories, ProgramDirFallsBackToSharedOnDosTwo) {
  Dirs d;
  pc::MachineConfig c = withEnv(d, {"TALMO=C:\\PICS"});
  // DOS 2 gives no program path, so index 0 is empty and the shared directory is used instead.
  c.dosMajor = 2;
  Started s(c);
  EXPECT_EQ(EnvStr(*s.machine, 0), "");
  EXPECT_EQ(s.ts.dirs.programDir, "C:\\PICS\\");
}

TEST(Directories, RootCurrentDirectoryIsThreeCharacters) {
  const fs::path was = fs::current_path();
  // The host's current directory belongs to the whole process, so it is changed only while the
  // units start and is put back before the check.
  fs::current_path("/");
  Started s(Started::config("vga"));
  fs::current_path(was);
  EXPECT_EQ(s.ts.dirs.currentDir, "C:\\");
}

TEST(FindFile, ProgramDirectoryFirstThenShared) {
  Dirs d;
  Started s(withEnv(d, {"TALMO=" + d.dos(d.root / "shared")}));
  EXPECT_FALSE(FindFile(s.ts, "VUPIX.CFG"));
  EXPECT_EQ(s.ts.dirs.foundFile, "");

  d.touch(d.root / "shared" / "VUPIX.CFG");
  ASSERT_TRUE(FindFile(s.ts, "VUPIX.CFG"));
  EXPECT_EQ(s.ts.dirs.foundFile, d.dos(d.root / "shared") + "\\VUPIX.CFG");

  d.touch(d.root / "prog" / "vupix.cfg");  // found whatever its case on disk
  // The shared copy still exists, so this result shows that the program directory is searched
  // first.
  ASSERT_TRUE(FindFile(s.ts, "VUPIX.CFG"));
  EXPECT_EQ(s.ts.dirs.foundFile, d.dos(d.root / "prog") + "\\VUPIX.CFG");
}

TEST(FindFile, NoDirectoriesMeansNoLookAtAll) {
  Dirs d;
  pc::MachineConfig c = withEnv(d, {});
  c.dosMajor = 2;
  Started s(c);
  // With neither directory known, FindFile returns before it touches foundFile, so the marker
  // survives. A search that looks and fails leaves the field empty.
  s.ts.dirs.foundFile = "KEPT";
  EXPECT_FALSE(FindFile(s.ts, "VUPIX.CFG"));
  EXPECT_EQ(s.ts.dirs.foundFile, "KEPT");
}

TEST(FindFile, AReadOnlyFileIsNotFoundInReadWriteMode) {
  Dirs d;
  Started s(withEnv(d, {}));
  d.touch(d.root / "prog" / "VUPIX.CFG");
  fs::permissions(d.root / "prog" / "VUPIX.CFG", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_FALSE(FindFile(s.ts, "VUPIX.CFG"));
  // Mode 0 asks for read access only, which the file's permissions do allow.
  s.ts.fileMode = 0;
  EXPECT_TRUE(FindFile(s.ts, "VUPIX.CFG"));
}

}  // namespace
}  // namespace lumi::textscreen
