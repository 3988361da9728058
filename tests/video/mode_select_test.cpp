// Display-mode selection: letters of older numberings, the mode and writer of every
// letter on every adapter class, and what an M command leaves behind on real machines
// (BIOS mode, rendered screen size, store rows, visible size, pan limits), including
// the letters that are refused and leave the screen as it was.
#include "video/mode_select.h"

#include "video/display_setup.h"
#include "video/pan.h"
#include "video_rig.h"

namespace lumi::video::testing {
namespace {

using enum WriterKind;

TEST(TranslateLetterTest, OlderNumberingsMapOntoTodaysLetters) {
  struct Case {
    int16_t scheme;
    const char* from;
    const char* to;
  };
  for (const Case& c : {Case{1, "45678S9", "RQ567S9"}, Case{2, "56789S4", "RQ567S4"},
                        Case{3, "XY567S8", "RQ567S8"}, Case{4, "456789XY", "456789XY"},
                        Case{0, "45", "45"}}) {
    for (size_t i = 0; c.from[i] != 0; ++i) {
      EXPECT_EQ(translateLetter(c.from[i], c.scheme), c.to[i]) << "scheme " << c.scheme << " " << c.from[i];
    }
  }
}

TEST(ChooseModeTest, EveryLetterOnEveryClass) {
  struct Case {
    char letter;
    uint8_t adapterClass;
    uint8_t sizeClass;
    uint16_t colours;
    int16_t mode480;
    uint16_t biosMode;
    WriterKind kind;
    bool doubled;
  };
  const Case cases[] = {
      {'1', 2, 3, 256, -1, 4, Cga4, false},       {'4', 5, 0, 2, 18, 4, Cga4, false},
      {'5', 3, 1, 16, -1, 13, Planar16, false},   {'6', 3, 1, 16, -1, 14, Planar16, false},
      {'7', 5, 2, 16, 18, 16, Planar16, false},   {'8', 4, 3, 256, -1, 19, Linear256, false},
      {'9', 5, 3, 256, 18, 18, Planar16, false},  {'9', 3, 3, 256, 115, 115, Planar16, false},
      {'A', 1, 0, 2, -1, 7, HercMonoDouble, true}, {'O', 1, 3, 2, -1, 7, HercMono, false},
      {'B', 4, 0, 2, -1, 17, VgaMonoDouble, true}, {'C', 5, 1, 2, 18, 17, VgaMono, false},
      {'D', 2, 0, 2, -1, 6, CgaMonoDouble, true},  {'E', 3, 2, 2, -1, 6, CgaMono, false},
      {'P', 3, 1, 256, -1, 14, Planar16, false},  {'P', 3, 2, 256, -1, 16, Planar16, false},
      {'P', 3, 3, 256, 38, 38, Planar16, false},  {'P', 3, 3, 256, -1, 16, Planar16, false},
      {'P', 5, 0, 256, 18, 18, Planar16Dither, true}, {'P', 3, 0, 256, -1, 16, Planar16Dither, true},
      {'Q', 2, 0, 16, -1, 10, BiosDots, false},   {'R', 2, 3, 16, -1, 9, BiosDots, false},
      {'Z', 5, 0, 16, 18, 18, Planar16Double, true}, {'Z', 3, 0, 17, -1, 16, Planar16Dither, true},
  };
  for (const Case& c : cases) {
    const auto m = chooseMode(c.letter, c.adapterClass, c.sizeClass, c.colours, c.mode480);
    ASSERT_TRUE(m) << c.letter;
    EXPECT_EQ(m->biosMode, c.biosMode) << c.letter << " class " << int{c.adapterClass};
    EXPECT_EQ(m->writerKind, c.kind) << c.letter << " class " << int{c.adapterClass};
    EXPECT_EQ(m->doubled, c.doubled) << c.letter << " class " << int{c.adapterClass};
  }
  for (char l = 'S'; l <= 'Y'; ++l) {
    const auto m = chooseMode(l, 0, 1, 256, -1);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->biosMode, kDriverModeId);
    EXPECT_EQ(m->writerKind, DriverRows);
    EXPECT_EQ(m->driverMode, l - 'S');
  }
  // Letters a large driver table adds after "Y", and anything unknown, select nothing.
  for (char l : {'[', '\\', '0', 'a', ' '}) EXPECT_FALSE(chooseMode(l, 5, 0, 256, 18)) << l;
}

// What one M command left: the mode on the card and the set-up.
struct Shown {
  uint8_t biosModeByte;   // the BIOS data area's current mode
  int frameWidth;         // the rendered screen
  int frameHeight;
  DisplaySetup display;   // the set-up
  decode::RowOutput out;  // RowOutput after decoding
  PanState pan;           // pan limits and virtual screen
};

class ShowGifTest : public ::testing::Test {
 protected:
  Shown showOn(ShowRig& rig, int w, int h, char letter, const Recipe& recipe = [](int x, int y) {
    return distinctColour(x / 8 + y);
  }) {
    const std::string gif = makeGif(rig.dir.path, "p" + std::to_string(files_++), w, h, recipe);
    rig.showGif(gif, letter);
    const host::Frame f = rig.frame();
    return {rig.bus().bda8(pc::bda::kVideoMode), f.width, f.height, rig.s().video.display, rig.rowOutput(),
            rig.s().video.pan};
  }
  int files_ = 0;
};

TEST_F(ShowGifTest, LettersOnTheirMachines) {
  struct Case {
    const char* profile;
    char letter;
    int w, h;                    // picture
    uint16_t modeId;
    WriterKind kind;
    int frameW, frameH;          // rendered screen
    uint16_t visibleW, visibleH; // in picture pixels
  };
  const Case cases[] = {
      {"vga", '8', 320, 200, 19, Linear256, 320, 200, 320, 200},
      {"vga", '9', 640, 480, 18, Planar16, 640, 480, 640, 480},
      {"vga", '5', 320, 200, 13, Planar16, 320, 200, 320, 200},
      {"vga", '6', 640, 200, 14, Planar16, 640, 200, 640, 200},
      {"ega", '7', 640, 350, 16, Planar16, 640, 350, 640, 350},
      {"ega", 'P', 320, 200, 16, Planar16Dither, 640, 350, 320, 175},
      {"vga", 'P', 320, 200, 18, Planar16Dither, 640, 480, 320, 240},
      {"vga", 'Z', 320, 200, 18, Planar16Dither, 640, 480, 320, 240},
      {"cga", '1', 320, 200, 4, Cga4, 320, 200, 320, 200},
      {"cga", 'A', 640, 480, 6, CgaMono, 640, 200, 640, 200},
      {"cga", 'H', 320, 200, 6, CgaMonoDouble, 640, 200, 320, 100},
      {"herc", 'A', 720, 348, 7, HercMono, 720, 348, 720, 348},
      {"herc", 'O', 320, 200, 7, HercMonoDouble, 720, 348, 360, 174},
      {"vga", 'B', 640, 480, 17, VgaMono, 640, 480, 640, 480},
      {"mcga", 'C', 200, 100, 17, VgaMonoDouble, 640, 480, 320, 240},
      {"mcga", '8', 100, 100, 19, Linear256, 320, 200, 320, 200},
  };
  for (const Case& c : cases) {
    ShowRig rig(c.profile);
    const Shown r = showOn(rig, c.w, c.h, c.letter);
    const std::string what = std::string(c.profile) + " " + c.letter;
    EXPECT_EQ(r.display.modeId, c.modeId) << what;
    EXPECT_EQ(r.display.writerKind, c.kind) << what;
    EXPECT_EQ(r.out.writerKind, static_cast<uint16_t>(c.kind)) << what;
    EXPECT_EQ(r.frameWidth, c.frameW) << what;
    EXPECT_EQ(r.frameHeight, c.frameH) << what;
    EXPECT_EQ(r.display.visibleWidth, c.visibleW) << what;
    EXPECT_EQ(r.display.visibleHeight, c.visibleH) << what;
    EXPECT_TRUE(r.display.canPan) << what;
    EXPECT_TRUE(rig.s().show.graphicsActive) << what;
    EXPECT_EQ(rig.s().decode.decodeResult, 0) << what;
  }
}

TEST_F(ShowGifTest, StoreGeometryFollowsTheWriterAndTheLogicalWidth) {
  ShowRig rig("cga");
  const uint16_t rows = rig.s().show.pictureRows;
  struct Case {
    char letter;
    int w;
    uint16_t pitch;
  };
  // 1 bit: 640 -> 80 bytes; 2 bits: 100 -> 25 bytes -> 32; doubled, 4 bits: 40 -> 20 -> 32;
  // a single doubled pixel still takes one 16-byte unit.
  for (const Case& c : {Case{'A', 640, 80}, Case{'1', 100, 32}, Case{'D', 40, 32}, Case{'A', 1, 16}}) {
    const Shown r = showOn(rig, c.w, 400, c.letter);
    EXPECT_EQ(rig.s().decode.store.rowPitch, c.pitch) << c.letter << c.w;
    EXPECT_EQ(rig.s().decode.store.halfPitch, c.pitch / 2) << c.letter << c.w;
    EXPECT_EQ(r.out.bufferRows, std::min<uint32_t>(uint32_t{rows} * 640 / c.pitch, 32767)) << c.letter << c.w;
  }
}

TEST_F(ShowGifTest, PlanarPicturesLiveInAVirtualScreen) {
  ShowRig rig("ega");
  const Shown r = showOn(rig, 1000, 300, '7');
  // 1000 pixels: 63 words of 16, 1008 wide, 32768 / 63 = 520 rows, 126 bytes a row.
  EXPECT_EQ(r.pan.virtualWidth, 1008);
  EXPECT_EQ(r.pan.virtualHeight, 520);
  EXPECT_EQ(r.pan.virtualStride, 126);
  EXPECT_EQ(r.out.planeStride, 126);
  EXPECT_EQ(r.out.screenWidth, 1008);
  EXPECT_EQ(r.out.bufferRows, 520);
  EXPECT_EQ(rig.bus().bda8(pc::bda::kColumns), 126);
  EXPECT_EQ(r.pan.panMaxX, 1000 - 640);
  EXPECT_EQ(r.pan.panMaxY, 0);
  // Far wider pictures keep a virtual width whose 350 shown rows all fit the plane.
  const Shown wide = showOn(rig, 3000, 20, '7');
  EXPECT_EQ(wide.pan.virtualWidth, 1488);
  EXPECT_EQ(wide.pan.panMaxX, 1444 - 640);  // the columns of a row the decoder keeps
  // With 200 rows the BIOS byte and the CRTC set the bound.
  const Shown low = showOn(rig, 3000, 20, '6');
  EXPECT_EQ(low.pan.virtualWidth, 16 * kMaxVirtualWords);
}

TEST_F(ShowGifTest, PanBypassKeepsTheModesOwnLayoutAndPansNowhere) {
  ShowRig rig("ega");
  rig.s().show.panBypass = true;
  const Shown r = showOn(rig, 800, 600, '7');
  EXPECT_EQ(r.out.planeStride, 80);
  EXPECT_EQ(r.out.screenWidth, 640);
  EXPECT_EQ(r.out.screenHeight, 350);
  EXPECT_EQ(r.pan.panMaxX, 0);
  // Rows below the screen were never drawn, so there is nothing to pan down to.
  EXPECT_EQ(r.pan.panMaxY, 0);
  const Shown low = showOn(rig, 320, 200, '5');
  EXPECT_EQ(low.out.planeStride, 40);
}

TEST_F(ShowGifTest, DoubledPEndsUpPanningOverTheRestOfThePicture) {
  ShowRig rig("ega");  // no 640x480 mode: 640x350 stands in
  const Shown r = showOn(rig, 320, 200, 'P');
  EXPECT_EQ(r.display.biosMode, 16);
  EXPECT_EQ(r.display.visibleWidth, 320);
  EXPECT_EQ(r.display.visibleHeight, 175);
  EXPECT_EQ(r.pan.panMaxY, 2 * (200 - 175));  // planar positions count screen rows
  EXPECT_EQ(r.pan.panMaxX, 0);
}

TEST_F(ShowGifTest, Mode480EqualToAnotherLettersModeMakesIt640x480) {
  ShowRig rig("ega");
  rig.s().show.mode480 = 16;
  rig.allow();
  const Shown r = showOn(rig, 640, 480, '7');
  EXPECT_EQ(r.display.modeId, kMode480Id);
  EXPECT_EQ(r.display.visibleHeight, 480);
  EXPECT_EQ(r.pan.panMaxY, 0);
}

TEST_F(ShowGifTest, LetterSchemeTranslatesBeforeTheAllowedCheck) {
  ShowRig rig("ega");  // "9" is not allowed without a 640x480 mode, "7" is
  rig.s().show.letterScheme = 2;
  const Shown r = showOn(rig, 640, 350, '9');
  EXPECT_EQ(r.display.modeLetter, '7');
  EXPECT_EQ(r.biosModeByte, 16);
}

TEST_F(ShowGifTest, RefusedLettersOnlySoundTheErrorTone) {
  struct Case {
    const char* profile;
    char letter;
    int w;
  };
  // "Z" for a wide picture; "8" on an EGA; "9" without a 640x480 mode; "1" on Hercules;
  // "Q" without the PCjr option; "S" without a driver.
  for (const Case& c : {Case{"vga", 'Z', 321}, Case{"ega", '8', 100}, Case{"ega", '9', 100},
                        Case{"herc", '1', 100}, Case{"cga", 'Q', 100}, Case{"vga", 'S', 100}}) {
    ShowRig rig(c.profile);
    rig.s().show.soundsOn = true;
    const uint8_t textMode = rig.bus().bda8(pc::bda::kVideoMode);
    const size_t tones = rig.machine->speaker().log().size();
    const Shown r = showOn(rig, c.w, 50, c.letter);
    const std::string what = std::string(c.profile) + " " + c.letter;
    EXPECT_EQ(r.biosModeByte, textMode) << what;
    EXPECT_FALSE(rig.s().show.graphicsActive) << what;
    EXPECT_GT(rig.machine->speaker().log().size(), tones) << what;
  }
}

TEST_F(ShowGifTest, ARefusedLetterKeepsThePreviousPicture) {
  ShowRig rig("vga");
  const Shown first = showOn(rig, 320, 200, '8');
  const host::Frame before = rig.frame();
  const Shown refused = showOn(rig, 400, 200, 'Z');
  EXPECT_EQ(rig.frame().pixels, before.pixels);
  EXPECT_EQ(refused.display.modeLetter, '8');
  EXPECT_EQ(refused.display.modeId, first.display.modeId);
}

TEST_F(ShowGifTest, LittleMemoryLeavesNoRoomToPan) {
  ShowRig rig("cga", 60);
  ASSERT_LT(rig.s().show.pictureRows, 200);
  const Shown r = showOn(rig, 5000, 50, 'A');  // 640-byte rows
  EXPECT_FALSE(r.display.canPan);
  const host::Frame before = rig.frame();
  rig.obey("PD");
  EXPECT_EQ(rig.s().video.pan.panY, 0);
  EXPECT_EQ(rig.frame().pixels, before.pixels);
}

}  // namespace
}  // namespace lumi::video::testing
