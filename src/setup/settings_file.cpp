// Settings file: see settings_file.h.
//
// Saving replaces the file whole through DOS (Dos::replaceFile): the new record reaches
// the disk under a name of its own and then takes the file's name in one step, so that
// a full disk or a write-protected one leaves the old settings as they were, and two
// editors saving at once each put a whole record in place and each report truly.
#include "setup/settings_file.h"

#include <algorithm>

#include "setup/editor.h"
#include "setup/form.h"
#include "textscreen/utilities.h"

namespace lumi::setup {

namespace {

using pc::DosError;

// Ends the program with the run time's report, closing the file first.
[[noreturn]] void readFailed(SetupEditor& e, uint16_t handle, DosError error) {
  e.pc.dos().close(handle);
  e.pc.runtimeError(pc::code(error));
}

[[noreturn]] void writeFailed(SetupEditor& e) {
  finishScreen(e);
  e.pc.console().writeLn(kWriteErrorText);
  textscreen::Buzz(e.ts);
  e.pc.halt(2);
}

}  // namespace

void loadSettings(SetupEditor& e) {
  SettingsFileState& sf = e.settings;
  pc::Dos& dos = e.pc.dos();
  sf.settingsPath = textscreen::Cut(e.ts.dirs.programDir + kSettingsName, textscreen::kMaxFileName);
  SettingsBytes bytes{};
  uint32_t size = 0;
  // Read-only access: a settings file marked read-only is still shown, and its save
  // then fails without harm.
  const pc::DosResult<uint16_t> opened = dos.open(sf.settingsPath, pc::OpenMode::Read);
  if (opened.ok()) {
    const uint16_t h = opened.value;
    const pc::DosResult<uint32_t> sized = dos.size(h);
    if (!sized.ok()) readFailed(e, h, sized.error);
    size = std::min<uint32_t>(sized.value, kSettingsSize);
    if (size > 0) {
      const pc::DosResult<uint32_t> got = dos.read(h, bytes.data(), size);
      if (!got.ok()) readFailed(e, h, got.error);
      if (got.value != size) readFailed(e, h, DosError::DiskReadError);
    }
    if (DosError closed = dos.close(h); closed != DosError::None) {
      e.pc.runtimeError(pc::code(closed));
    }
  }
  if (size == 0) {
    sf.record = SettingsRecord{};  // blank letters, 120 files, empty strings, false
    sf.mode480 = -1;
    return;
  }
  // A short file leaves the missing bytes 0, colours included.
  sf.record = decodeSettings(bytes);
  e.ts.screen.colours = sf.record.colours;
  sf.mode480 = sf.record.mode480;
  textscreen::RefreshStatusColours(e.ts);
}

void saveSettings(SetupEditor& e) {
  SettingsFileState& sf = e.settings;
  sf.record.colours = e.ts.screen.colours;
  sf.record.mode480 = sf.mode480;
  const SettingsBytes bytes = encodeSettings(sf.record);
  if (e.pc.dos().replaceFile(sf.settingsPath, bytes.data(), kSettingsSize) != DosError::None) writeFailed(e);
}

}  // namespace lumi::setup
