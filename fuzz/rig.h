// Common ground of the fuzz targets. Each process works in one scratch directory of its
// own, which is also its working directory: an input is written there as the file a
// program opens (picture, script, settings, driver), and the programs run on fresh
// virtual PCs with a virtual clock and a short time limit, so a run that waits for keys
// ends by itself. Nothing a target does may reach outside that directory by design:
// the names used are fixed, and the programs only ever open what a script names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "host/null_display.h"
#include "pc/machine/machine.h"
#include "slides/show.h"

namespace lumi::fuzz {

// The scratch directory's host path; made on first use and removed at exit.
const std::string& scratch();
// Writes the bytes as scratch()/name and returns its host path.
std::string put(const std::string& name, const uint8_t* data, size_t size);
std::string put(const std::string& name, const std::string& bytes);

// A machine set-up for a run: the virtual clock at a fixed date, the program in the
// scratch directory, the keys of a key script, and `seconds` of machine time after the
// last key.
pc::MachineConfig config(const std::string& profile, const std::string& keys, uint32_t seconds);

// Runs a whole program on the machine; true when it ended by itself, false when the
// time limit ended it.
bool runToEnd(pc::Machine& machine, const std::function<void()>& main);

// A slide show on a fresh PC as the program's start-up leaves it (text services, adapter
// class, read block, picture store and allowed letters), for obeying script lines. The
// default time limit is long: each decoded row lets a millisecond of machine time pass,
// and a tall picture must not end on the limit before its decoder is done.
struct ShowRig {
  // keys: a key script; seconds: machine time allowed after its last key.
  explicit ShowRig(const std::string& profile, const std::string& keys = "", uint32_t seconds = 3600);
  ShowRig(const ShowRig&) = delete;
  ShowRig& operator=(const ShowRig&) = delete;

  // Obeys a script line; false when it or an earlier one ended the program or reached
  // the time limit.
  bool obey(const std::string& line);
  // Runs `body` the same way.
  bool run(const std::function<void(slides::SlideShow&)>& body);
  // One input for a decoder alone: written as the scratch file `name` and opened with F;
  // `decode` runs when detection found image kind `kind`. Aborts when the heap's free
  // memory was touched.
  void decodeAlone(const std::string& name, const uint8_t* data, size_t size, uint8_t kind,
                   const std::function<void(slides::SlideShow&)>& decode);
  // Fills the heap's free memory with a pattern, and tells later whether it still holds
  // it: the picture store is the last block, so a writer running past a store row's
  // end or past the last row shows here (writes inside the 1 MB of the PC are out of
  // the sanitizers' sight).
  void markFreeMemory();
  bool freeMemoryUntouched();
  // The DOS name of a scratch file.
  std::string dosName(const std::string& name) const;

  host::NullDisplay display;                // nothing is shown
  std::ostringstream out;                   // standard output
  std::unique_ptr<pc::Machine> machine;     // the PC
  std::unique_ptr<slides::SlideShow> show;  // the program's state
  bool ended = false;                       // a line ended the program
};

// A rig per machine profile kept for the whole process, so that a picture target spends
// its time on the picture rather than on starting a PC: made on first use, and made
// afresh when a run ended the program. Inputs then see the state earlier ones left (the
// mode set, the picture store), as the pictures of one show do.
ShowRig& sharedRig(const std::string& profile);

// Writes, once, a picture for the targets that need one to show: PIC.GIF in the scratch
// directory, a 2-colour 16x8 GIF.
void putSmallGif();

}  // namespace lumi::fuzz
