// The settings file and the command line: the record's encoding, how a path is
// composed from a parameter, number conversion, every option form and its errors, and
// VUPIX.CFG applied (colours on the title screen, a forced adapter, the buffer size).
#include <functional>

#include "host/null_display.h"
#include "setup/settings_record.h"
#include "slides/settings.h"
#include "slides_fixture.h"

namespace lumi::slides::testing {
namespace {

// A record with every field set to a value of its own.
setup::SettingsRecord fullRecord() {
  setup::SettingsRecord r;
  for (uint8_t i = 0; i < 7; ++i) r.colours[i] = {static_cast<uint8_t>(i + 8), static_cast<uint8_t>(i)};
  r.mode480 = 115;
  r.forceVideo = 'E';
  r.logPath = "C:\\LOGS";
  r.dirMask = "*.GIF";
  r.twoColumns = true;
  r.panBypass = true;
  r.pcjrModes = true;
  r.bufferLetter = 'L';
  r.fullDirectory = true;
  r.dirSize = 9999;
  r.quietMode = true;
  return r;
}

TEST(SettingsRecordTest, FieldsLieAtTheirOffsets) {
  const setup::SettingsBytes b = setup::encodeSettings(fullRecord());
  EXPECT_EQ(b[0], 8);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[12], 14);
  EXPECT_EQ(b[13], 6);
  EXPECT_EQ(b[14], 115);
  EXPECT_EQ(b[15], 0);
  EXPECT_EQ(b[16], 'E');
  EXPECT_EQ(b[17], 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[18]), 7), "C:\\LOGS");
  EXPECT_EQ(b[25], 0);
  EXPECT_EQ(b[96], 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[97]), 5), "*.GIF");
  EXPECT_EQ(b[175], 1);
  EXPECT_EQ(b[176], 1);
  EXPECT_EQ(b[177], 1);
  EXPECT_EQ(b[178], 'L');
  EXPECT_EQ(b[179], 1);
  EXPECT_EQ(b[180] | b[181] << 8, 9999);
  EXPECT_EQ(b[182], 1);
}

TEST(SettingsRecordTest, DecodingUndoesEncoding) {
  const setup::SettingsRecord r = setup::decodeSettings(setup::encodeSettings(fullRecord()));
  const setup::SettingsRecord f = fullRecord();
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(r.colours[i].foreground, f.colours[i].foreground);
    EXPECT_EQ(r.colours[i].background, f.colours[i].background);
  }
  EXPECT_EQ(r.mode480, 115);
  EXPECT_EQ(r.forceVideo, 'E');
  EXPECT_EQ(r.logPath, f.logPath);
  EXPECT_EQ(r.dirMask, f.dirMask);
  EXPECT_TRUE(r.twoColumns && r.panBypass && r.pcjrModes && r.fullDirectory && r.quietMode);
  EXPECT_EQ(r.bufferLetter, 'L');
  EXPECT_EQ(r.dirSize, 9999);
}

TEST(SettingsRecordTest, ReadersTakeOnlyCountedCharactersAndAnyNonZeroAsTrue) {
  setup::SettingsBytes b{};
  b[14] = 0xFF;
  b[15] = 0xFF;
  b[17] = 3;
  std::fill(b.begin() + 18, b.begin() + 96, 'X');  // slot filled beyond its length
  b[96] = 200;                                     // a length beyond the slot
  std::fill(b.begin() + 97, b.begin() + 175, 'Y');
  b[176] = 0x80;
  const setup::SettingsRecord r = setup::decodeSettings(b);
  EXPECT_EQ(r.mode480, -1);
  EXPECT_EQ(r.logPath, "XXX");
  EXPECT_EQ(r.dirMask, std::string(78, 'Y'));
  EXPECT_TRUE(r.panBypass);
  EXPECT_FALSE(r.pcjrModes);
  // A string too long for its slot is cut rather than spilling into the next field.
  setup::SettingsRecord longer;
  longer.logPath = std::string(100, 'L');
  const setup::SettingsBytes e = setup::encodeSettings(longer);
  EXPECT_EQ(e[17], 78);
  EXPECT_EQ(e[96], 0);
}

