// VUPIX.CFG as the editor reads and writes it: new, short, exact and long files, a
// cancelled edit, a file that is a link, names planted beside it, two editors saving at
// once, a full disk, and saves that fail on a read-only file, a full disk and a
// write-protected directory without costing the settings already on disk.
#include "setup/settings_file.h"

#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "host/null_display.h"

#include "setup/form.h"
#include "setup_fixture.h"

namespace lumi::setup {
namespace {

namespace fs = std::filesystem;
using testing::RunResult;
using testing::SetupTest;

// Enter on every field of a new file: nine colour fields, the options up to the read
// buffer, where the blank letter is refused until one is typed, and the rest.
std::string enterOnEveryField(char bufferLetter) {
  std::string keys = "wait:100";
  for (int i = 0; i < 9; ++i) keys += " Enter";
  for (int i = 0; i < 4; ++i) keys += " Enter";
  keys += " Enter \"" + std::string(1, bufferLetter) + "\" Enter";
  for (int i = 0; i < 6; ++i) keys += " Enter";
  return keys;
}

// The record a new file gets on a colour screen.
SettingsRecord newRecord(char bufferLetter) {
  SettingsRecord r;
  r.colours = textscreen::DefaultColours(false);
  r.bufferLetter = bufferLetter;
  return r;
}

// A record with every field away from its default.
SettingsRecord fullRecord() {
  SettingsRecord r;
  r.colours = {{{7, 0}, {14, 2}, {15, 2}, {0, 7}, {1, 7}, {10, 1}, {0, 5}}};
  r.mode480 = 37;
  r.forceVideo = 'E';
  r.logPath = "C:\\LOGS\\VIEWER";
  r.dirMask = "C:\\PICTURES\\HOLIDAY\\*.GIF";
  r.twoColumns = true;
  r.panBypass = true;
  r.pcjrModes = true;
  r.bufferLetter = 'M';
  r.fullDirectory = true;
  r.dirSize = 300;
  r.quietMode = true;
  return r;
}

void expectWriteErrorScreen(const RunResult& r) {
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.screen.text(3, 0, 58), kWriteErrorText);
  EXPECT_NE(r.screen.row(0).find(titleText()), std::string::npos) << "title lines stay";
  EXPECT_EQ(r.buzzes(), 1);
}

TEST_F(SetupTest, NewFileAfterEnterOnEveryField) {
  for (const char letter : {'S', 'M', 'L'}) {
    std::filesystem::remove(cfg());
    const RunResult r = run(enterOnEveryField(letter));
    EXPECT_EQ(r.code, 0) << letter;
    EXPECT_EQ(r.beeps(), 1) << "the blank buffer letter is refused once";
    const std::string saved = readFile(cfg());
    ASSERT_EQ(saved.size(), kSettingsSize);
    EXPECT_EQ(saved, bytesOf(newRecord(letter))) << letter;
    EXPECT_EQ(listing(bin()), std::vector<std::string>{"VUPIX.CFG"}) << "nothing left beside it";
  }
  // The new file holds what a new file stands for, field by field.
  const std::string saved = readFile(cfg());
  SettingsBytes b{};
  std::copy(saved.begin(), saved.end(), b.begin());
  const SettingsRecord back = decodeSettings(b);
  EXPECT_EQ(back.mode480, -1);
  EXPECT_EQ(back.forceVideo, ' ');
  EXPECT_EQ(back.dirSize, 120);
  EXPECT_EQ(back.bufferLetter, 'L');
  EXPECT_TRUE(back.logPath.empty() && back.dirMask.empty());
}

TEST_F(SetupTest, EscOnTheFirstFieldLeavesNoFile) {
  const RunResult r = run("wait:100 Esc");
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(listing(bin()).empty());
  EXPECT_TRUE(listing(work()).empty());
}

TEST_F(SetupTest, CancelledEditLeavesTheFileAsItWas) {
  const std::string old = bytesOf(fullRecord());
  writeFile(cfg(), old);
  // The top background becomes red and the screen shows it, then Esc twice.
  const RunResult r = run("wait:100 \"4\" Enter Enter Enter Esc Esc");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(editor().ts.screen.colours[textscreen::kTopNormal].background, 4);
  EXPECT_EQ(readFile(cfg()), old);
}

TEST_F(SetupTest, LongFileIsReadForItsFirst183BytesAndCutOnSave) {
  const std::string record = bytesOf(fullRecord());
  writeFile(cfg(), record + std::string(17, '\x5A'));
  std::string keys = "wait:100";
  for (int i = 0; i < 9 + 11; ++i) keys += " Enter";
  const RunResult r = run(keys);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.beeps(), 0);
  EXPECT_EQ(readFile(cfg()), record);
}

