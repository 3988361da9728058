// DOS names reach host files case-insensitively, by every form of name DOS accepts.
#include <optional>

#include "pc/dos/dos_fixture.h"
#include "pc/dos/paths.h"

namespace lumi::pc {
namespace {

// Checks how DOS names are resolved against mixed-case files in a scratch directory, and how host
// paths turn back into DOS form. The fixture plants the files once the base class has set up; the
// tests then build their own Dos objects and compare hostPath, dosPath and the current directory
// with host paths from at() or with dosRoot(). Twin.txt and twin.txt have to be two separate
// files, so the scratch directory needs a case-sensitive file system.
class NamesTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    writeFile("Pictures/Cat.GIF", "cat");
    writeFile("Pictures/sub/deep.txt", "deep");
    writeFile("readme.TXT", "readme");
    writeFile("Twin.txt", "upper twin");
    writeFile("twin.txt", "lower twin");
  }
  // The DOS form of the scratch directory, e.g. C:\TMP\LUMIDOSAB12CD.
  std::string dosRoot() const { return hostToDos(root_); }
};

struct NameCase {
  const char* cwd;                  // current directory, relative to the scratch directory
  std::string name;                 // DOS name; "@" stands for the scratch directory's
  // A value here does not promise that the open succeeds: PICTURES\New.Gif has a host path yet
  // gives FileNotFound, and the directory PICTURES gives AccessDenied.
  std::optional<std::string> host;  // host file it names, relative; nullopt: none
  DosError openError;               // what opening it for reading gives
};

TEST_F(NamesTest, NamesMapToHostFiles) {
  const std::string rootNoDrive = dosRoot().substr(2);
  const NameCase cases[] = {
      {"", "PICTURES\\CAT.GIF", "Pictures/Cat.GIF", DosError::None},
      {"", "pictures/cat.gif", "Pictures/Cat.GIF", DosError::None},
      {"", "Pictures\\Sub/DEEP.TXT", "Pictures/sub/deep.txt", DosError::None},
      {"", "C:PICTURES\\CAT.GIF", "Pictures/Cat.GIF", DosError::None},
      {"", "c:pictures\\cat.gif", "Pictures/Cat.GIF", DosError::None},
      {"", "@\\PICTURES\\CAT.GIF", "Pictures/Cat.GIF", DosError::None},
      {"", "PICTURES\\\\CAT.GIF", "Pictures/Cat.GIF", DosError::None},
      {"", ".\\PICTURES\\.\\SUB\\..\\CAT.GIF", "Pictures/Cat.GIF", DosError::None},
      {"Pictures/sub", "..\\CAT.GIF", "Pictures/Cat.GIF", DosError::None},
      {"Pictures/sub", "..\\..\\README.TXT", "readme.TXT", DosError::None},
      {"Pictures/sub", "DEEP.TXT", "Pictures/sub/deep.txt", DosError::None},
      {"Pictures", "C:SUB\\DEEP.TXT", "Pictures/sub/deep.txt", DosError::None},
      {"Pictures", "\\" + rootNoDrive.substr(1) + "\\README.TXT", "readme.TXT", DosError::None},
      // Names that differ only in case: an exact match, else the first in sorted order.
      {"", "twin.txt", "twin.txt", DosError::None},
      {"", "TWIN.TXT", "Twin.txt", DosError::None},
      {"", "tWIN.TXT", "Twin.txt", DosError::None},
      // A new name keeps the spelling given.
      {"", "PICTURES\\New.Gif", "Pictures/New.Gif", DosError::FileNotFound},
      {"", "NOSUCH\\CAT.GIF", std::nullopt, DosError::PathNotFound},
      {"", "PICTURES\\NOSUCH\\CAT.GIF", std::nullopt, DosError::PathNotFound},
      {"", "README.TXT\\CAT.GIF", std::nullopt, DosError::PathNotFound},
      {"", "D:\\CAT.GIF", std::nullopt, DosError::PathNotFound},
      {"", "A:README.TXT", std::nullopt, DosError::PathNotFound},
      {"", "PIC*.GIF", std::nullopt, DosError::FileNotFound},
      {"", "PICTURES\\CAT?.GIF", std::nullopt, DosError::FileNotFound},
      {"", "PICT?RES\\CAT.GIF", std::nullopt, DosError::PathNotFound},
      {"", "README.TXT|LS", std::nullopt, DosError::FileNotFound},
      {"", "", std::nullopt, DosError::FileNotFound},
      {"", std::string("README.TXT\0X", 12), std::nullopt, DosError::FileNotFound},
      // Directories are not files.
      {"", "PICTURES", "Pictures", DosError::AccessDenied},
      {"", "PICTURES\\", "Pictures", DosError::AccessDenied},
  };
  for (const NameCase& c : cases) {
    std::string name = c.name;
    // Replaces the first "@" alone. The position is scoped to this if statement, so the calls to
    // at() further down still mean the path helper.
    if (const size_t at = name.find('@'); at != std::string::npos) {
      name.replace(at, 1, dosRoot());
    }
    SCOPED_TRACE("cwd '" + std::string(c.cwd) + "', name '" + name + "'");
    DosConfig cfg;
    cfg.startDirectory = at(c.cwd);
    Dos dos(bus_, cfg);
    const std::optional<std::string> host = dos.hostPath(name);
    if (c.host) {
      ASSERT_TRUE(host.has_value());
      EXPECT_EQ(*host, at(*c.host));
    } else {
      EXPECT_FALSE(host.has_value());
    }
    // Opens by the DOS name again, not by the host path just found, so both ways of resolving it
    // have to agree.
    const DosResult<uint16_t> f = dos.open(name, OpenMode::Read);
    EXPECT_EQ(f.error, c.openError);
    if (f.ok()) {
      // The handle reads the file the name stands for.
      uint8_t buf[32] = {};
      // One read is enough: the longest planted texts, such as "upper twin", have 10 bytes. The
      // string below is built from the returned count, which keeps the zeros left in the buffer
      // out of the comparison.
      const DosResult<uint32_t> n = dos.read(f.value, buf, sizeof buf);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), n.value), readFile(*c.host));
      EXPECT_EQ(dos.close(f.value), DosError::None);
    }
  }
}

