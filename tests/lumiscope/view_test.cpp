// lumiscope view: the plan (mode by machine, screens, fitting, script) and whole runs on
// vga, cga and herc whose snapshots are checked against the source fitted by
// ImageMagick; the scratch directory is gone after every way out; bad files are named
// and skipped.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "command_run.h"
#include "lumiscope/command_words.h"
#include "lumiscope/pictures.h"
#include "lumiscope/started_show.h"
#include "lumiscope/view_plan.h"

extern char** environ;

namespace lumi::lumiscope {
namespace {

namespace fs = std::filesystem;
using testing::CommandRun;
using testing::kApps;
using testing::quote;
using testing::runCommand;

ShowFacts factsFor(const std::string& profile, std::vector<std::string> dosWords = {}) {
  pc::MachineConfig config;
  config.profile = profile;
  config.args = std::move(dosWords);
  config.programHostPath = (kApps / "vpslides").string();
  return startShow(config);
}

TEST(ViewPlan, TheRichestModeOfEachMachineAndItsScreen) {
  struct Case {
    const char* profile;
    std::vector<std::string> dos;
    char mode;
    ScreenBox screen;
  };
  const Case cases[] = {
      {"vga", {}, '8', {320, 200}},      {"mcga", {}, '8', {320, 200}},
      {"ega", {}, '7', {640, 350}},      {"cga", {}, '1', {320, 200}},
      {"herc", {}, 'H', {720, 348}},     {"pcjr", {"#J"}, 'R', {320, 200}},
      {"mda+cga", {}, '1', {320, 200}},  {"vga", {"+C"}, '1', {320, 200}},
  };
  for (const Case& c : cases) {
    const ShowFacts facts = factsFor(c.profile, c.dos);
    ASSERT_TRUE(facts.started) << c.profile << ": " << facts.startMessage;
    EXPECT_EQ(defaultMode(facts), c.mode) << c.profile;
    const auto screen = modeScreen(c.mode, facts);
    ASSERT_TRUE(screen) << c.profile;
    EXPECT_EQ(screen->width, c.screen.width) << c.profile;
    EXPECT_EQ(screen->height, c.screen.height) << c.profile;
  }
  // Letters whose screen depends on the picture: the largest one it can fill.
  const ShowFacts vga = factsFor("vga");
  EXPECT_EQ(modeScreen('9', vga)->height, 480);
  EXPECT_EQ(modeScreen('P', vga)->height, 480);
  EXPECT_EQ(modeScreen('Z', vga)->width, 320);
  EXPECT_EQ(modeScreen('Z', vga)->height, 240);
  EXPECT_EQ(modeScreen('A', factsFor("cga"))->width, 640);
  EXPECT_EQ(modeScreen('P', factsFor("ega"))->height, 350);
  EXPECT_FALSE(modeScreen('8', factsFor("cga")));
  EXPECT_FALSE(factsFor("mda").started);
}

TEST(ViewPlan, PicturesAreFittedAsAFourToThreeMonitorShowsThem) {
  struct Case {
    int w, h;
    ScreenBox screen;
    Placement expected;
  };
  const Case cases[] = {
      {640, 480, {320, 200}, {320, 200, 0, 0, 320, 200}},      // fills mode 8
      {300, 600, {320, 200}, {320, 200, 100, 0, 120, 200}},    // portrait, centred
      {300, 600, {720, 348}, {720, 348, 225, 0, 270, 348}},
      {1600, 600, {640, 480}, {640, 480, 0, 120, 640, 240}},   // wide: bands above and below
      {20000, 20000, {640, 350}, {640, 350, 80, 0, 480, 350}},
      {1, 1, {320, 200}, {320, 200, 40, 0, 240, 200}},
  };
  for (const Case& c : cases) {
    const Placement p = fitPicture(c.w, c.h, c.screen);
    EXPECT_EQ(p.x, c.expected.x) << c.w << "x" << c.h;
    EXPECT_EQ(p.y, c.expected.y) << c.w << "x" << c.h;
    EXPECT_EQ(p.width, c.expected.width) << c.w << "x" << c.h;
    EXPECT_EQ(p.height, c.expected.height) << c.w << "x" << c.h;
    EXPECT_EQ(p.canvasWidth, c.screen.width);
  }
}

TEST(ViewPlan, TheScriptShowsEachKindAsTheDemonstrationDoes) {
  const ShowFacts vga = factsFor("vga");
  ViewOptions options;
  options.delaySeconds = 45;
  options.once = true;
  const ViewPlan plan = planView({{"/a/big.gif", SourceKind::Gif, 800, 600},
                                  {"/a/planet.rle", SourceKind::Rle},
                                  {"/a/moon.mac", SourceKind::MacPaint},
                                  {"/a/photo.jpg", SourceKind::Convert, 4000, 3000}},
                                 options, vga);
  EXPECT_EQ(viewScript(plan),
            "; Written by lumiscope view: 4 pictures, GIF pictures in mode 8.\r\n"
            "FP0001.GIF\r\nM8\r\nPR\r\nPD\r\nD 30\r\nD 15\r\n"
            "FP0002.RLE\r\nM\r\nD 30\r\nD 15\r\n"
            "FP0003.MAC\r\nM1\r\nPD\r\nD 30\r\nD 15\r\n"
            "FP0004.GIF\r\nM8\r\nD 30\r\nD 15\r\n"
            "Q\r\n");
  ASSERT_EQ(plan.files.size(), 4u);
  EXPECT_FALSE(plan.files[0].convert);
  EXPECT_TRUE(plan.files[3].convert);
  EXPECT_EQ(plan.files[3].place.width, 320);

  // Without fitting a converted picture keeps its size and is panned like a large GIF.
  options.fit = false;
  options.once = false;
  options.delaySeconds = 0;
  const ViewPlan unfitted = planView({{"/a/photo.png", SourceKind::Convert, 700, 150}}, options, vga);
  EXPECT_EQ(unfitted.files[0].place.canvasWidth, 700);
  EXPECT_EQ(viewScript(unfitted).substr(viewScript(unfitted).find("FP0001")), "FP0001.GIF\r\nM8\r\nPR\r\n");
}

TEST(ViewPlan, PictureNamesNeverWrapPastTheFourDigits) {
  const ShowFacts vga = factsFor("vga");
  const std::vector<ViewPicture> many(10001, ViewPicture{"/a/photo.jpg", SourceKind::Convert, 640, 480});
  const ViewPlan plan = planView(many, ViewOptions{}, vga);
  ASSERT_EQ(plan.files.size(), 10001u);
  EXPECT_EQ(plan.files[9998].dosName, "P9999.GIF");
  EXPECT_EQ(plan.files[9999].dosName, "P10000.GIF");
  EXPECT_EQ(plan.files[10000].dosName, "P10001.GIF");
  std::set<std::string> names;
  for (const PreparedFile& f : plan.files) names.insert(f.dosName);
  EXPECT_EQ(names.size(), plan.files.size()) << "two pictures share a name";
}

// Test pictures, drawn by ImageMagick:
//   photo.jpg     640x480: an orange-to-blue ramp, a pale disc, a black block
//   drawing.png   640x480: white shapes on black, which every adapter shows as they are
//   portrait.png  300x600: the same kind of drawing, upright
//   photo.bmp, photo.ppm, drawing.pgm, and photo.tga by netpbm: the same pictures in
//                 the formats stb_image reads
fs::path testPictures() {
  const fs::path dir = fs::temp_directory_path() / "lumi-view-pictures-2";
  if (fs::exists(dir / "drawing.pgm")) return dir;
  // Drawn aside and moved in whole, as tests running side by side may both draw them.
  const fs::path drawing = fs::temp_directory_path() / ("lumi-view-pictures-2-" + std::to_string(::getpid()));
  fs::create_directories(drawing);
  auto d = [&](const char* name) { return quote((drawing / name).string()); };
  EXPECT_EQ(runCommand("convert -size 480x640 gradient:'#e08020'-'#2040e0' -rotate 90 -fill '#f0f0a0' "
                       "-draw 'circle 320,240 320,120' -fill black -draw 'rectangle 40,40 200,160' " +
                       d("photo.jpg")).code, 0);
  EXPECT_EQ(runCommand("convert -size 640x480 xc:black -fill white -draw 'circle 220,260 220,120' "
                       "-draw 'rectangle 420,40 600,200' " + d("drawing.png")).code, 0);
  EXPECT_EQ(runCommand("convert -size 300x600 xc:black -fill white -draw 'circle 150,180 150,60' "
                       "-draw 'rectangle 40,420 260,520' " + d("portrait.png")).code, 0);
  // ImageMagick 6.9 stores TGA rows the other way up from netpbm and stb_image: netpbm
  // writes the TGA and reads it back for the reference.
  EXPECT_EQ(runCommand("jpegtopnm " + d("photo.jpg") + " | ppmtotga -rgb > " + d("photo.tga")).code, 0);
  for (const char* to : {"photo.bmp", "photo.ppm"}) {
    EXPECT_EQ(runCommand("convert " + d("photo.jpg") + " -type TrueColor " + d(to)).code, 0);
  }
  EXPECT_EQ(runCommand("convert " + d("drawing.png") + " -type Grayscale " + d("drawing.pgm")).code, 0);
  std::error_code ec;
  fs::rename(drawing, dir, ec);
  fs::remove_all(drawing, ec);
  return dir;
}

struct ShowCase {
  const char* machine;
  const char* picture;
  ScreenBox screen;  // the mode's screen
  ScreenBox box;     // where the picture goes on it
  bool grey;         // compare brightness only (the adapter has no such colours)
  double bound;      // mean error per channel over 8x8 blocks, 0..255
};
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.machine << " " << c.picture; }

class ViewShows : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ViewShows, TheSnapshotIsTheSourceFittedToTheScreen) {
  const ShowCase& c = GetParam();
  const fs::path pictures = testPictures();
  const testing::UniqueDir scratch;
  const fs::path dir = scratch.path;
  ASSERT_FALSE(dir.empty());
  fs::create_directories(dir / "tmp");
  const CommandRun r = runCommand("TMPDIR=" + quote((dir / "tmp").string()) + " " + quote((kApps / "lumiscope").string()) +
                                  " view --machine=" + c.machine + " --display=png:" + quote((dir / "png").string()) +
                                  " --once --delay=1 " + quote((pictures / c.picture).string()) + " 2>&1");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(fs::is_empty(dir / "tmp")) << "the scratch directory is left behind";

