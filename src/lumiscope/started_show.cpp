// vpslides' start-up without its title screen and script: see started_show.h.
#include "lumiscope/started_show.h"

#include <exception>
#include <optional>
#include <sstream>

#include "host/null_display.h"
#include "slides/main.h"
#include "slides/settings.h"
#include "slides/show.h"
#include "video/driver.h"

namespace lumi::lumiscope {

// Runs the program's start-up on a throwaway machine and copies what it settled into plain facts
// that outlive it. Failures come back as a message in the facts, never with started set.
ShowFacts startShow(const pc::MachineConfig& config,
                    const std::function<void(slides::SlideShow&)>& body) {
  host::NullDisplay display;
  std::ostringstream out;
  ShowFacts facts;
  // Optional so that the try block covers construction alone while the machine lives on to the end
  // of the function.
  std::optional<pc::Machine> built;
  try {
    built.emplace(config, display, out);
  } catch (const std::exception& e) {
    facts.startMessage = e.what();  // a tone log that cannot be written
    return facts;
  }
  pc::Machine& machine = *built;
  slides::SlideShow s(machine);
  std::ostringstream diag;
  pc::runProgram(machine, [&](pc::Machine&) {
    // PlanMemory runs only after StartUp succeeded; either failure is worded from the show's
    // startError.
    if (!slides::StartUp(s) || !slides::PlanMemory(s)) {
      facts.startMessage = slides::StartMessage(s.show.startError);
      return;
    }
    slides::BuildAllowedModes(s);
    facts.started = true;
    const video::OutputOptions& output = s.show.output;
    facts.adapterClass = output.adapterClass;
    facts.mode480 = output.mode480;
    facts.letterScheme = output.letterScheme;
    facts.pcjrModes = s.show.pcjrModes;
    facts.allowedModes = output.allowedModes;
    const video::DriverState& driver = s.video.driver;
    for (uint8_t i = 0; driver.driverLoaded && i < driver.modeCount; ++i) {
      const pc::DriverModeInfo info = video::driverModeEntry(s.output(), i);
      facts.driverModes.push_back({info.width, info.height});
    }
    // Called last, with the facts already filled, so an error inside body leaves them complete and
    // started true.
    if (body) body(s);
  }, diag);
  // A run-time error during the start-up (a settings file that cannot be read).
  if (!facts.started && facts.startMessage.empty()) {
    // Reached when the run ended before either branch above could record a result.
    facts.startMessage = "vpslides did not start";
  }
  return facts;
}

}  // namespace lumi::lumiscope
