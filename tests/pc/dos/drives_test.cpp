// Directories deeper than MS-DOS allows: each is the root of a drive of its own, and the
// drive letters work wherever DOS takes a name; C: stays the host root.
#include <string>

#include "pc/dos/command_words.h"
#include "pc/dos/dos_fixture.h"

namespace lumi::pc {
namespace {

// Seven levels of long names below the scratch directory: their aliases alone make the
// DOS form longer than the 63 characters a current directory may have.
const std::string kDeep =
    "first-level/second-level/third-level/fourth-level/fifth-level/sixth-level/seventh-level";

class DrivesTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    writeFile(kDeep + "/show.scr", "deep show");
    writeFile(kDeep + "/Pictures/cat.gif", "deep cat");
    writeFile(kDeep + "/longername.scr", "long name");
    writeFile("other/" + kDeep + "/vpslides", "program");
    writeFile("top.txt", "top");
    writeFile("shows/holiday.scr", "holiday");
    writeFile("pics/show.scr", "the wrong show");
    writeFile("pics/shows/my.scr", "my show");
    writeFile("longername.scr", "long name at the top");
    writeFile("a*b.scr", "star");
  }
};

TEST_F(DrivesTest, ADeepWorkingDirectoryIsTheRootOfDriveD) {
  DosConfig cfg;
  cfg.startDirectory = at(kDeep);
  Dos dos(bus_, cfg);
  EXPECT_EQ(dos.currentDrive(), 3);
  EXPECT_EQ(dos.currentDirectory(), "");
  EXPECT_EQ(readThrough(dos, "SHOW.SCR"), "deep show");
  EXPECT_EQ(readThrough(dos, "D:\\PICTURES\\CAT.GIF"), "deep cat");
  EXPECT_EQ(readThrough(dos, "d:longer~1.scr"), "long name");
  // ".." stops at the root of the drive, as on a drive made by SUBST.
  EXPECT_EQ(dos.hostPath("D:\\..\\..\\SHOW.SCR"), at(kDeep + "/show.scr"));
  // C: is still the whole host.
  EXPECT_EQ(dos.dosPath(at("top.txt")).substr(0, 3), "C:\\");
  EXPECT_EQ(readThrough(dos, dos.dosPath(at("top.txt"))), "top");
  EXPECT_EQ(dos.dosPath(at(kDeep + "/Pictures/cat.gif")), "D:\\PICTURES\\CAT.GIF");

  // Function 3Bh and 47h on the drive; the long C: form is too deep for a current directory.
  EXPECT_EQ(dos.setCurrentDirectory("PICTURES"), DosError::None);
  EXPECT_EQ(dos.currentDirectory(), "PICTURES");
  EXPECT_EQ(readThrough(dos, "CAT.GIF"), "deep cat");
  EXPECT_EQ(dos.setCurrentDirectory("D:\\"), DosError::None);
  EXPECT_EQ(dos.currentDirectory(), "");
  EXPECT_EQ(dos.setCurrentDirectory(hostToDos(at(kDeep))), DosError::PathNotFound);

  // Function 0Eh: C: keeps its own current directory.
  EXPECT_EQ(dos.setCurrentDrive(kDriveC), DosError::None);
  EXPECT_EQ(dos.currentDirectory(), "");
  EXPECT_EQ(readThrough(dos, "D:SHOW.SCR"), "deep show");
  EXPECT_EQ(dos.setCurrentDrive(4), DosError::InvalidDrive);
  EXPECT_EQ(dos.setCurrentDrive(3), DosError::None);
  EXPECT_EQ(readThrough(dos, "SHOW.SCR"), "deep show");

  // Create, rename, remove and search on the drive write where it leads.
  const DosResult<uint16_t> f = dos.create("D:\\NEW.TXT");
  ASSERT_TRUE(f.ok());
  dos.close(f.value);
  EXPECT_TRUE(exists(kDeep + "/NEW.TXT"));
  EXPECT_EQ(dos.rename("NEW.TXT", "D:\\PICTURES\\MOVED.TXT"), DosError::None);
  EXPECT_TRUE(exists(kDeep + "/Pictures/MOVED.TXT"));
  DosSearch search;
  const DosResult<DosDirEntry> first = dos.findFirst("D:\\PICTURES\\*.*", 0, search);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value.name, "MOVED.TXT");  // the host's order: upper case first
  const DosResult<DosDirEntry> next = dos.findNext(search);
  EXPECT_EQ(next.value.name, "CAT.GIF");
  EXPECT_EQ(next.value.size, 8u);
  EXPECT_EQ(dos.findNext(search).error, DosError::NoMoreFiles);
  EXPECT_EQ(dos.remove("D:PICTURES\\MOVED.TXT"), DosError::None);
  EXPECT_EQ(readThrough(dos, "E:\\SHOW.SCR"), "error 3");
}

TEST_F(DrivesTest, ProgramDirectoryAndGivenDrives) {
  DosConfig cfg;
  cfg.startDirectory = at(kDeep);
  cfg.programHostPath = at("other/" + kDeep + "/vpslides");
  Dos dos(bus_, cfg);
  EXPECT_EQ(dos.currentDrive(), 3);
  EXPECT_EQ(dos.programPath(), "E:\\VPSLIDES.EXE");
  EXPECT_EQ(dos.hostPath("E:VPSLIDES"), at("other/" + kDeep + "/vpslides"));

  // Drives given before the start keep their letters; the working directory shares one.
  DosConfig given;
  given.startDirectory = at(kDeep + "/Pictures");
  given.programHostPath = at(kDeep + "/vpslides");
  given.driveRoots = {at("other/" + kDeep), at(kDeep)};
  Dos second(bus_, given);
  EXPECT_EQ(second.programPath(), "E:\\VPSLIDES.EXE");
  EXPECT_EQ(second.currentDrive(), 4);
  EXPECT_EQ(second.currentDirectory(), "PICTURES");
  EXPECT_EQ(second.hostPath("D:\\VPSLIDES"), at("other/" + kDeep + "/vpslides"));

  // A shallow program directory stays on C:.
  DosConfig shallow;
  shallow.programHostPath = at("shows/vpslides");
  Dos third(bus_, shallow);
  EXPECT_EQ(third.programPath(), third.dosPath(at("shows")) + "\\VPSLIDES.EXE");
  EXPECT_EQ(third.programPath().substr(0, 3), "C:\\");
}

