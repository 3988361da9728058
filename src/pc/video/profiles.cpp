// The machine profiles: see profiles.h. EGA switch settings follow the card's table
// (setting div 2 gives the monitor: 2 CGA-type, 3 enhanced colour, 1 monochrome).
#include "pc/video/profiles.h"

namespace lumi::pc {

namespace {

// Builds a constant table of named machines from card descriptions and answers questions about it.
// The table is made on the first call of profiles() and lasts until the program ends, so pointers
// from findProfile() stay valid and must not be freed. Defaults of 256 KB and switch setting 9
// apply unless an entry gives others.
AdapterSpec card(CardKind kind, Monitor monitor, uint16_t memoryKb = 256, uint8_t switches = 9) {
  AdapterSpec s;
  s.kind = kind;
  s.monitor = monitor;
  s.memoryKb = memoryKb;
  s.switches = switches;
  return s;
}

const std::vector<MachineProfile>& profiles() {
  static const AdapterSpec vga = card(CardKind::Vga, Monitor::AnalogColour);
  static const AdapterSpec ega = card(CardKind::Ega, Monitor::EgaColour);
  static const AdapterSpec cga = card(CardKind::Cga, Monitor::CgaColour);
  static const AdapterSpec mda = card(CardKind::Mda, Monitor::Mono);
  static const AdapterSpec herc = card(CardKind::Hercules, Monitor::Mono);
  // Card order is part of an entry's meaning: mda+vga starts on the MDA, vga+mda on the VGA. Entry
  // order matters too, as profileNames() returns it unchanged.
  static const std::vector<MachineProfile> all = {
      {"vga", {vga}},
      {"mcga", {card(CardKind::Mcga, Monitor::AnalogColour)}},
      {"ega", {ega}},
      {"ega64", {card(CardKind::Ega, Monitor::EgaColour, 64)}},
      {"ega-on-cga-monitor", {card(CardKind::Ega, Monitor::CgaColour, 256, 7)}},
      {"ega-mono", {card(CardKind::Ega, Monitor::Mono, 256, 11)}},
      {"cga", {cga}},
      {"pcjr", {card(CardKind::PcJr, Monitor::CgaColour)}},
      {"herc", {herc}},
      {"herc-plus", {card(CardKind::HerculesPlus, Monitor::Mono)}},
      {"incolor", {card(CardKind::InColor, Monitor::Mono)}},
      {"mda", {mda}},
      {"mda+cga", {mda, cga}},
      {"mda+ega", {mda, ega}},
      {"mda+vga", {mda, vga}},
      {"herc+cga", {herc, cga}},
      {"vga+mda", {vga, mda}},
      {"cga+herc", {cga, herc}},
      {"unknown", {card(CardKind::Plain, Monitor::CgaColour)}},
  };
  return all;
}

}  // namespace

const MachineProfile* findProfile(std::string_view name) {
  for (const MachineProfile& p : profiles()) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// Of the table's EGA entries, ega and mda+ega pass; ega64 fails on memory, and the two with other
// monitors fail on the display.
bool takes480LineCard(const AdapterSpec& card) {
  return card.kind == CardKind::Ega && card.monitor == Monitor::EgaColour && card.memoryKb >= 256;
}

bool takes480LineCard(const MachineProfile& profile) {
  // One fitting card is enough, so mda+ega passes on its second card.
  for (const AdapterSpec& card : profile.cards) {
    if (takes480LineCard(card)) return true;
  }
  return false;
}

std::vector<std::string> profileNames() {
  std::vector<std::string> names;
  for (const MachineProfile& p : profiles()) names.push_back(p.name);
  return names;
}

}  // namespace lumi::pc