  // The graphics snapshot (the text screens come with a .txt).
  testing::Picture shown;
  for (const auto& e : fs::directory_iterator(dir / "png")) {
    fs::path txt = e.path();
    txt.replace_extension(".txt");
    if (e.path().extension() != ".png" || fs::exists(txt)) continue;
    testing::Picture p = testing::readPng(e.path());
    if (p.width == c.screen.width && p.height == c.screen.height) shown = std::move(p);
  }
  ASSERT_EQ(shown.width, c.screen.width);
  ASSERT_EQ(shown.height, c.screen.height);
  // ImageMagick fits the source the same way, on black.
  const fs::path ref = dir / "ref.ppm";
  const std::string source = quote((pictures / c.picture).string());
  const bool tga = fs::path(c.picture).extension() == ".tga";
  ASSERT_EQ(runCommand((tga ? "tgatoppm " + source + " | convert ppm:-" : "convert " + source) + " -resize " + std::to_string(c.box.width) +
                       "x" + std::to_string(c.box.height) + "! -background black -gravity center -extent " +
                       std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height) + " -type TrueColor -depth 8 " +
                       quote(ref.string())).code, 0);
  const double error = testing::meanBlockError(shown, testing::readPpm(ref), 8, c.grey);
  EXPECT_LT(error, c.bound);
  // The same picture shifted by a quarter of the screen is far off: the bound means something.
  testing::Picture shifted = shown;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      shifted.pixels[static_cast<size_t>(y) * shown.width + x] = shown.at((x + shown.width / 4) % shown.width, y);
    }
  }
  EXPECT_GT(testing::meanBlockError(shifted, testing::readPpm(ref), 8, c.grey), c.bound);
}