TEST(ComposePathTest, Table) {
  struct Case {
    const char* param;     // the parameter
    const char* expected;  // the composed name
  };
  const Case cases[] = {
      {"", "C:\\CUR\\VUPIXS.SCR"},
      {"SHOW", "C:\\CUR\\SHOW.SCR"},
      {"SHOW.TXT", "C:\\CUR\\SHOW.TXT"},
      {"SUB\\SHOW", "SUB\\SHOW.SCR"},
      {"..\\SUB\\SHOW", "..\\SUB\\SHOW.SCR"},
      {"D:\\SHOWS\\", "D:\\SHOWS\\VUPIXS.SCR"},
      {".XYZ", "C:\\CUR\\VUPIXS.XYZ"},
      {"A:", "A:VUPIXS.SCR"},
      {"DIR.X\\FILE", "DIR.X\\FILE.SCR"},
      {"A.B.C", "C:\\CUR\\A.B.C"},
      {"SHOW.LONGEXT", "C:\\CUR\\SHOW.LON"},
      {"VERYLONGNAME", "C:\\CUR\\VERYLONGN.SCR"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComposePath(c.param, "C:\\CUR\\", "VUPIXS", ".SCR"), c.expected) << c.param;
  }
  EXPECT_EQ(ComposePath("", "C:\\BIN\\", "VIDEOAB", ".DRV"), "C:\\BIN\\VIDEOAB.DRV");
  EXPECT_EQ(ComposePath("", std::string(90, 'D'), "VUPIXS", ".SCR"), std::string(78, 'D'));
}

TEST(ConvertNumberTest, Table) {
  struct Case {
    const char* text;              // what is converted
    std::optional<int32_t> value;  // its value, none for an error
  };
  const Case cases[] = {
      {"5", 5},          {" 5", 5},       {"  -12", -12},   {"+7", 7},     {"$1F", 31},
      {"$ff", 255},      {"0030", 30},    {"", std::nullopt}, {" ", std::nullopt},
      {"5 ", std::nullopt}, {"5x", std::nullopt}, {"-", std::nullopt}, {"$", std::nullopt},
      {"1.5", std::nullopt}, {"2147483647", 2147483647}, {"2147483648", std::nullopt},
      {"$FFFFFFFF", -1}, {"$100000000", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertNumber(c.text), c.value) << '"' << c.text << '"';
}

using SettingsTest = SlidesTest;

// ApplySettingsAndOptions alone, on a machine whose units have started.
struct Applied {
  explicit Applied(pc::MachineConfig c) : machine(c, display, out), show(machine) {
    textscreen::StartTextServices(show.ts);
    ClassifyAdapter(show);
    ApplySettingsAndOptions(show);
  }
  host::NullDisplay display;  // nothing shown
  std::ostringstream out;     // standard output
  pc::Machine machine;        // the PC
  SlideShow show;             // the program's state
};

TEST_F(SettingsTest, DefaultsWithoutParametersOrFile) {
  Applied a(config("ega"));
  const ShowState& s = a.show.show;
  EXPECT_EQ(s.scriptFileName, dosName(work() / "VUPIXS.SCR"));
  EXPECT_EQ(s.driverFileName, dosName(bin() / "VIDEO.DRV"));
  EXPECT_EQ(s.readBufferKB, 25);
  EXPECT_EQ(s.output.mode480, -1);
  EXPECT_EQ(s.output.letterScheme, 4);
  EXPECT_FALSE(s.output.panBypass);
  EXPECT_FALSE(s.pcjrModes);
  EXPECT_TRUE(s.output.soundsOn);
}

TEST_F(SettingsTest, OptionForms) {
  struct Case {
    std::vector<std::string> args;  // the DOS command line
    const char* profile;            // machine
    std::function<void(const ShowState&)> check;  // what the options must give
  };
  const std::string bin = dosName(this->bin()) + "\\";
  const std::string cur = dosName(work()) + "\\";
  const std::vector<Case> cases{
      {{"+s1"}, "ega", [&](const ShowState& s) { EXPECT_EQ(s.driverFileName, bin + "VIDEO1.DRV"); }},
      {{"+SABC"}, "ega", [&](const ShowState& s) { EXPECT_EQ(s.driverFileName, bin + "VIDEOAB.DRV"); }},
      {{"/AHEAD"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.output.mode480, 38); }},
      {{"/g"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.output.mode480, 115); }},
      {{"/T"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.output.mode480, 37); }},
      {{"/V"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.output.mode480, 18); }},
      {{"/P"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.output.mode480, 80); }},
      {{"/8"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.output.mode480, 8); }},
      {{"/255"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.output.mode480, 255); }},
      {{"/A", "/G"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.output.mode480, 115); }},
      {{"/A"}, "vga", [](const ShowState& s) { EXPECT_EQ(s.output.mode480, 18); }},
      {{"-2"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.output.letterScheme, 2); }},
      {{"#MX"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.readBufferKB, 25); }},
      {{"#MSX"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.readBufferKB, 2); }},
      {{"#ml"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.readBufferKB, 50); }},
      {{"#EX"}, "ega", [](const ShowState& s) { EXPECT_TRUE(s.output.panBypass); }},
      {{"#J"}, "ega", [](const ShowState& s) { EXPECT_TRUE(s.pcjrModes); }},
      {{"+HX"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.output.adapterClass, video::AdapterClass::Hercules); }},
      {{"+m"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.output.adapterClass, video::AdapterClass::Mcga); }},
      {{"+V"}, "unknown", [](const ShowState& s) {
         EXPECT_EQ(s.output.adapterClass, video::AdapterClass::Vga);
         EXPECT_EQ(s.startError, 0);
         EXPECT_EQ(s.output.mode480, 18);
       }},
      {{"+S"}, "mda", [&](const ShowState& s) {
         EXPECT_EQ(s.startError, 0);
         EXPECT_EQ(s.driverFileName, bin + "VIDEO.DRV");
       }},
      {{"show"}, "ega", [&](const ShowState& s) { EXPECT_EQ(s.scriptFileName, cur + "SHOW.SCR"); }},
      {{"SUB\\Show.txt"}, "ega", [](const ShowState& s) { EXPECT_EQ(s.scriptFileName, "SUB\\SHOW.TXT"); }},
      {{"ONE", "TWO"}, "ega", [&](const ShowState& s) { EXPECT_EQ(s.scriptFileName, cur + "TWO.SCR"); }},
      // The host hands words over; the DOS command line splits them again at blanks.
      {{"/8 -3"}, "ega", [](const ShowState& s) {
         EXPECT_EQ(s.output.mode480, 8);
         EXPECT_EQ(s.output.letterScheme, 3);
       }},
  };
  for (const Case& c : cases) {
    pc::MachineConfig cfg = config(c.profile);
    cfg.args = c.args;
    Applied a(cfg);
    SCOPED_TRACE(c.args[0]);
    c.check(a.show.show);
    // None of these is a parameter error.
    EXPECT_EQ(a.machine.speaker().log().size(), 0u);
  }
}

