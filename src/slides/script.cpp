// Script interpreter: see script.h.
#include "slides/script.h"

#include <optional>

#include "decode/detect.h"
#include "decode/gif_parser.h"
#include "decode/paint.h"
#include "decode/read_block.h"
#include "decode/rle.h"
#include "slides/settings.h"
#include "slides/show.h"
#include "video/mode_set.h"
#include "video/paint_show.h"
#include "video/pan.h"
#include "video/rle_show.h"
#include "video/show.h"
#include "video/writers.h"

namespace lumi::slides {

namespace {

// Goes into the key queue like typed text. RunScript stops when a key is waiting, so pushing this
// ends the show once the current command is done.
constexpr char kQuit[] = "Quit";

using textscreen::UpCase;

bool stopRequested(SlideShow& s) { return decode::StopFlagView(s.pc.bus(), s.decode.mem).requested(); }

// Any verdict but Pause is passed over without a tone: "D45" is out of range and the show goes
// straight on. The upper limit of 30 seconds keeps the product at 30000 at most.
void pause(SlideShow& s, const std::string& line) {
  const LinePause p = PauseOf(line);
  if (p.verdict == PauseVerdict::Pause) s.pc.console().delay(static_cast<uint32_t>(p.seconds) * 1000);
}

void openPicture(SlideShow& s, const std::string& line) {
  ShowState& show = s.show;
  ClosePicture(s);
  // Reset before the open, so a file that cannot be opened leaves no kind behind and the M and P
  // commands after it do nothing.
  show.imageKind = decode::ImageKind::None;
  // Everything behind the letter is the name, blanks included. A bare "F" closes the current
  // picture and opens none.
  show.pictureFileName = textscreen::Cut(line.substr(1), textscreen::kMaxFileName);
  if (show.pictureFileName.empty()) return;
  // Read-only for this one open; the run time's file mode (read-write) stays as it is.
  const auto opened = s.pc.dos().open(show.pictureFileName, pc::OpenMode::Read);
  if (opened.ok()) {
    show.pictureHandle = opened.value;
    show.pictureOpen = true;
    show.imageKind = decode::detectKind(s.decoder(), opened.value);
  }
  // Made from the picture's name, so it has to come before that name is cleared on the next line.
  s.video.paletteFileName = MakePaletteFileName(show.pictureFileName);
  show.pictureFileName.clear();
}

// A letter the picture is not shown with leaves the screen as it was.
void refuse(SlideShow& s) { video::warnSound(s.output()); }

// The M command for a GIF: the screen header, the display set-up the letter gives, the
// block loop into its writer, the pan limits. The file is read from its start again at
// every M command, so one picture can be shown in several modes.
void showGif(SlideShow& s, char letter) {
  const decode::DecodeContext dc = s.decoder();
  const video::VideoContext vc = s.output();
  decode::rewindToHeader(dc);
  decode::readScreenHeader(dc);
  // The header must be read first, because acceptance of a GIF's letter depends on it. A refused
  // letter returns before the display is touched.
  const std::optional<video::AcceptedLetter> accepted = ModeLetterAccepted(s, letter);
  if (!accepted) {
    refuse(s);
    return;
  }
  const video::DisplayPlan plan = video::planDisplay(vc, *accepted);
  video::enterDisplay(vc, plan);
  video::WriterSink rows(vc, plan.display.writerKind);
  // Decoding and display run together: the block loop hands its rows to the sink, which writes
  // them in the mode entered above.
  decode::readBlocks(dc, rows);
  video::finishDisplay(vc);
  // A stop during decoding is turned into waiting keys, which RunScript finds when this command
  // returns.
  if (stopRequested(s)) textscreen::PushKeys(s.ts, kQuit);
}

// RLE and MacPaint pictures are decoded on their first M command, which closes the file.
void showRle(SlideShow& s, char letter) {
  // The open flag marks the first M command. Later ones skip the decoding and show what is already
  // in memory, and the ClosePicture below then finds nothing to close.
  if (s.show.pictureOpen) {
    decode::decodeRle(s.decoder());
    decode::setRleGeometry(s.decode.rle);
  }
  if (const auto accepted = ModeLetterAccepted(s, letter)) {
    video::showRle(s.output(), accepted->letter == 'I');
  } else {
    refuse(s);
  }
  ClosePicture(s);
}

void showPaint(SlideShow& s, char letter) {
  // The page is loaded even if the letter is then refused, so a following M command with another
  // letter can still show it.
  if (s.show.pictureOpen) {
    decode::loadPaint(s.decoder());
    ClosePicture(s);
  }
  if (const auto accepted = ModeLetterAccepted(s, letter)) {
    video::showPaint(s.output(), accepted->letter);
  } else {
    refuse(s);
  }
}

void showPicture(SlideShow& s, const std::string& line) {
  const char letter = ModeLetterOf(line);
  switch (s.show.imageKind) {
    case decode::ImageKind::Gif:
      showGif(s, letter);
      break;
    case decode::ImageKind::Rle:
      showRle(s, letter);
      break;
    case decode::ImageKind::MacPaint:
      showPaint(s, letter);
      break;
    default:
      break;
  }
}

// The arrow key whose pan a direction makes.
uint8_t panKey(PanDirection d) {
  switch (d) {
    case PanDirection::Up: return textscreen::key::kUp;
    case PanDirection::Down: return textscreen::key::kDown;
    case PanDirection::Left: return textscreen::key::kLeft;
    default: return textscreen::key::kRight;
  }
}

void panPicture(SlideShow& s, const std::string& line) {
  if (line.size() < 2) return;
  const PanDirection d = PanDirectionOf(s.show.imageKind, line[1]);
  if (s.show.imageKind == decode::ImageKind::Gif) {
    if (d != PanDirection::None) video::pan(s.output(), panKey(d));
    if (stopRequested(s)) textscreen::PushKeys(s.ts, kQuit);
  } else if (d != PanDirection::None) {
    // PanLetters gives MacPaint just U and D and an RLE picture no letters, so a direction that
    // gets here is Up or Down.
    video::scrollPaint(s.output(), d == PanDirection::Up ? 'U' : 'D');
  }
}

void waitForKey(SlideShow& s) {
  textscreen::WaitKey(s.ts);
  // Drops what else was typed, so that the key which ended the wait does not also end the show.
  // PgDn and Esc are meant to end it, and for them "Quit" is pushed after the flush.
  textscreen::FlushKeys(s.ts);
  const uint8_t k = s.ts.keys.lastKey;
  if (k == textscreen::key::kPgDn || k == textscreen::key::kEsc) textscreen::PushKeys(s.ts, kQuit);
}

// On two screens the text is handed back to the monochrome screen before it is written.
void textBack(SlideShow& s) {
  if (s.video.modeSet.graphicsActive) video::leaveGraphics(s.output());
}

}  // namespace

// "D" alone is NoNumber, "D5" and "D 5" pause for 5 seconds, "D5 s" is NotANumber and "D31" is
// OutOfRange with 31 kept. Characters past the tenth are ignored.
LinePause PauseOf(std::string_view line) {
  if (line.size() < 2) return {};
  const auto n = ConvertNumber(line.substr(1, kMaxPauseDigits));
  if (!n) return {PauseVerdict::NotANumber, 0};
  if (*n < kMinPauseSeconds || *n > kMaxPauseSeconds) return {PauseVerdict::OutOfRange, *n};
  return {PauseVerdict::Pause, *n};
}

// Only the first character counts, so "Dawn" is taken as a Pause, which PauseOf then finds has no
// number. An indented command is no command.
Command CommandOf(std::string_view line) {
  if (line.empty()) return Command::None;
  switch (UpCase(line[0])) {
    case 'D': return Command::Pause;
    case 'F': return Command::Open;
    case 'M': return Command::Show;
    case 'P': return Command::Pan;
    case 'W': return Command::Wait;
    case 'Q': return Command::Quit;
    default: return Command::None;
  }
}

char ModeLetterOf(std::string_view line) { return line.size() >= 2 ? UpCase(line[1]) : '1'; }

// For a GIF, call this after readScreenHeader, as showGif does. The other kinds get their letter
// back unchanged, with an empty mode.
std::optional<video::AcceptedLetter> ModeLetterAccepted(SlideShow& s, char letter) {
  const video::AcceptedLetter asGiven{letter, {}};
  switch (s.show.imageKind) {
    case decode::ImageKind::Gif: return video::acceptLetter(s.output(), letter);
    case decode::ImageKind::Rle: return asGiven;
    case decode::ImageKind::MacPaint:
      if (video::paintLetterShown(s.show.output.adapterClass, letter)) return asGiven;
      return std::nullopt;
    default: return std::nullopt;
  }
}

std::string_view PanLetters(decode::ImageKind kind) {
  switch (kind) {
    case decode::ImageKind::Gif: return "UDLR";
    case decode::ImageKind::MacPaint: return "UD";  // a scroll down the page and back
    default: return "";
  }
}

PanDirection PanDirectionOf(decode::ImageKind kind, char letter) {
  const char c = UpCase(letter);
  // Letters the kind does not take are sorted out here: L on a MacPaint page gives None. After
  // this test the default case below can only be R.
  if (PanLetters(kind).find(c) == std::string_view::npos) return PanDirection::None;
  switch (c) {
    case 'U': return PanDirection::Up;
    case 'D': return PanDirection::Down;
    case 'L': return PanDirection::Left;
    default: return PanDirection::Right;
  }
}

void ClosePicture(SlideShow& s) {
  ShowState& show = s.show;
  if (show.pictureOpen) {
    const pc::DosError e = s.pc.dos().close(show.pictureHandle);
    // Cleared before the error is raised, so that a later call does not close the same handle
    // again.
    show.pictureOpen = false;
    if (e != pc::DosError::None) s.pc.runtimeError(pc::code(e));
  }
  show.pictureOpen = false;
}

std::string MakePaletteFileName(const std::string& name) {
  const size_t sep = name.find_last_of(":\\");
  const size_t from = sep == std::string::npos ? 0 : sep + 1;
  const size_t dot = name.find_last_of('.');
  // A dot counts only behind the last separator: "CAT.GIF" gives "CAT.VPX", while
  // "C:\PICS.OLD\CAT" keeps its directory and gives "C:\PICS.OLD\CAT.VPX".
  const size_t end = dot != std::string::npos && dot >= from ? dot : name.size();
  return textscreen::Cut(name.substr(0, end) + ".VPX", textscreen::kMaxFileName);
}

void ObeyLine(SlideShow& s, const std::string& line) {
  switch (CommandOf(line)) {
    case Command::Pause:
      pause(s, line);
      break;
    case Command::Open:
      openPicture(s, line);
      break;
    case Command::Show:
      showPicture(s, line);
      break;
    case Command::Pan:
      panPicture(s, line);
      break;
    case Command::Wait:
      waitForKey(s);
      break;
    case Command::Quit:
      textscreen::PushKeys(s.ts, kQuit);
      break;
    case Command::None:
      break;
  }
}

// One pass reads, echoes and obeys one line. At the end of the file the script is opened again and
// the same pass goes on to read its first line.
void RunScript(SlideShow& s) {
  ShowState& show = s.show;
  pc::Console& con = s.pc.console();
  for (;;) {
    if (TextEof(s.pc, show.scriptFile)) {
      // A front end that records one round has it all.
      if (s.pc.display().roundDone(s.pc.clock().now(), s.pc)) return;
      TextReopen(s.pc, show.scriptFile, show.scriptFileName);
      if (show.output.dualScreen) {
        textBack(s);
        con.writeLn();
        con.writeLn(">>> Script re-start: " + show.scriptFileName + " <<<");
        con.writeLn();
      }
    }
    show.scriptLine = TextReadLine(s.pc, show.scriptFile, kMaxScriptLine);
    // The line is echoed before it is obeyed, so the text screen shows the command now running.
    if (show.output.dualScreen) {
      textBack(s);
      con.writeLn(show.scriptLine);
    }
    ObeyLine(s, show.scriptLine);
    // Waiting keys are looked at here, after a command, so the line just read has been obeyed
    // before the show stops.
    if (textscreen::PollKeys(s.ts)) return;
  }
}

}  // namespace lumi::slides