TEST_F(SetupTest, ShortFileLeavesTheMissingBytesZero) {
  const std::string ten("\x07\x00\x0E\x02\x0F\x02\x00\x07\x01\x07", 10);
  writeFile(cfg(), ten);
  run("wait:100 Esc");
  const SetupEditor& e = editor();
  EXPECT_EQ(e.ts.screen.colours[textscreen::kTopNormal].foreground, 14);
  EXPECT_EQ(e.ts.screen.colours[textscreen::kInputField].foreground, 0);
  EXPECT_EQ(e.ts.screen.colours[textscreen::kInputField].background, 0);
  EXPECT_EQ(e.ts.screen.colours[textscreen::kBorder].background, 0);
  EXPECT_EQ(e.settings.mode480, 0);
  EXPECT_EQ(e.settings.record.forceVideo, 0);
  EXPECT_EQ(e.settings.record.bufferLetter, 0);
  EXPECT_EQ(e.settings.record.dirSize, 0);
  EXPECT_EQ(readFile(cfg()), ten);

  // The input-field text turns white on the black background; the zero bytes of the
  // letters are refused until cleared or replaced.
  std::string keys = "wait:100";
  for (int i = 0; i < 9; ++i) keys += " Enter";
  keys += " Enter Backspace Enter Enter Enter Enter Backspace \"l\" Enter";
  for (int i = 0; i < 6; ++i) keys += " Enter";
  const RunResult r = run(keys);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.beeps(), 1);
  std::string expected(kSettingsSize, '\0');
  expected.replace(0, 10, ten);
  expected[10] = 15;
  expected[16] = ' ';
  expected[178] = 'L';
  EXPECT_EQ(readFile(cfg()), expected);
}

// A new top background, then Enter on every other field of a full record: the save
// would change the file.
const std::string kChangeAndSave = [] {
  std::string keys = "wait:100 \"2\" Enter";
  for (int i = 0; i < 8 + 11; ++i) keys += " Enter";
  return keys;
}();

// The record kChangeAndSave leaves from fullRecord().
std::string changedRecord() {
  SettingsRecord r = fullRecord();
  r.colours[1].background = r.colours[2].background = 2;
  const SettingsBytes b = encodeSettings(r);
  return std::string(b.begin(), b.end());
}

TEST_F(SetupTest, SaveTouchesNoOtherName) {
  // Files a user keeps under names an earlier save passed through, and a link planted
  // under one of them that would have taken the record elsewhere.
  const fs::path elsewhere = root() / "ELSEWHERE";
  writeFile(elsewhere, "not the settings");
  struct Case {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"a link planted", [&] { fs::create_symlink(elsewhere, bin() / "VUPIX.$$$"); }},
      {"files of the user's", [&] {
         writeFile(bin() / "VUPIX.$$$", "half a record");
         writeFile(bin() / "VUPIX.OLD", "an old copy");
       }},
  };
  for (const Case& c : cases) {
    for (const auto& entry : fs::directory_iterator(bin())) fs::remove(entry.path());
    writeFile(cfg(), bytesOf(fullRecord()));
    c.plant();
    const std::vector<std::string> before = listing(bin());
    const RunResult r = run(kChangeAndSave);
    EXPECT_EQ(r.code, 0) << c.what;
    EXPECT_EQ(readFile(cfg()), changedRecord()) << c.what;
    EXPECT_EQ(listing(bin()), before) << c.what;
    EXPECT_EQ(readFile(elsewhere), "not the settings") << c.what;
    EXPECT_TRUE(fs::is_symlink(bin() / "VUPIX.$$$") || readFile(bin() / "VUPIX.$$$") == "half a record");
  }
  EXPECT_EQ(readFile(bin() / "VUPIX.OLD"), "an old copy");
}

