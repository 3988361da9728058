// The external video driver: a driver file for the PC's virtual card adds one mode
// letter per mode, anything else is passed over as if absent, the pause after the text
// mode comes back grows, the driver is told when a mode that asks for it is left, and
// its palette reaches it whatever memory the picture store took, and rows wider than the
// picture store reach it whole.
#include "pc/video/driver_card.h"
#include "command_run.h"
#include "rgb_image.h"
#include "slides_fixture.h"
#include "video/driver.h"
#include "video/mode_set.h"
#include "video/video_rig.h"

namespace lumi::slides::testing {
namespace {

constexpr uint64_t kMs = 1'000'000;

std::vector<pc::DriverModeInfo> threeModes() {
  return {{640, 400, 256, 6, pc::kDriverFlagDac | pc::kDriverFlagLeave, 8, 8},
          {800, 600, 256, 8, pc::kDriverFlagDac, 8, 8},
          {640, 480, 16, 6, 0, 8, 1}};
}

std::string imageText(const std::vector<uint8_t>& image) { return std::string(image.begin(), image.end()); }

class DriverTest : public SlidesTest {
 protected:
  std::string letters() {
    std::string s;
    for (int c = 0; c < 256; ++c) {
      if (show().show.output.allowedModes.test(static_cast<size_t>(c))) s.push_back(static_cast<char>(c));
    }
    return s;
  }
};

TEST_F(DriverTest, ThreeModesMakeSTAndUUsable) {
  write(bin() / "VIDEO.DRV", imageText(pc::buildDriverImage(threeModes())));
  writeScript("Q\n");
  const RunResult r = run(config());
  EXPECT_EQ(r.code, 0);
  const std::string l = letters();
  EXPECT_NE(l.find("STU"), std::string::npos);
  EXPECT_EQ(l.find('V'), std::string::npos);
  EXPECT_TRUE(show().video.driver.driverLoaded);
  ASSERT_TRUE(machine().driverCard().initialised());
  ASSERT_EQ(machine().driverCard().calls().size(), 1u);
  EXPECT_EQ(machine().driverCard().calls()[0].function, pc::drvfn::kInit);
  const pc::DriverModeInfo m = video::driverModeEntry(show().output(), 1);
  EXPECT_EQ(m.width, 800);
  EXPECT_EQ(m.height, 600);
  EXPECT_EQ(m.dacBits, 8);
  EXPECT_EQ(show().video.textRestoreDelay, 750);
}

TEST_F(DriverTest, TextRestoreTakesLongerWithADriver) {
  writeScript("Q\n");
  const RunResult without = run(config());
  write(bin() / "VIDEO.DRV", imageText(pc::buildDriverImage(threeModes())));
  const RunResult with = run(config());
  EXPECT_EQ(with.endNs - without.endNs, (750 - 125) * kMs);
  // Two screens: the text screen is not reset, the pause is 1 ms.
  run(config("mda+vga"));
  EXPECT_EQ(show().video.textRestoreDelay, 1);
}

TEST_F(DriverTest, AnythingButAWholeDriverImageIsPassedOver) {
  std::vector<uint8_t> unknown = pc::buildDriverImage(threeModes());
  unknown[0] = 'X';
  std::vector<uint8_t> truncated = pc::buildDriverImage(threeModes());
  truncated.resize(truncated.size() - 1);
  const std::string cases[] = {"", imageText(unknown), imageText(truncated), "LUMI"};
  writeScript("Q\n");
  const RunResult none = run(config());
  for (const std::string& file : cases) {
    write(bin() / "VIDEO.DRV", file);
    const RunResult r = run(config());
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(show().video.driver.driverLoaded);
    EXPECT_FALSE(machine().driverCard().initialised());
    EXPECT_EQ(letters().find('S'), std::string::npos);
    EXPECT_EQ(show().video.textRestoreDelay, 125);
    // No memory is kept for it.
    EXPECT_EQ(RunResult::line(r.last(), 2), RunResult::line(none.last(), 2));
  }
}

TEST_F(DriverTest, SuffixNamesTheFileAndLetsAnUnknownAdapterRun) {
  write(bin() / "VIDEO.DRV", imageText(pc::buildDriverImage({threeModes()[0]})));
  write(bin() / "VIDEOX1.DRV", imageText(pc::buildDriverImage(threeModes())));
  writeScript("Q\n");
  pc::MachineConfig c = config("unknown");
  c.args = {"+sx1"};
  const RunResult r = run(c);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(letters(), "STU");
  c.args = {"+sx1", "#J"};
  run(c);
  EXPECT_EQ(letters(), "QRSTU");
}

TEST_F(DriverTest, LeaveIsCalledOnceForModesThatAskForIt) {
  write(bin() / "VIDEO.DRV", imageText(pc::buildDriverImage(threeModes())));
  writeScript("Q\n");
  run(config());
  SlideShow& s = show();
  const pc::DriverCard& card = machine().driverCard();
  // Mode 0 asks to be told; mode 1 does not.
  s.video.modeSet.driverMode = 0;
  video::setModeRaw(s.output(), video::kDriverModeNumber);
  EXPECT_EQ(card.currentMode(), 0);
  video::driverLeave(s.output());
  video::driverLeave(s.output());
  ASSERT_EQ(card.calls().size(), 3u);
  EXPECT_EQ(card.calls()[1].function, pc::drvfn::kSetMode);
  EXPECT_EQ(card.calls()[2].function, pc::drvfn::kLeave);
  EXPECT_EQ(card.currentMode(), -1);
  s.video.modeSet.driverMode = 1;
  video::setModeRaw(s.output(), video::kDriverModeNumber);
  video::driverLeave(s.output());
  EXPECT_EQ(card.calls().back().function, pc::drvfn::kSetMode + 1);
  EXPECT_EQ(card.currentMode(), 1);
}

// The picture snapshots of a run (those without a text twin), in order.
std::vector<fs::path> pictureShotFiles(const fs::path& shots) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(shots)) {
    fs::path text = e.path();
    text.replace_extension(".txt");
    if (e.path().extension() == ".png" && !fs::exists(text)) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The same snapshots as their PNG bytes.
std::vector<std::string> pictureShots(const fs::path& shots) {
  std::vector<std::string> bytes;
  for (const fs::path& f : pictureShotFiles(shots)) bytes.push_back(lumi::testing::readFile(f));
  return bytes;
}

TEST_F(DriverTest, ThePaletteReachesTheDriverAtEveryMemorySize) {
  // The shipped driver's modes: 256 colours with 6 and 8 DAC bits, and 16 colours.
  write(bin() / "VIDEO.DRV", imageText(pc::buildDriverImage({{640, 400, 256, 6, pc::kDriverFlagDac | pc::kDriverFlagLeave, 8, 8},
                                                              {640, 480, 256, 6, pc::kDriverFlagDac | pc::kDriverFlagLeave, 8, 8},
                                                              {800, 600, 256, 8, pc::kDriverFlagDac | pc::kDriverFlagLeave, 8, 8},
                                                              {1024, 768, 256, 8, pc::kDriverFlagDac | pc::kDriverFlagLeave, 16, 16},
                                                              {800, 600, 16, 6, pc::kDriverFlagLeave, 8, 8}})));
  const video::testing::ScratchDir scratch;
  const std::string gif = video::testing::makeGif(scratch.path, "p", 640, 480, [](int x, int y) {
    return video::testing::distinctColour((x / 40 + y / 30 * 3) % 16 * 16 + 8);
  });
  fs::copy_file(gif, work() / "PIC.GIF", fs::copy_options::overwrite_existing);
  writeScript("FPIC.GIF\nMS\nD 1\nMU\nD 1\nMW\nD 1\nQ\n");
  // The store takes all but a few hundred bytes, a different few hundred at each size.
  const uint32_t sizes[] = {200, 503, 504, 505, 506, 507, 508, 600};
  for (const char* profile : {"vga", "mcga", "ega"}) {
    std::vector<std::string> first;
    for (const uint32_t kb : sizes) {
      pc::MachineConfig c = config(profile);
      c.memoryKb = kb;
      const RunResult r = run(c);
      ASSERT_EQ(r.code, 0) << profile << " " << kb;
      int palettes = 0;
      for (const pc::DriverCall& call : machine().driverCard().calls()) {
        palettes += call.function == pc::drvfn::kDacPalette || call.function == pc::drvfn::kEgaPalette;
      }
      // Only a DAC the program loads itself (mode flag, MCGA or VGA) needs no call.
      const bool ega = std::string(profile) == "ega";
      EXPECT_EQ(palettes, ega ? 3 : 1) << profile << " " << kb;
      const std::vector<std::string> shots = pictureShots(lastShots());
      ASSERT_EQ(shots.size(), 3u) << profile << " " << kb;
      if (first.empty()) {
        first = shots;
      } else {
        for (size_t i = 0; i < shots.size(); ++i) EXPECT_TRUE(shots[i] == first[i]) << profile << " " << kb << " mode " << i;
      }
    }
  }
}

TEST_F(DriverTest, AnImageWiderThanItsScreenReachesTheDriverWhole) {
  // 256 colours in order, so the colour map leaves every index as it is, in an image
  // 800 wide on a logical screen of 320: a store row holds 320 pixels, and the driver
  // must read the decoder's row, not the store's.
  write(bin() / "VIDEO.DRV", imageText(pc::buildDriverImage(threeModes())));
  const video::testing::ScratchDir scratch;
  const auto colour = [](int x) { return video::testing::distinctColour(x % 256); };
  const std::string gif = video::testing::makeGif(scratch.path, "p", 800, 40,
                                                  [&](int x, int) { return colour(x); });
  std::string bytes = lumi::testing::readFile(gif);
  ASSERT_GT(bytes.size(), 13u);
  bytes[6] = static_cast<char>(320 & 0xFF);
  bytes[7] = static_cast<char>(320 >> 8);
  write(work() / "PIC.GIF", bytes);
  writeScript("FPIC.GIF\nMT\nD 1\nQ\n");
  ASSERT_EQ(run(config()).code, 0);
  const std::vector<fs::path> pictures = pictureShotFiles(lastShots());
  ASSERT_EQ(pictures.size(), 1u);
  const lumi::testing::RgbImage shot = lumi::testing::readPng(pictures[0]);
  ASSERT_EQ(shot.width, 800);
  for (const int x : {5, 319, 320, 500, 799}) {
    for (const int y : {0, 39}) {
      // The DAC keeps six bits of some channels.
      const uint8_t* px = shot.at(x, y);
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(px[c], colour(x) >> (16 - 8 * c) & 0xFF, 3) << "column " << x << " row " << y;
      }
    }
  }
}

TEST(DriverCardTest, CallsWithoutAnImageOrBeforeInitialiseDoNothing) {
  pc::Clock clock(pc::ClockKind::Virtual, pc::DateTime{});
  pc::Bus bus(clock);
  pc::DriverCard card(bus);
  const std::vector<uint8_t> image = pc::buildDriverImage(threeModes());
  EXPECT_TRUE(pc::DriverCard::accepts(image));
  bus.writeBlock(0x10000, image.data(), static_cast<uint32_t>(image.size()));
  pc::DriverCall set;
  set.function = pc::drvfn::kSetMode;
  card.call(pc::FarPtr::fromLinear(0x10000), set);
  EXPECT_TRUE(card.calls().empty());
  pc::DriverCall init;
  init.function = pc::drvfn::kInit;
  card.call(pc::FarPtr::fromLinear(0x20000), init);  // no driver there
  EXPECT_FALSE(card.initialised());
  card.call(pc::FarPtr::fromLinear(0x10000), init);
  EXPECT_EQ(card.modes().size(), 3u);
  set.function = pc::drvfn::kSetMode + 3;  // beyond the table
  card.call(pc::FarPtr::fromLinear(0x10000), set);
  EXPECT_EQ(card.currentMode(), -1);
  EXPECT_EQ(card.calls().size(), 1u);
}

}  // namespace
}  // namespace lumi::slides::testing
