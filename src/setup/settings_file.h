// Reading and writing VUPIX.CFG for the editor. The file is read once at start and
// written whole after a completed edit; a failed write never costs the settings that
// were on disk.
#pragma once

#include <string>

namespace lumi::setup {

struct SetupEditor;

// The message of a failed save.
inline constexpr const char* kWriteErrorText =
    "DISK WRITE ERROR! (Disk full? Read-Only? Write-Protected?)";

// Fills the record, the colour table in use and the 480-line mode from the file in the
// program directory; a missing or empty file gives the defaults of a new file.
void loadSettings(SetupEditor& e);

// Copies the colour table and the 480-line mode into the record and writes the file.
// Ends the program with exit code 2 and the write-error line when that fails; the file
// then holds the settings it held before.
void saveSettings(SetupEditor& e);

}  // namespace lumi::setup
