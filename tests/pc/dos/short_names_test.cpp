// Short names: which host names DOS can hold as they are, the aliases of the others,
// search patterns, and aliases that name the same file for the whole run.
#include <optional>
#include <string>

#include "pc/dos/dos_fixture.h"
#include "pc/dos/short_names.h"

namespace lumi::pc {
namespace {

TEST(ShortNames, ValidShortNames) {
  const std::pair<const char*, bool> cases[] = {
      {"VUPIXS.SCR", true},  {"a.b", true},       {"my-show.scr", true}, {"12345678.123", true},
      {"{~}#!.$%&", true},   {"ABCDEFGHI", false}, {"A.BCDE", false},     {".X", false},
      {"A.", false},         {"A B.SCR", false},  {"A+B", false},        {"longername.scr", false},
      {"a*b", false},        {"PIC?.GIF", false}, {"A.B.C", false},      {"\xc3\x84" "B", false},
      {"", false},           {".", false},        {"..", false},         {"A\tB", false},
  };
  for (const auto& [name, valid] : cases) {
    EXPECT_EQ(isValidShortName(name), valid) << name;
  }
}

TEST(ShortNames, AliasesTakeTheFirstLettersANumberAndThreeOfTheExtension) {
  const struct {
    const char* host;
    unsigned n;
    const char* alias;
  } cases[] = {
      {"longername.scr", 1, "LONGER~1.SCR"},
      {"longername.scr", 10, "LONGE~10.SCR"},
      {"scanned-family-albums", 2, "SCANNE~2"},
      {"my picture.jpeg", 1, "MYPICT~1.JPE"},
      {".profile", 1, "PROFIL~1"},
      {"a+b;c.txt", 2, "A_B_C~2.TXT"},
      {"archive.tar.gz", 1, "ARCHIV~1.GZ"},
      {"a*b?.scr", 1, "AB~1.SCR"},
      {"\xe6\x97\xa5.gif", 1, "_~1.GIF"},
      {"x.\x01\x02", 3, "X~3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(aliasFor(c.host, c.n), c.alias) << c.host;
    EXPECT_TRUE(isValidShortName(aliasFor(c.host, c.n))) << c.host;
  }
}

TEST(ShortNames, SearchPatterns) {
  const struct {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"PLASMA.GIF", "*.*", true},     {"PLASMA.GIF", "*.GIF", true},
      {"PLASMA.GIF", "p*.gif", true},
      {"PLASMA.GIF", "*.SCR", false},  {"PLASMA.GIF", "PLASM?.GIF", true},
      {"PLASMA.GIF", "PLAS?.GIF", false}, {"PLASMA.GIF", "PLASMA.GIF", true},
      {"PLASMA.GIF", "PLASMA", false}, {"README", "*", true},         {"README", "*.", true},
      {"LONGER~1.SCR", "LONGER~?.*", true}, {"A.B", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
  }
}

class AliasTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    writeFile("LONGER~1.SCR", "taken by a real file");
    writeFile("longerfile.scr", "file");
    writeFile("longername.scr", "name");
    writeFile("Twin.txt", "upper twin");
    writeFile("twin.txt", "lower twin");
    writeFile("my pictures/cat.gif", "cat");
  }
  std::vector<std::string> list(Dos& dos, const std::string& name, uint8_t attributes = 0) {
    std::vector<std::string> names;
    DosSearch search;
    for (DosResult<DosDirEntry> e = dos.findFirst(name, attributes, search); e.ok();
         e = dos.findNext(search)) {
      names.push_back(e.value.name);
    }
    return names;
  }
};

TEST_F(AliasTest, LongNamesOpenAndListByTheirAliases) {
  Dos dos(bus_, DosConfig{});
  // A real name keeps its own; the aliases skip it, in the sorted order of the host names.
  EXPECT_EQ(readThrough(dos, "LONGER~1.SCR"), "taken by a real file");
  EXPECT_EQ(readThrough(dos, "longer~2.scr"), "file");
  EXPECT_EQ(readThrough(dos, "LONGER~3.SCR"), "name");
  EXPECT_EQ(readThrough(dos, "MYPICT~1\\CAT.GIF"), "cat");
  // Of two names equal but for case, the one the plain name does not reach.
  EXPECT_EQ(readThrough(dos, "TWIN.TXT"), "upper twin");
  EXPECT_EQ(readThrough(dos, "TWIN~1.TXT"), "lower twin");
  // The long names themselves still open.
  EXPECT_EQ(readThrough(dos, "LONGERNAME.SCR"), "name");
  EXPECT_EQ(readThrough(dos, "LONGER~4.SCR"), "error 2");

  EXPECT_EQ(list(dos, "*.SCR"),
            (std::vector<std::string>{"LONGER~1.SCR", "LONGER~2.SCR", "LONGER~3.SCR"}));
  EXPECT_EQ(list(dos, "*.*", kAttrDirectory),
            (std::vector<std::string>{"LONGER~1.SCR", "TWIN.TXT", "LONGER~2.SCR", "LONGER~3.SCR",
                                      "MYPICT~1", "TWIN~1.TXT"}));
  EXPECT_EQ(list(dos, "*.*"),  // no directories unless asked for
            (std::vector<std::string>{"LONGER~1.SCR", "TWIN.TXT", "LONGER~2.SCR", "LONGER~3.SCR",
                                      "TWIN~1.TXT"}));
  EXPECT_EQ(list(dos, "MYPICT~1\\*.GIF"), std::vector<std::string>{"CAT.GIF"});

  // The DOS form of a host file is its alias, and leads back to it.
  const std::string form = dos.dosPath(at("my pictures/cat.gif"));
  EXPECT_EQ(form.substr(form.size() - 17), "\\MYPICT~1\\CAT.GIF");
  EXPECT_EQ(dos.hostPath(form), at("my pictures/cat.gif"));
}

TEST_F(AliasTest, AliasesStayForTheRun) {
  Dos dos(bus_, DosConfig{});
  EXPECT_EQ(readThrough(dos, "LONGER~3.SCR"), "name");
  // A name made later, sorting before the others, takes the next number.
  writeFile("longer-again.scr", "again");
  EXPECT_EQ(readThrough(dos, "LONGER~4.SCR"), "again");
  EXPECT_EQ(readThrough(dos, "LONGER~3.SCR"), "name");
  EXPECT_EQ(list(dos, "LONGER~?.SCR"),
            (std::vector<std::string>{"LONGER~1.SCR", "LONGER~4.SCR", "LONGER~2.SCR",
                                      "LONGER~3.SCR"}));
  // Writing through an alias writes the long-named file; renaming gives it a short name.
  const DosResult<uint16_t> f = dos.create("LONGER~2.SCR");
  ASSERT_TRUE(f.ok());
  dos.close(f.value);
  EXPECT_EQ(readFile("longerfile.scr"), "");
  EXPECT_EQ(dos.rename("LONGER~3.SCR", "SHORT.SCR"), DosError::None);
  EXPECT_EQ(readFile("SHORT.SCR"), "name");
  EXPECT_FALSE(exists("longername.scr"));
  EXPECT_EQ(readThrough(dos, "LONGER~3.SCR"), "error 2");
}

TEST_F(AliasTest, NamesDosCannotHoldAreNotFound) {
  writeFile("a*b.scr", "star");
  writeFile("c\x01" "d.scr", "control");
  Dos dos(bus_, DosConfig{});
  DosSearch search;
  for (const char* bad : {"a*b.scr", "A?B.SCR", "c\x01" "d.scr", "*.SCR\\X", "A|B"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(readThrough(dos, bad).rfind("error ", 0), std::string::npos);
    EXPECT_FALSE(dos.create(std::string(bad) + "\\NEW").ok());
  }
  EXPECT_EQ(dos.findFirst("A\x01*.*", 0, search).error, DosError::FileNotFound);
  EXPECT_EQ(dos.findFirst("NOSUCH\\*.*", 0, search).error, DosError::PathNotFound);
  EXPECT_EQ(dos.findFirst("*.XYZ", 0, search).error, DosError::FileNotFound);
  EXPECT_EQ(dos.findNext(search).error, DosError::NoMoreFiles);
  // Their aliases reach them.
  EXPECT_EQ(readThrough(dos, "AB~1.SCR"), "star");
  EXPECT_EQ(readThrough(dos, "CD~1.SCR"), "control");
}

}  // namespace
}  // namespace lumi::pc
