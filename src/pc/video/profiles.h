// The machines a user can ask for by name: which cards are plugged in, what monitors
// they drive, and which of them shows the text screen at power-on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/video/adapter.h"

namespace lumi::pc {

struct MachineProfile {
  std::string name;                // as given to --machine
  std::vector<AdapterSpec> cards;  // the first shows the text screen at power-on
};

// The profile of that name, or nullptr when there is none.
const MachineProfile* findProfile(std::string_view name);
// Every profile's name, the default first.
std::vector<std::string> profileNames();
// True for a card that a 480-line EGA board can stand in for: an EGA with 256 KB on an
// enhanced colour display, the monitor that shows its 640x480 mode.
bool takes480LineCard(const AdapterSpec& card);
// True when one of the profile's cards does.
bool takes480LineCard(const MachineProfile& profile);

}  // namespace lumi::pc
