// pcdemo: a small DOS-style program that shows what the virtual PC's text side can do:
// it writes coloured text, box drawing and the CP437 set through the console, tells what
// the video BIOS probes answer, and waits for a key (or a few seconds).
#include <iostream>
#include <string>
#include <vector>

#include "launch/host_main.h"
#include "pc/machine/machine.h"

namespace {

using lumi::pc::Machine;

// Only the low eight bits are shown, high digit first: 0x2F gives "2F", and 0x1A3 would give "A3".
std::string hex2(unsigned v) {
  static const char* digits = "0123456789ABCDEF";
  return std::string{digits[v >> 4 & 15], digits[v & 15]};
}

// Both corners are inclusive. x2 must be greater than x1: the fill is x2 - x1 - 1 characters, so
// columns 1 to 80 give 78 between the corners, while equal columns would turn -1 into a huge
// size_t and make std::string throw.
void drawBox(lumi::pc::Console& con, int x1, int y1, int x2, int y2) {
  con.gotoXY(x1, y1);
  con.write("\xC9" + std::string(static_cast<size_t>(x2 - x1 - 1), '\xCD') + "\xBB");
  for (int y = y1 + 1; y < y2; ++y) {
    con.gotoXY(x1, y);
    con.write("\xBA");
    con.gotoXY(x2, y);
    con.write("\xBA");
  }
  con.gotoXY(x1, y2);
  con.write("\xC8" + std::string(static_cast<size_t>(x2 - x1 - 1), '\xCD') + "\xBC");
}

void demoMain(Machine& m) {
  lumi::pc::Console& con = m.console();
  // Mode 7 is monochrome text, where 0x07, 0x0F and 0x70 mean normal, bright and reverse, so every
  // colour attribute below has a mono partner.
  const bool mono = con.startMode() == 7;
  con.setAttr(mono ? 0x07 : 0x1F);
  con.clrScr();
  con.setAttr(mono ? 0x0F : 0x1E);
  drawBox(con, 1, 1, 80, 3);
  con.gotoXY(30, 2);
  con.write("Lumiscope virtual PC");
  con.setAttr(mono ? 0x07 : 0x1F);
  con.gotoXY(3, 5);
  con.write("Machine: " + m.config().profile + "   text mode " + std::to_string(con.startMode()));
  const auto dcc = m.video().readDisplayCombination();
  const auto ega = m.video().egaInfo();
  con.gotoXY(3, 6);
  con.write("Display combination: AL=" + hex2(dcc.al) + " active=" + hex2(dcc.active) +
            " alternate=" + hex2(dcc.alternate) + "   EGA info: BL=" + hex2(ega.bl) +
            " CL=" + hex2(ega.cl));
  con.gotoXY(3, 8);
  con.write("Colours:");
  for (int c = 0; c < 16; ++c) {
    // The foreground is the complement of the background, which keeps the digit readable: c = 1
    // gives 0x10 | 0x0E = 0x1E.
    con.setAttr(static_cast<uint8_t>(mono ? (c < 8 ? 0x07 : 0x0F) : (c << 4 | (c ^ 15))));
    con.write(" " + hex2(static_cast<unsigned>(c)).substr(1) + " ");
  }
  con.setAttr(mono ? 0x07 : 0x1F);
  con.gotoXY(3, 10);
  con.write("Code page 437:");
  for (int row = 0; row < 8; ++row) {
    // Each character takes two columns, so a row fills columns 6 to 69 and does not wrap.
    con.gotoXY(6, 11 + row);
    for (int col = 0; col < 32; ++col) {
      const int ch = row * 32 + col;
      // Control codes would move the cursor through the console; write them directly.
      if (ch == 7 || ch == 8 || ch == 10 || ch == 13 || ch == 0) {
        // The blank holds the cell, so the characters after it stay in their columns.
        con.write(" ");
      } else {
        con.write(std::string(1, static_cast<char>(ch)));
      }
      con.write(" ");
    }
  }
  con.gotoXY(3, 21);
  con.write("Wrapped and scrolled text in a window:");
  con.window(4, 22, 77, 24);
  con.setAttr(mono ? 0x70 : 0x2F);
  con.clrScr();
  for (int i = 1; i <= 5; ++i) {
    // The text is 41 characters long, so two of them (82) overrun the 74-column window and wrap;
    // the five need more than its three rows.
    con.write("Line " + std::to_string(i) + " of a console window that scrolls. ");
    if (i % 2 == 0) con.writeLn();
  }
  con.window(1, 1, 80, 25);
  con.setAttr(mono ? 0x07 : 0x1F);
  con.gotoXY(3, 25);
  con.write("Press a key (or wait 5 seconds).");
  con.sound(1044);
  con.delay(150);
  con.noSound();
  // At most 500 polls of 10 ms; readKey is reached only once peekKey has reported a key, so the
  // wait can run out.
  for (int waited = 0; waited < 5000; waited += 10) {
    if (m.keyboard().peekKey()) {
      m.keyboard().readKey();
      break;
    }
    con.delay(10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return lumi::launch::hostMain(argc, argv,
                            {"pcdemo", "pcdemo (Lumiscope) 0.1",
                             "Usage: pcdemo [host options]\nShows the virtual PC's text screen.\n\n",
                             [](Machine& machine, std::ostream& diag) {
                               return lumi::pc::runProgram(machine, demoMain, diag);
                             }});
}
