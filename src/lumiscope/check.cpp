// `lumiscope check`: see check.h. vpslides is started on the machine the check names,
// with the DOS options given, and reads the script with its own text reader; each line
// is then judged by the show's own code: F lines are obeyed (open and file kind
// detection), GIF screen headers are read by the GIF parser, and pauses, mode letters and
// pan letters go through the interpreter's own judgements (slides/script.h). Nothing is
// shown.
#include "lumiscope/check.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "decode/gif_parser.h"
#include "lumiscope/command_words.h"
#include "lumiscope/quote_name.h"
#include "lumiscope/started_show.h"
#include "slides/script.h"
#include "slides/show.h"
#include "video/mode_select.h"

namespace lumi::lumiscope {

namespace {

namespace fs = std::filesystem;

// The pause's bounds as the show's own.
std::string pauseRange() {
  return std::to_string(slides::kMinPauseSeconds) + " to " + std::to_string(slides::kMaxPauseSeconds);
}

std::string usage() {
  return "Usage: lumiscope check [--machine=PROFILE] [host options] [DOS options] SCRIPT\n"
         "Reads a slide-show script as vpslides would on that machine (vga by default) and\n"
         "names on standard error each line the show would skip, and why: a picture file that\n"
         "is missing, unreadable or of no known kind, a blank around a file name, a mode letter\n"
         "the machine refuses, a pause that is not a whole number from " + pauseRange() + ", a direction\n"
         "that moves nothing, a line that is no command. Lines that begin with a character\n"
         "other than a letter are comments. Picture names are taken from the current directory.\n"
         "Exit code: 0 when the show would skip nothing, 1 when it would, 2 when the script\n"
         "cannot be read or vpslides does not start.\n"
         "\n";
}

// "U, D, L or R" for "UDLR".
std::string spelledOut(std::string_view letters) {
  // The last letter gets " or " before it, the others ", "; a single letter stands alone and no
  // letters give an empty text.
  std::string out;
  for (size_t i = 0; i < letters.size(); ++i) {
    if (i > 0) out += i + 1 == letters.size() ? " or " : ", ";
    out += letters[i];
  }
  return out;
}

// Plain ASCII ranges, independent of the locale, so accented characters in a script do not count
// as letters.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// What the show does with one line; empty when it obeys it.
class LineJudge {
 public:
  // One judge must see the lines of a script in order: an F line changes the show's open picture,
  // and the lines after it are judged against that picture.
  explicit LineJudge(slides::SlideShow& s) : s_(s) {}

  std::string judge(const std::string& line) {
    if (line.empty()) return "";
    switch (slides::CommandOf(line)) {
      case slides::Command::Pause: return pause(line);
      case slides::Command::Open: return open(line);
      case slides::Command::Show: return show(line);
      case slides::Command::Pan: return pan(line);
      // Neither can be skipped by the show. Quit does not end the check either: the lines after it
      // are still judged.
      case slides::Command::Wait: case slides::Command::Quit: return "";
      case slides::Command::None: break;
    }
    return other(line);
  }

 private:
  static std::string pause(const std::string& line) {
    const slides::LinePause p = slides::PauseOf(line);
    switch (p.verdict) {
      case slides::PauseVerdict::NoNumber: return "D without a number of seconds";
      case slides::PauseVerdict::NotANumber: return "the pause is not a whole number";
      case slides::PauseVerdict::OutOfRange:
        return "a pause of " + std::to_string(p.seconds) + " seconds is outside " + pauseRange();
      case slides::PauseVerdict::Pause: break;
    }
    return "";
  }

  std::string open(const std::string& line) {
    // The line is really obeyed, not just examined, so that the show's state afterwards
    // (pictureOpen, imageKind) is what later show and pan lines meet.
    slides::ObeyLine(s_, line);
    const std::string name = line.substr(1);
    // An F with no name is no fault; it only clears the remembered name, so noPicture() has no
    // failed file to mention.
    if (name.empty()) {
      picture_ = "";
      return "";
    }
    // Kept even when opening fails: later lines that need a picture can then name the file that
    // was not opened.
    picture_ = name;
    // The GIF's screen header is read without decoding the picture, since judging a mode letter
    // uses values such as the number of global colours.
    if (s_.show.pictureOpen && s_.show.imageKind == decode::ImageKind::Gif) {
      decode::rewindToHeader(s_.decoder());
      decode::readScreenHeader(s_.decoder());
    }
    if (s_.show.pictureOpen && s_.show.imageKind != decode::ImageKind::None) return "";
    std::string why;
    if (!s_.show.pictureOpen) {
      // Three reasons are told apart: no host path for the name, a file that exists but did not
      // open, and no file. The error_code form of exists does not throw; if the lookup itself
      // fails, the answer is the last of the three.
      const auto host = s_.pc.dos().hostPath(name);
      std::error_code ec;
      why = !host ? "no such directory for the picture file"
            : fs::exists(*host, ec) ? "the picture file cannot be read"
                                     : "no picture file of that name";
    } else {
      why = "the file is not a GIF, RLE or MacPaint picture";
    }
    // The name is everything after F, so "F CAT.GIF" asks for " CAT.GIF" with its blank. The name
    // is not empty here, which front() and back() need.
    if (name.front() == ' ') why += " (a blank follows F: the name begins with it)";
    else if (name.back() == ' ') why += " (the name ends in a blank)";
    return why;
  }