// Bad parameters, each on a line of its own before the title screen; an unknown
// adapter then stops the start so that the lines stay on the screen.
TEST_F(SettingsTest, ParameterErrorsAreListedWithABuzzEach) {
  const std::vector<std::string> bad{"/300", "/7",  "/x", "/", "/1234", "-0", "-4", "-",
                                     "#m",   "#",   "#X", "+", "+q"};
  pc::MachineConfig c = config("unknown");
  c.args = bad;
  writeScript("Q\n");
  const RunResult r = run(c);
  EXPECT_EQ(r.code, 2);
  const std::string& t = r.last();
  std::vector<std::string> upper = bad;
  for (std::string& s : upper) textscreen::UpCaseText(s);
  for (size_t i = 0; i < upper.size(); ++i) {
    const std::string want = "Command line parameter error: " + upper[i];
    EXPECT_EQ(RunResult::line(t, static_cast<int>(i) + 1),
              want + std::string(80 - want.size(), ' '));
  }
  EXPECT_EQ(RunResult::line(t, static_cast<int>(bad.size()) + 1).substr(0, 19), "Unknown video type!");
  // One buzz per bad parameter and one for the start-up error.
  EXPECT_EQ(r.countTones(50), static_cast<int>(bad.size()) + 1);
}

// A settings file with every vpslides field set.
setup::SettingsRecord showSettings() {
  setup::SettingsRecord r;
  r.colours = textscreen::DefaultColours(false);
  r.colours[textscreen::kPlain] = {14, 1};
  r.colours[textscreen::kTopNormal] = {10, 4};
  r.colours[textscreen::kTopHighlight] = {12, 4};
  r.forceVideo = 'V';
  r.bufferLetter = 'L';
  r.mode480 = 80;
  return r;
}