TEST_F(DrivesTest, CommandWordsNameTheFileTheyName) {
  const std::string top = [&] {
    DosNames names = makeDosNames(root_);
    return presentHostPath(names, root_, true, false);
  }();
  const struct {
    std::string cwd;   // relative to the scratch directory
    std::string word;  // "@" stands for the scratch directory
    std::optional<std::string> form;
    std::string host;  // what the form opens (or "error N"); "" for a directory
  } cases[] = {
      {"", "shows/holiday.scr", "SHOWS\\HOLIDAY.SCR", "holiday"},
      {"", "./shows/holiday.scr", "SHOWS\\HOLIDAY.SCR", "holiday"},
      {"", "@/shows/holiday.scr", top + "\\SHOWS\\HOLIDAY.SCR", "holiday"},
      {"shows", "~/holiday.scr", top + "\\SHOWS\\HOLIDAY.SCR", "holiday"},
      {"", "pics/shows/my.scr", "PICS\\SHOWS\\MY.SCR", "my show"},
      {"", "longername.scr", "LONGER~1.SCR", "long name at the top"},
      {"", "a*b.scr", "AB~1.SCR", "star"},
      {"", "shows/", "SHOWS\\", ""},
      {"", ".", ".\\", ""},
      {"shows", "../longername.scr", top + "\\LONGER~1.SCR", "long name at the top"},
      {"", kDeep + "/show.scr", "D:\\SHOW.SCR", "deep show"},
      {"", "@/" + kDeep + "/Pictures/", "D:\\", ""},  // a drive of its own
      {kDeep, "longername.scr", "LONGER~1.SCR", "long name"},
      {kDeep, "Pictures/cat.gif", "PICTURES\\CAT.GIF", "deep cat"},
      {kDeep, "@/top.txt", top + "\\TOP.TXT", "top"},
      // Paths naming nothing: the program finds nothing, and no other file.
      {"", "missing/x.scr", "MISSING\\X.SCR", "error 3"},
      {"", "pics/shows/missing-long-name.scr", "PICS\\SHOWS\\MISSING-LONG-NAME.SCR", "error 2"},
      {"", "@/shows/missing.scr", top + "\\SHOWS\\MISSING.SCR", "error 2"},
      {"", "@/no/such/dir/", top + "\\NO\\SUCH\\DIR\\", ""},
      {kDeep, "Pictures/missing.gif", "PICTURES\\MISSING.GIF", "error 2"},
      {"", "pics/sh*w.scr", "PICS\\SH*W.SCR", "error 2"},
      {"", "shows/holiday.scr/", "SHOWS\\HOLIDAY.SCR\\", ""},  // no directory: not found
      // Words that stay as typed.
      {"", "shows", std::nullopt, ""},
      {"", "missing.scrollable", std::nullopt, ""},
      {"", "/A", std::nullopt, ""},
      {"", "/P", std::nullopt, ""},
      {"", "/640", std::nullopt, ""},
      {"", "+C", std::nullopt, ""},
      {"", "#MS", std::nullopt, ""},
      {"", "-2", std::nullopt, ""},
      {"", "-machine=cga", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    std::string word = c.word;
    if (word[0] == '@') word.replace(0, 1, root_);
    SCOPED_TRACE("cwd '" + c.cwd + "', word '" + word + "'");
    const std::string cwd = at(c.cwd);
    DosNames names = makeDosNames(cwd);
    const std::optional<std::string> form = dosFormOfWord(names, word, cwd, at("shows"));
    EXPECT_EQ(form, c.form);
    if (!form || c.host.empty()) continue;
    EXPECT_EQ(form->find('/'), std::string::npos);
    // The machine started with the same drives reaches the very file.
    DosConfig cfg;
    cfg.startDirectory = cwd;
    cfg.driveRoots = extraDriveRoots(names);
    Dos dos(bus_, cfg);
    EXPECT_EQ(readThrough(dos, *form), c.host);
  }
}

TEST_F(DrivesTest, DirectoryValuesOfTheEnvironment) {
  DosNames names = makeDosNames(at(""));
  EXPECT_EQ(dosFormOfDirectoryValue(names, at(kDeep), ""), "D:\\");
  EXPECT_EQ(dosFormOfDirectoryValue(names, at(kDeep + "/Pictures"), ""), "D:\\PICTURES");
  EXPECT_EQ(dosFormOfDirectoryValue(names, "~/", at("shows")),
            presentHostPath(names, at("shows"), true, false));
  EXPECT_EQ(dosFormOfDirectoryValue(names, "C:\\LUMI", ""), std::nullopt);
  EXPECT_EQ(dosFormOfDirectoryValue(names, at("top.txt"), ""), std::nullopt);
  EXPECT_EQ(dosFormOfDirectoryValue(names, at("missing"), ""), std::nullopt);
  EXPECT_EQ(extraDriveRoots(names), std::vector<std::string>{at(kDeep)});
}

}  // namespace
}  // namespace lumi::pc