INSTANTIATE_TEST_SUITE_P(
    Machines, ViewShows,
    ::testing::Values(ShowCase{"vga", "photo.jpg", {320, 200}, {320, 200}, false, 6},
                      ShowCase{"vga", "portrait.png", {320, 200}, {120, 200}, false, 6},
                      ShowCase{"vga", "photo.bmp", {320, 200}, {320, 200}, false, 6},
                      ShowCase{"vga", "photo.ppm", {320, 200}, {320, 200}, false, 6},
                      ShowCase{"vga", "photo.tga", {320, 200}, {320, 200}, false, 6},
                      ShowCase{"cga", "drawing.pgm", {320, 200}, {320, 200}, true, 6},
                      ShowCase{"cga", "drawing.png", {320, 200}, {320, 200}, true, 6},
                      ShowCase{"cga", "portrait.png", {320, 200}, {120, 200}, true, 6},
                      ShowCase{"herc", "drawing.png", {720, 348}, {720, 348}, true, 6},
                      ShowCase{"herc", "portrait.png", {720, 348}, {270, 348}, true, 6}),
    [](const ::testing::TestParamInfo<ShowCase>& p) {
      std::string n = std::string(p.param.machine) + "_" + p.param.picture;
      for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

// A 300x200 picture on a 320x200 screen is 178.3 rows high as a 4:3 monitor shows it:
// the snapshot holds it in 178 rows, to the nearest row.
TEST(ViewShowsFitted, ThePictureTakesTheNearestWholeNumberOfRows) {
  const testing::UniqueDir scratch;
  const fs::path dir = scratch.path;
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(runCommand("convert -size 300x200 xc:white " + quote((dir / "white.png").string())).code, 0);
  const CommandRun r = runCommand(quote((kApps / "lumiscope").string()) + " view --machine=vga --display=png:" +
                                  quote((dir / "png").string()) + " --once --delay=1 " +
                                  quote((dir / "white.png").string()) + " 2>&1");
  ASSERT_EQ(r.code, 0) << r.output;
  int lit = -1;
  for (const auto& e : fs::directory_iterator(dir / "png")) {
    fs::path txt = e.path();
    txt.replace_extension(".txt");
    if (e.path().extension() != ".png" || fs::exists(txt)) continue;
    const testing::Picture p = testing::readPng(e.path());
    if (p.width != 320 || p.height != 200) continue;
    lit = 0;
    for (int y = 0; y < p.height; ++y) lit += p.at(160, y) != 0;
  }
  EXPECT_EQ(lit, 178);
}

TEST(ViewBadFiles, AreNamedAndSkippedAndNothingShownIsExitCodeTwo) {
  const fs::path pictures = testPictures();
  const fs::path dir = fs::temp_directory_path() / ("lumi-view-bad-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream(dir / "notes.jpg") << "not a picture at all\n";
    std::ofstream(dir / "cut.png") << "\x89PNG\r\n\x1a\n";  // a signature and nothing else
  }
  const std::string view = quote((kApps / "lumiscope").string()) + " view --display=none --once --delay=1 ";
  const std::string bad = quote((dir / "notes.jpg").string()) + " " + quote((dir / "cut.png").string()) + " " +
                          quote((dir / "missing.gif").string()) + " ";
  const CommandRun some = runCommand(view + bad + quote((pictures / "photo.jpg").string()) + " 2>&1");
  EXPECT_EQ(some.code, 0) << some.output;
  for (const char* name : {"notes.jpg", "cut.png", "missing.gif"}) {
    EXPECT_NE(some.output.find(std::string("skipped ") + (dir / name).string()), std::string::npos)
        << name << " is not named in:\n" << some.output;
  }
  const CommandRun none = runCommand(view + bad + "2>&1");
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.output.find("nothing to show"), std::string::npos) << none.output;
  fs::remove_all(dir);
}

// ImageMagick's loader claims MacPaint files and then fails on them; they must reach
// the show as they are, with or without their extension.
TEST(ViewShowKinds, MacPaintAndRlePicturesAreShownNotSkipped) {
  const fs::path dir = fs::temp_directory_path() / ("lumi-view-kinds-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(kApps / "MOON.MAC", dir / "MOON.MAC");
  fs::copy_file(kApps / "MOON.MAC", dir / "moon");
  fs::copy_file(kApps / "PLANET.RLE", dir / "PLANET.RLE");
  const std::string view = quote((kApps / "lumiscope").string()) + " view --machine=cga --display=none --once --delay=1 ";
  for (const char* name : {"MOON.MAC", "moon", "PLANET.RLE"}) {
    const CommandRun r = runCommand(view + quote((dir / name).string()) + " 2>&1");
    EXPECT_EQ(r.code, 0) << name << ": " << r.output;
    EXPECT_EQ(r.output.find("skipped"), std::string::npos) << name << ": " << r.output;
  }
  fs::remove_all(dir);
}

// A 20000x20000 grey PNG of diagonal bands, written row by row.
void writeHugePng(const fs::path& path, int size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) row[static_cast<size_t>(x)] = ((x + y) / 2000) % 2 ? 230 : 20;
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

TEST(ViewHugePicture, IsFittedWithoutBeingHeldWhole) {
  const fs::path dir = fs::temp_directory_path() / ("lumi-view-huge-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  writeHugePng(dir / "huge.png", 20000);
  // 400 million pixels: more than allowed by default.
  const CommandRun r = runCommand(quote((kApps / "lumiscope").string()) + " view --max-pixels=400000000 --display=png:" +
                                  quote((dir / "png").string()) + " --once --delay=1 " +
                                  quote((dir / "huge.png").string()) + " 2>&1");
  ASSERT_EQ(r.code, 0) << r.output;
  rusage usage{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  // The picture whole is 400 MB even in grey; the program stayed far below.
  EXPECT_LT(usage.ru_maxrss, 200 * 1024) << "KB at most";
  // The square picture sits in the middle of the 4:3 screen, black beside it.
  bool found = false;
  for (const auto& e : fs::directory_iterator(dir / "png")) {
    const testing::Picture p = testing::readPng(e.path());
    if (e.path().extension() != ".png" || p.width != 320 || fs::exists(fs::path(e.path()).replace_extension(".txt"))) {
      continue;
    }
    found = true;
    const Placement place = fitPicture(20000, 20000, {320, 200});
    EXPECT_EQ(p.at(place.x - 2, 100), 0u);  // black beside it
    EXPECT_NE(p.at(place.x + 2, 2), 0u);     // the first band, dark grey, is not the black
  }
  EXPECT_TRUE(found);
  fs::remove_all(dir);
}

// A process the test ends on every way out.
struct Child {
  pid_t pid = -1;
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

TEST(ViewScratch, IsRemovedWhenTheShowIsEndedBySignals) {
  const fs::path pictures = testPictures();
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    const fs::path tmp = fs::temp_directory_path() / ("lumi-view-signal-" + std::to_string(::getpid()) + "-" + std::to_string(sig));
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    const std::string lumiscope = (kApps / "lumiscope").string();
    const std::string tmpdir = "TMPDIR=" + tmp.string();
    const std::string photo = (pictures / "photo.jpg").string();
    std::vector<std::string> words{lumiscope, "view", "--display=none", "--clock=real", "--delay=30", photo};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings{tmpdir};
    for (char** e = environ; *e; ++e) {
      if (std::string(*e).rfind("TMPDIR=", 0) != 0) envStrings.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    Child child;
    ASSERT_EQ(posix_spawn(&child.pid, lumiscope.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    // Wait until the show is playing from its scratch directory.
    bool playing = false;
    for (int i = 0; i < 200 && !playing; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      for (const auto& e : fs::directory_iterator(tmp)) playing = playing || fs::exists(e.path() / "VIEW.SCR");
    }
    ASSERT_TRUE(playing);
    ASSERT_EQ(::kill(child.pid, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
    child.pid = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_TRUE(fs::is_empty(tmp)) << "the scratch directory is left behind after signal " << sig;
    fs::remove_all(tmp);
  }
}

// With neither window nor terminal the show prints its last text screen at the end, into
// a pipe whose reader has long gone: SIGPIPE ends the run.
TEST(ViewScratch, IsRemovedWhenTheOutputPipeIsClosed) {
  const fs::path pictures = testPictures();
  const fs::path tmp = fs::temp_directory_path() / ("lumi-view-sigpipe-" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  const CommandRun r = runCommand("unset DISPLAY WAYLAND_DISPLAY; TMPDIR=" + testing::quote(tmp.string()) + " " +
                                  testing::quote((kApps / "lumiscope").string()) + " view --once --delay=1 " +
                                  testing::quote((pictures / "photo.jpg").string()) +
                                  " </dev/null 2>/dev/null | true; echo done");
  EXPECT_EQ(r.output, "done\n");
  EXPECT_TRUE(fs::is_empty(tmp)) << "the scratch directory is left behind after SIGPIPE";
  fs::remove_all(tmp);
}

// A skipped file's reason is the reason alone, whatever the path holds (once cut at the
// path's own ": ").
TEST(ViewSkips, TheReasonIsWholeWhenThePathHoldsAColon) {
  std::string pattern = (fs::temp_directory_path() / "lumi-skip-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const fs::path notes = dir / "a: b.txt";
  std::ofstream(notes) << "Pictures to show on Friday.\n";
  const testing::CommandRun r = testing::runCommand(quote((testing::kApps / "lumiscope").string()) +
                                                    " view --display=none --once " + quote(notes.string()) + " 2>&1");
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("skipped " + notes.string() + ": not a picture"), std::string::npos) << r.output;
  fs::remove_all(dir);
}

// A unique scratch directory for one test, removed with everything in it.
struct TestDir {
  fs::path path;
  TestDir() {
    std::string pattern = (fs::temp_directory_path() / "lumi-view-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~TestDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;
};

TEST(ViewWords, ReadAsOtherProgramsOptionParsersReadThem) {
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      {{"-h"}, {"--help"}},
      {{"-r", "pics"}, {"--recursive", "pics"}},
      {{"--delay", "2", "a.jpg"}, {"--delay=2", "a.jpg"}},
      {{"--machine", "cga", "--once", "a.jpg"}, {"--machine=cga", "--once", "a.jpg"}},
      {{"--colours", "16", "--mode", "1"}, {"--colours=16", "--mode=1"}},
      {{"--mute", "a.jpg"}, {"--mute", "a.jpg"}},
      {{"--delay=3", "a.jpg"}, {"--delay=3", "a.jpg"}},
      {{"a.jpg", "--delay"}, {"a.jpg", "--delay"}},  // no value: left for the command to name
      {{"+C", "-1", "/A"}, {"+C", "-1", "/A"}},
  };
  for (const auto& [given, read] : cases) EXPECT_EQ(normalWords(given), read) << given.front();
}

// Runs of the lumiscope program itself: each showed nothing (a word it did not know)
// before it was read this way.
TEST(ViewWords, NoCommandWordSpacedValuesFractionsHelpAndFolders) {
  TestDir dir;
  ASSERT_FALSE(dir.path.empty());
  fs::create_directories(dir.path / "top" / "inner");
  fs::create_directories(dir.path / "empty");
  fs::copy_file(kApps / "PLASMA.GIF", dir.path / "top" / "inner" / "plasma.gif");
  const std::string lumiscope = testing::quote((kApps / "lumiscope").string()) + " ";
  const std::string picture = testing::quote((dir.path / "top" / "inner" / "plasma.gif").string());
  const std::string top = testing::quote((dir.path / "top").string());
  struct Case {
    std::string words;
    int code;
    std::string says;  // on either output
  };
  const Case cases[] = {
      {"--display=none --once " + picture, 0, ""},
      {"--display=none --once --delay 2 " + picture, 0, ""},
      {"view --display=none --once --delay=1.5 " + picture, 0, ""},
      {"--display none --once -r " + top, 0, ""},
      {"--display=none --once --recursive " + top, 0, ""},
      {"--display=none --once " + top, 2,
       "nothing to show in the folder " + (dir.path / "top").string() + " (the folders inside it are walked with -r)"},
      {"--display=none --once " + testing::quote((dir.path / "empty").string()) + " " + picture, 0,
       "nothing to show in the folder " + (dir.path / "empty").string() + "\n"},
      {"-h", 0, "Usage: lumiscope [view]"},
      {"view -h", 0, "--recursive"},
      {"--delay=1,5 " + picture, 2, "bad --delay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const CommandRun r = runCommand(lumiscope + c.words + " 2>&1");
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_EQ(r.output.find("skipped"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace lumi::lumiscope