  // Whether the machine shows mode Z at all, for a picture narrow enough.
  bool zForNarrowPictures() {
    // chooseMode is asked with width 0, so the picture's width cannot be what rules the mode out.
    // If Z is possible this way and was still refused, show() blames the width.
    const video::OutputOptions& opts = s_.show.output;
    return opts.allowedModes.test(static_cast<unsigned char>('Z')) &&
           video::chooseMode('Z', opts.adapterClass, 0, s_.decode.gif.globalColours, opts.mode480).has_value();
  }

  std::string show(const std::string& line) {
    const char letter = slides::ModeLetterOf(line);
    // Tested before the letter: without a picture there is no kind to judge a mode letter by.
    if (s_.show.imageKind == decode::ImageKind::None) return noPicture();
    if (slides::ModeLetterAccepted(s_, letter)) return "";
    switch (s_.show.imageKind) {
      case decode::ImageKind::Gif: {
        // The letter is translated by the machine's letter scheme first, so whichever letter
        // stands for Z there gets the hint about the width.
        if (video::translateLetter(letter, s_.show.output.letterScheme) == 'Z' && zForNarrowPictures()) {
          return "mode Z takes only pictures up to 320 pixels wide";
        }
        return "this machine does not show mode " + std::string(1, letter);
      }
      case decode::ImageKind::MacPaint:
        return "this machine does not show MacPaint pictures in mode " + std::string(1, letter);
      default: return "";
    }
  }

  std::string pan(const std::string& line) {
    // Guards the line[1] used below.
    if (line.size() < 2) return "P without a direction";
    const decode::ImageKind kind = s_.show.imageKind;
    // Directions depend on the kind of the open picture, so the same P line may be right after one
    // F line and move nothing after another.
    if (slides::PanDirectionOf(kind, line[1]) != slides::PanDirection::None) return "";
    const std::string letters = spelledOut(slides::PanLetters(kind));
    switch (kind) {
      case decode::ImageKind::Gif: return "a GIF picture pans " + letters + ", not " + quoteName(std::string(1, line[1]));
      case decode::ImageKind::Rle: return "RLE pictures do not pan";
      case decode::ImageKind::MacPaint:
        return "a MacPaint picture scrolls " + letters + ", not " + quoteName(std::string(1, line[1]));
      default: return noPicture();
    }
  }

  std::string noPicture() const {
    return picture_.empty() ? "no picture is open" : "no picture is open (" + quoteName(picture_) + " was not opened)";
  }

  // A line of no command: a comment, unless it begins with a letter (or blanks and one).
  static std::string other(const std::string& line) {
    // A line such as "Hello" is reported, since a comment must begin with something other than a
    // letter.
    if (isLetter(line[0])) return "not a command: " + quoteName(std::string(1, line[0])) + " is no command letter";
    const size_t first = line.find_first_not_of(" \t");
    // "  FCAT.GIF" is reported as a command the blanks spoil, while "; note" and a line of blanks
    // alone pass as comments.
    if (first != 0 && first != std::string::npos && isLetter(line[first])) {
      return "not a command: blanks before the command letter";
    }
    return "";  // a comment
  }

  slides::SlideShow& s_;
  std::string picture_;  // the name of the last F line
};

}  // namespace

int runCheck(int argc, char** argv) {
  const std::string me = argv[0];
  std::vector<std::string> words, scripts;
  for (int i = 1; i < argc; ++i) {
    // Host options and DOS options go to commandOptions; whatever is left counts as a script name.
    const std::string w = argv[i];
    (w.rfind("--", 0) == 0 || isDosOption(w) ? words : scripts).push_back(w);
  }
  int exitCode = 0;
  const auto host = commandOptions(me, words, argv[0], usage(), "", exitCode);
  if (!host) return exitCode;
  // Checked after the options, so an ending they decide comes before this complaint.
  if (scripts.size() != 1) {
    std::cerr << me << ": name one script (see --help)\n";
    return 2;
  }
  const std::string script = scripts[0];
  std::error_code ec;
  const std::string absolute = fs::absolute(script, ec).string();
  int skipped = 0;
  bool readable = false;
  pc::MachineConfig config = host->machine;
  // Set after the host options are taken over, so it holds whatever --clock said.
  config.clock = pc::ClockKind::Virtual;
  const ShowFacts facts = startShow(config, [&](slides::SlideShow& s) {
    slides::TextFile file;
    // Leaves `readable` false, which is how the code after startShow learns that the script could
    // not be opened.
    if (slides::TextOpen(s.pc, file, s.pc.dos().dosPath(absolute)) != pc::DosError::None) return;
    readable = true;
    LineJudge judge(s);
    for (int number = 1; !slides::TextEof(s.pc, file); ++number) {
      const std::string line = slides::TextReadLine(s.pc, file, slides::kMaxScriptLine);
      const std::string why = judge.judge(line);
      // An empty reason means the show obeys the line or takes it as a comment; only the others
      // are printed and counted.
      if (why.empty()) continue;
      std::cerr << quoteName(script) << ":" << number << ": " << why << ": " << quoteName(line) << "\n";
      ++skipped;
    }
    slides::TextClose(s.pc, file);
    // The last F line may have left a picture open.
    slides::ClosePicture(s);
  });
  // Asked before `readable`, which is also false when the show never started and the callback did
  // not run.
  if (!facts.started) {
    std::cerr << me << ": vpslides does not start on this machine: " << facts.startMessage << "\n";
    return 2;
  }
  if (!readable) {
    std::cerr << me << ": cannot read the script " << quoteName(script) << "\n";
    return 2;
  }
  return skipped > 0 ? 1 : 0;
}

}  // namespace lumi::lumiscope
