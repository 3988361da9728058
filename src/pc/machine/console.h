// The text console of the language run time: a window on the 80x25 text screen, a
// cursor inside it, a current attribute, and text written with wrapping and scrolling
// inside the window, plus timed delays and the speaker. It writes straight into the
// text video memory of whatever text mode the BIOS data area says is on, and moves the
// hardware cursor through the video BIOS, as the run time of a DOS compiler does.
// Window coordinates count from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/bus.h"
#include "pc/clock.h"
#include "pc/speaker.h"
#include "pc/video/video_bios.h"

namespace lumi::pc {

class Console {
 public:
  Console(Bus& bus, VideoBios& video, Speaker& speaker);

  // Takes the text mode in use now as the start mode and the whole screen as window.
  void init();
  // The BIOS video mode that was on when the console started.
  uint8_t startMode() const { return startMode_; }

  // Window from (x1, y1) to (x2, y2), screen columns and rows from 1; ignored when
  // outside the screen or empty. The cursor goes to the window's top left.
  void window(int x1, int y1, int x2, int y2);
  // Cursor at column x, row y of the window; ignored when outside it.
  void gotoXY(int x, int y);
  int whereX();
  int whereY();
  void setAttr(uint8_t attr) { attr_ = attr; }
  uint8_t attr() const { return attr_; }

  void clrScr();
  void clrEol();
  // Writes text: CR, LF, BS and BEL act as on a PC console; everything else is drawn.
  void write(std::string_view text);
  void writeLn(std::string_view text = {});
  // A number in decimal, right-aligned in `width` characters.
  void writeNumber(int64_t value, int width = 0);

  void delay(uint32_t ms);
  void sound(uint32_t hz);
  void noSound();

 private:
  uint32_t textBase();
  uint16_t columns();
  int screenRows();
  void putCell(int col, int row, uint8_t ch, uint8_t attr);
  void scrollUp();
  void lineFeed();
  void syncCursorFromBios();
  void placeCursor();

  Bus& bus_;
  VideoBios& video_;
  Speaker& speaker_;
  uint8_t startMode_ = 3;  // text mode at start
  uint8_t attr_ = 7;       // current text attribute
  int left_ = 0;           // window, 0-based screen columns and rows, inclusive
  int top_ = 0;
  int right_ = 79;
  int bottom_ = 24;
  int col_ = 0;            // cursor, 0-based screen position
  int row_ = 0;
};

}  // namespace lumi::pc
