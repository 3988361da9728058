// Script interpreter: see script.h.
#include "slides/script.h"

#include "decode/detect.h"
#include "decode/paint.h"
#include "decode/read_block.h"
#include "decode/rle.h"
#include "slides/settings.h"
#include "slides/show.h"
#include "video/mode_set.h"
#include "video/pan.h"
#include "video/show.h"

namespace lumi::slides {

namespace {

constexpr char kQuit[] = "Quit";
constexpr size_t kMaxPauseDigits = 10;
constexpr int32_t kMaxPauseSeconds = 30;

char upCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool stopRequested(SlideShow& s) {
  return s.pc.bus().read8(s.show.readBlock.linear() + decode::hdr::kStopRequested) != 0;
}

void pause(SlideShow& s, const std::string& line) {
  if (line.size() < 2) return;
  const auto seconds = ConvertNumber(std::string_view(line).substr(1, kMaxPauseDigits));
  if (!seconds || *seconds < 1 || *seconds > kMaxPauseSeconds) return;
  s.pc.console().delay(static_cast<uint32_t>(*seconds) * 1000);
}

void openPicture(SlideShow& s, const std::string& line) {
  ShowState& show = s.show;
  ClosePicture(s);
  show.imageKind = 0;
  show.pictureFileName = textscreen::Cut(line.substr(1), textscreen::kMaxFileName);
  if (show.pictureFileName.empty()) return;
  // Read-only for this one open: the run time's file mode is back to read-write after it.
  s.ts.fileMode = 0;
  const auto opened = s.pc.dos().open(show.pictureFileName, s.ts.fileMode);
  s.ts.fileMode = 2;
  if (opened.ok()) {
    show.pictureHandle = opened.value;
    show.pictureOpen = true;
    decode::detectKind(s, opened.value);
  }
  show.paletteFileName = MakePaletteFileName(show.pictureFileName);
  show.pictureFileName.clear();
}

void showPicture(SlideShow& s, const std::string& line) {
  const char letter = line.size() >= 2 ? upCase(line[1]) : '1';
  switch (s.show.imageKind) {
    case 1:
      video::showGif(s, letter);
      break;
    case 2:
      decode::showRle(s, letter == 'I');
      break;
    case 3:
      decode::showPaint(s, letter);
      break;
    default:
      break;
  }
}

void panPicture(SlideShow& s, const std::string& line) {
  if (line.size() < 2) return;
  const char c = line[1];
  if (s.show.imageKind == 1) {
    switch (upCase(c)) {
      case 'D':
        video::pan(s, textscreen::key::kDown);
        break;
      case 'R':
        video::pan(s, textscreen::key::kRight);
        break;
      case 'U':
        video::pan(s, textscreen::key::kUp);
        break;
      case 'L':
        video::pan(s, textscreen::key::kLeft);
        break;
      default:
        break;
    }
    if (stopRequested(s)) textscreen::PushKeys(s.ts, kQuit);
  } else if (s.show.imageKind == 3) {
    decode::scrollPaint(s, c);
  }
}

void waitForKey(SlideShow& s) {
  textscreen::WaitKey(s.ts);
  textscreen::FlushKeys(s.ts);
  const uint8_t k = s.ts.keys.lastKey;
  if (k == textscreen::key::kPgDn || k == textscreen::key::kEsc) textscreen::PushKeys(s.ts, kQuit);
}

// On two screens the text is handed back to the monochrome screen before it is written.
void textBack(SlideShow& s) {
  if (s.show.graphicsActive) video::leaveGraphics(s);
}

}  // namespace

void ClosePicture(SlideShow& s) {
  ShowState& show = s.show;
  if (show.pictureOpen) {
    const pc::DosError e = s.pc.dos().close(show.pictureHandle);
    show.pictureOpen = false;
    if (e != pc::DosError::None) s.pc.runtimeError(pc::code(e));
  }
  show.pictureOpen = false;
}

std::string MakePaletteFileName(const std::string& name) {
  const size_t sep = name.find_last_of(":\\");
  const size_t from = sep == std::string::npos ? 0 : sep + 1;
  const size_t dot = name.find_last_of('.');
  const size_t end = dot != std::string::npos && dot >= from ? dot : name.size();
  return textscreen::Cut(name.substr(0, end) + ".VPX", textscreen::kMaxFileName);
}

void ObeyLine(SlideShow& s, const std::string& line) {
  if (line.empty()) return;
  switch (upCase(line[0])) {
    case 'D':
      pause(s, line);
      break;
    case 'F':
      openPicture(s, line);
      break;
    case 'M':
      showPicture(s, line);
      break;
    case 'P':
      panPicture(s, line);
      break;
    case 'W':
      waitForKey(s);
      break;
    case 'Q':
      textscreen::PushKeys(s.ts, kQuit);
      break;
    default:
      break;
  }
}

void RunScript(SlideShow& s) {
  ShowState& show = s.show;
  pc::Console& con = s.pc.console();
  for (;;) {
    if (TextEof(s.pc, show.scriptFile)) {
      TextRewind(s.pc, show.scriptFile);
      if (show.dualScreen) {
        textBack(s);
        con.writeLn();
        con.writeLn(">>> Script re-start: " + show.scriptFileName + " <<<");
        con.writeLn();
      }
    }
    show.scriptLine = TextReadLine(s.pc, show.scriptFile, kMaxScriptLine);
    if (show.dualScreen) {
      textBack(s);
      con.writeLn(show.scriptLine);
    }
    ObeyLine(s, show.scriptLine);
    if (textscreen::PollKeys(s.ts)) return;
  }
}

}  // namespace lumi::slides