TEST_F(NamesTest, DotDotStopsAtTheRoot) {
  Dos dos(bus_, DosConfig{});
  EXPECT_EQ(dos.hostPath("C:\\..\\..\\"), "/");
  // The lower case comes from the host's own /tmp directory; a last part with no match on the host
  // would keep the spelling given, as New.Gif does above.
  EXPECT_EQ(dos.hostPath("\\..\\TMP"), "/tmp");
}

TEST_F(NamesTest, CurrentDirectoryIsTheHostWorkingDirectoryInDosForm) {
  Dos dos(bus_, DosConfig{});
  EXPECT_EQ(dos.currentDrive(), kDriveC);
  // With no start directory configured, Dos begins in the process's working directory, which has
  // to be the scratch directory for this to hold.
  EXPECT_EQ("C:\\" + dos.currentDirectory(), dosRoot());
  EXPECT_EQ(dos.currentDirectory().find_first_of("abcdefghijklmnopqrstuvwxyz/"), std::string::npos);
  EXPECT_EQ(dos.currentDirectory().front(), 'T');  // no drive, no leading backslash

  EXPECT_EQ(dos.setCurrentDirectory("pictures\\SUB"), DosError::None);
  EXPECT_EQ(dos.currentDirectory(), dosRoot().substr(3) + "\\PICTURES\\SUB");
  EXPECT_EQ(dos.hostPath("DEEP.TXT"), at("Pictures/sub/deep.txt"));

  EXPECT_EQ(dos.setCurrentDirectory("C:\\"), DosError::None);
  EXPECT_EQ(dos.currentDirectory(), "");
  // A relative host path is taken from the DOS current directory, now the root, so "tmp" means
  // /tmp and not a name inside the scratch directory.
  EXPECT_EQ(dos.dosPath("tmp"), "C:\\TMP");

  // Back to the start as an editor does at its end; "C:" alone changes nothing.
  EXPECT_EQ(dos.setCurrentDirectory(dosRoot()), DosError::None);
  EXPECT_EQ(dos.setCurrentDirectory("C:"), DosError::None);
  EXPECT_EQ("C:\\" + dos.currentDirectory(), dosRoot());

  // A missing directory, a plain file, another drive, an empty name and a wildcard all give the
  // same error, and a refused change leaves the current directory as it was. Unlike "C:", the
  // empty name is an error.
  for (const char* bad : {"NOSUCH", "README.TXT", "D:\\", "", "PICT*"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(dos.setCurrentDirectory(bad), DosError::PathNotFound);
    EXPECT_EQ("C:\\" + dos.currentDirectory(), dosRoot());
  }
  EXPECT_EQ(dos.setCurrentDrive(kDriveC), DosError::None);
  EXPECT_EQ(dos.setCurrentDrive(0), DosError::InvalidDrive);
  EXPECT_EQ(dos.setCurrentDrive(3), DosError::InvalidDrive);
}

TEST_F(NamesTest, DosPathsOfHostPaths) {
  Dos dos(bus_, DosConfig{});
  EXPECT_EQ(dos.dosPath("/"), "C:\\");
  EXPECT_EQ(dos.dosPath("/usr/local/bin/Tool.bin"), "C:\\USR\\LOCAL\\BIN\\TOOL.BIN");
  EXPECT_EQ(dos.dosPath("/a//b/./c/../d"), "C:\\A\\B\\D");
  EXPECT_EQ(dos.dosPath("Pictures/Cat.GIF"), dosRoot() + "\\PICTURES\\CAT.GIF");
  // And back: the DOS form of a host file names that file.
  EXPECT_EQ(dos.hostPath(dos.dosPath(at("Pictures/sub/deep.txt"))), at("Pictures/sub/deep.txt"));
}

TEST_F(NamesTest, TwoMachinesKeepTheirOwnCurrentDirectory) {
  DosConfig a;
  a.startDirectory = at("Pictures");
  DosConfig b;
  b.startDirectory = at("Pictures/sub");
  Dos first(bus_, a);
  Clock otherClock{ClockKind::Virtual, DateTime{}};
  Bus otherBus{otherClock};
  Dos second(otherBus, b);
  // Asked after both objects exist: if the current directory were shared by the process, building
  // the second would have moved the first into Pictures/sub and this lookup would miss.
  EXPECT_EQ(first.hostPath("CAT.GIF"), at("Pictures/Cat.GIF"));
  EXPECT_EQ(second.hostPath("DEEP.TXT"), at("Pictures/sub/deep.txt"));
  EXPECT_EQ(second.setCurrentDirectory(".."), DosError::None);
  EXPECT_EQ(first.hostPath("SUB\\DEEP.TXT"), at("Pictures/sub/deep.txt"));
  EXPECT_EQ(second.hostPath("CAT.GIF"), at("Pictures/Cat.GIF"));
}

}  // namespace
}  // namespace lumi::pc