void writeSettings(const fs::path& p, const setup::SettingsRecord& r, size_t size = setup::kSettingsSize) {
  const setup::SettingsBytes b = setup::encodeSettings(r);
  std::string bytes(reinterpret_cast<const char*>(b.data()), std::min(size, b.size()));
  bytes.resize(size, '\0');
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(SettingsTest, SettingsFileColoursAdapterAndBuffer) {
  writeSettings(bin() / "VUPIX.CFG", showSettings());
  writeScript("Q\n");
  // The forced VGA lets an unrecognised adapter run; the 50 KB buffer leaves fewer rows.
  const RunResult r = run(config("unknown"));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(RunResult::line(r.last(), 2).substr(65, 14), "458240=640x716");
  EXPECT_EQ(attrAt(0, 0), 0x4A);   // band in entry 1
  EXPECT_EQ(attrAt(0, 1), 0x4C);   // date in entry 2
  EXPECT_EQ(attrAt(1, 65), 0x4A);  // memory line in entry 1
  EXPECT_EQ(attrAt(12, 40), 0x1E); // body in entry 0
  EXPECT_EQ(show().show.output.adapterClass, video::AdapterClass::Vga);
  EXPECT_EQ(show().show.output.mode480, 18);
  EXPECT_EQ(show().show.readBufferKB, 50);
}

TEST_F(SettingsTest, FileFieldsAndCommandLineOrder) {
  setup::SettingsRecord rec = showSettings();
  rec.forceVideo = ' ';
  rec.panBypass = true;
  rec.pcjrModes = true;
  {
    writeSettings(bin() / "VUPIX.CFG", rec);
    Applied a(config("ega"));
    EXPECT_EQ(a.show.show.output.mode480, 80);
    EXPECT_TRUE(a.show.show.output.panBypass);
    EXPECT_TRUE(a.show.show.pcjrModes);
    EXPECT_EQ(a.show.show.output.adapterClass, video::AdapterClass::Ega);  // a blank letter forces nothing
  }
  {
    // The command line comes after the file.
    pc::MachineConfig c = config("ega");
    c.args = {"/T", "#MS"};
    Applied a(c);
    EXPECT_EQ(a.show.show.output.mode480, 37);
    EXPECT_EQ(a.show.show.readBufferKB, 2);
  }
  {
    // mode480 of 0 or -1 in the file keeps the default.
    rec.mode480 = 0;
    writeSettings(bin() / "VUPIX.CFG", rec);
    Applied a(config("ega"));
    EXPECT_EQ(a.show.show.output.mode480, -1);
  }
  {
    // A blank forced letter keeps a pending adapter error.
    writeSettings(bin() / "VUPIX.CFG", rec);
    Applied a(config("mda"));
    EXPECT_EQ(a.show.show.startError, 2);
  }
}

TEST_F(SettingsTest, ShortFilesAreIgnoredLongOnesCut) {
  setup::SettingsRecord rec = showSettings();
  writeSettings(bin() / "VUPIX.CFG", rec, 14);
  {
    Applied a(config("ega"));
    EXPECT_EQ(a.show.show.output.adapterClass, video::AdapterClass::Ega);
    EXPECT_EQ(a.show.ts.screen.colours[1].foreground, 11);  // start-up table kept
  }
  writeSettings(bin() / "VUPIX.CFG", rec, 15);
  {
    Applied a(config("ega"));
    EXPECT_EQ(a.show.ts.screen.colours[1].foreground, 10);
    EXPECT_EQ(a.show.show.output.mode480, 80);  // the low byte alone, the high one reads 0
    EXPECT_EQ(a.show.show.readBufferKB, 25);
  }
  writeSettings(bin() / "VUPIX.CFG", rec, 200);
  {
    Applied a(config("ega"));
    EXPECT_EQ(a.show.show.output.adapterClass, video::AdapterClass::Vga);
    EXPECT_EQ(a.show.show.readBufferKB, 50);
  }
}

TEST_F(SettingsTest, SharedDirectoryFromTalmo) {
  const fs::path shared = work() / "SHARED";
  fs::create_directories(shared);
  writeSettings(shared / "VUPIX.CFG", showSettings());
  pc::MachineConfig c = config("ega");
  c.environment = {"TALMO=" + dosName(shared)};
  Applied a(c);
  EXPECT_EQ(a.show.show.output.adapterClass, video::AdapterClass::Vga);
}

}  // namespace
}  // namespace lumi::slides::testing