TEST_F(SetupTest, SettingsFileThatIsALinkStaysOne) {
  // The settings kept elsewhere and linked in, by a relative and by an absolute link.
  const fs::path kept = root() / "KEPT";
  fs::create_directories(kept);
  for (const fs::path& link : {fs::path("../KEPT/settings"), kept / "settings"}) {
    fs::remove(cfg());
    writeFile(kept / "settings", bytesOf(fullRecord()));
    fs::permissions(kept / "settings", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(link, cfg());
    const RunResult r = run(kChangeAndSave);
    EXPECT_EQ(r.code, 0) << link;
    EXPECT_TRUE(fs::is_symlink(cfg())) << link;
    EXPECT_EQ(fs::read_symlink(cfg()), link);
    EXPECT_EQ(readFile(kept / "settings"), changedRecord()) << link;
    EXPECT_EQ(fs::status(kept / "settings").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "the file keeps its permissions";
    EXPECT_EQ(listing(kept), std::vector<std::string>{"settings"}) << link;
    EXPECT_EQ(listing(bin()), std::vector<std::string>{"VUPIX.CFG"}) << link;
  }
}

// Two editors saving again and again at the same time, each its own top background,
// while a reader watches the file: every save succeeds and says so, the reader never
// finds the file missing or part written, and the file ends as one of the two records.
TEST_F(SetupTest, TwoEditorsSavingAtOnceEachPutAWholeRecordInPlace) {
  const std::string start = bytesOf(fullRecord());
  writeFile(cfg(), start);
  std::string saved[2];
  for (int k = 0; k < 2; ++k) {
    SettingsRecord r = fullRecord();
    r.colours[1].background = r.colours[2].background = static_cast<uint8_t>(k + 1);
    saved[k] = bytesOf(r);
  }
  const pc::MachineConfig c = config("");
  std::atomic<bool> racing{true};
  std::atomic<int> seenBad{0};
  std::thread reader([&] {
    while (racing) {
      const std::string now = readFile(cfg());
      if (now != start && now != saved[0] && now != saved[1]) ++seenBad;
    }
  });
  std::vector<int> codes[2];
  auto editor = [&](int k) {
    for (int i = 0; i < 50; ++i) {
      host::NullDisplay display;
      std::ostringstream out, diag;
      pc::Machine machine(c, display, out);
      SetupEditor e(machine);
      codes[k].push_back(pc::runProgram(machine, [&](pc::Machine&) {
        textscreen::StartTextServices(e.ts);
        loadSettings(e);
        for (const size_t entry : {1, 2}) e.ts.screen.colours[entry].background = static_cast<uint8_t>(k + 1);
        saveSettings(e);
      }, diag));
    }
  };
  std::thread first(editor, 0), second(editor, 1);
  first.join();
  second.join();
  racing = false;
  reader.join();
  EXPECT_EQ(codes[0], std::vector<int>(50, 0));
  EXPECT_EQ(codes[1], std::vector<int>(50, 0));
  EXPECT_EQ(seenBad, 0) << "the file was missing or part written";
  const std::string last = readFile(cfg());
  EXPECT_TRUE(last == saved[0] || last == saved[1]);
  EXPECT_EQ(listing(bin()), std::vector<std::string>{"VUPIX.CFG"});
}

TEST_F(SetupTest, ReadOnlyFileIsNotReplaced) {
  const std::string old = bytesOf(fullRecord());
  writeFile(cfg(), old);
  std::filesystem::permissions(cfg(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  const RunResult r = run(kChangeAndSave);
  expectWriteErrorScreen(r);
  EXPECT_EQ(readFile(cfg()), old);
  EXPECT_EQ(listing(bin()), std::vector<std::string>{"VUPIX.CFG"});
}

TEST_F(SetupTest, UnopenableSettingsNameGivesDefaultsAndARefusedSave) {
  // A directory where the file should be: nothing to read, nothing written over it.
  std::filesystem::create_directories(cfg());
  writeFile(cfg() / "KEEP", "x");
  const RunResult r = run(enterOnEveryField('M'));
  expectWriteErrorScreen(r);
  EXPECT_EQ(editor().settings.record.dirSize, 120);
  EXPECT_EQ(readFile(cfg() / "KEEP"), "x");
  EXPECT_EQ(listing(bin()), std::vector<std::string>{"VUPIX.CFG"});
}

// A small file system of its own, mounted for one test when the test runs as root.
class Mounted {
 public:
  explicit Mounted(const std::filesystem::path& dir) : dir_(dir) {
    std::filesystem::create_directories(dir);
    ok_ = ::geteuid() == 0 && ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~Mounted() {
    if (ok_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  Mounted(const Mounted&) = delete;
  Mounted& operator=(const Mounted&) = delete;
  bool ok() const { return ok_; }
  bool makeReadOnly() {
    return ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
  }

 private:
  std::filesystem::path dir_;
  bool ok_ = false;
};

// Fills every block left on a file system.
void fill(const fs::path& filler) {
  std::FILE* f = std::fopen(filler.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::string block(512, 'x');
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
  }
  std::fclose(f);
}

// On a full disk an old file with room for the record takes it in its own space; one
// without keeps the settings it held, and no file appears where there was none.
TEST_F(SetupTest, FullDiskRewritesAnOldFileWithRoomForTheRecord) {
  const std::string record = bytesOf(fullRecord());
  const struct Case {
    const char* what;
    bool hasOld;
    std::string old;
    bool saved;
  } cases[] = {
      {"a whole record", true, record, true},
      {"a longer file", true, record + std::string(17, '\x5A'), true},
      {"a shorter file", true, record.substr(0, 100), false},
      {"no file", false, "", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path disk = root() / ("DISK" + std::to_string(++n));
    Mounted mount(disk);
    if (!mount.ok()) GTEST_SKIP() << "mounting a small tmpfs needs root (CAP_SYS_ADMIN)";
    useProgramDir(disk);
    if (c.hasOld) writeFile(cfg(), c.old);
    fill(disk / "FILLER");
    // The save alone, on the settings as loaded with a new top background.
    const RunResult r = runEditor("", [](SetupEditor& e) {
      loadSettings(e);
      for (const size_t entry : {1, 2}) e.ts.screen.colours[entry].background = 2;
      saveSettings(e);
    });
    if (c.saved) {
      EXPECT_EQ(r.code, 0) << c.what;
      EXPECT_EQ(readFile(cfg()), changedRecord()) << c.what;
    } else {
      EXPECT_EQ(r.code, 2) << c.what;
      EXPECT_EQ(r.screen.text(3, 0, 58), kWriteErrorText) << c.what;
      EXPECT_EQ(fs::exists(cfg()), c.hasOld) << c.what;
      if (c.hasOld) {
        EXPECT_EQ(readFile(cfg()), c.old) << c.what;
      }
    }
    EXPECT_EQ(listing(disk), c.hasOld ? (std::vector<std::string>{"FILLER", "VUPIX.CFG"})
                                      : std::vector<std::string>{"FILLER"})
        << c.what;
  }
}

TEST_F(SetupTest, WriteProtectedDirectoryKeepsTheOldFile) {
  const std::string old = bytesOf(fullRecord());
  const std::filesystem::path disk = root() / "DISK";
  Mounted mount(disk);
  if (mount.ok()) {
    // Root writes into any directory whatever its permission bits; a read-only file
    // system holds even for root.
    useProgramDir(disk);
    writeFile(cfg(), old);
    ASSERT_TRUE(mount.makeReadOnly());
  } else {
    ASSERT_NE(::geteuid(), 0u) << "as root the tmpfs mount is needed";
    writeFile(cfg(), old);
    std::filesystem::permissions(bin(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  const RunResult r = run(kChangeAndSave);
  expectWriteErrorScreen(r);
  EXPECT_EQ(readFile(cfg()), old);
  EXPECT_EQ(listing(cfg().parent_path()), std::vector<std::string>{"VUPIX.CFG"});
}

}  // namespace
}  // namespace lumi::setup
