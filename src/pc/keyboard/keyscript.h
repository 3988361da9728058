// Key scripts: typed keys for runs without a person at the keyboard. A script is a list
// of tokens separated by blanks, commas or line ends, with "#" starting a comment:
// quoted text types its characters, names type single keys or toggle lock flags,
// wait:MS lets machine time pass, hold:KEY and release:KEY change the shift state.
// KeyFeeder hands the parsed steps to the keyboard BIOS at their machine times.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/display.h"

namespace lumi::pc {

class KeyboardBios;

// A script that cannot be parsed; the message quotes the token and where it stands.
class KeyScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct KeyStep {
  enum class Kind : uint8_t { Key, Wait };
  Kind kind = Kind::Key;  // a key event, or a pause before the next step
  host::HostKey key;      // the key event (Key)
  uint64_t waitNs = 0;    // machine time to let pass (Wait)
};

// Parses script text; throws KeyScriptError.
std::vector<KeyStep> parseKeyScript(std::string_view text);
// Reads and parses a script file; throws KeyScriptError (also when it cannot be read).
std::vector<KeyStep> readKeyScriptFile(const std::string& path);
// One screen of text listing what a script may contain, for --help.
std::string_view keyScriptHelp();

// Delivers a script's steps to the keyboard BIOS as machine time passes.
class KeyFeeder {
 public:
  KeyFeeder() = default;
  // The first wait counts from machine time startNs.
  explicit KeyFeeder(std::vector<KeyStep> steps, uint64_t startNs = 0);

  // Delivers, in order, every step whose time has come. A key is due when the waits
  // since the previous key's delivery have passed; a key that does not fit in the
  // buffer stays pending, with everything after it, until there is room. Called at
  // every keyboard poll, and most runs have no script: that case returns inline.
  void pump(uint64_t nowNs, KeyboardBios& bios) {
    if (!exhausted()) deliver(nowNs, bios);
  }

  bool exhausted() const { return next_ >= steps_.size(); }
  // Machine time at which the last step was delivered (0 for an empty script).
  uint64_t exhaustedAt() const { return exhausted() ? anchorNs_ : 0; }
  // Machine time at which the next step falls due, if any is left.
  std::optional<uint64_t> nextDueNs() const;

 private:
  void deliver(uint64_t nowNs, KeyboardBios& bios);

  std::vector<KeyStep> steps_;  // the whole script
  size_t next_ = 0;             // first step not yet delivered
  uint64_t anchorNs_ = 0;       // delivery time of the last key plus the waits since
};

}  // namespace lumi::pc
