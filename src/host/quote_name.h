// Names and lines from outside (file names, script lines, option values) as they are
// printed, by every program and front end: a file name may hold ESC, BEL or a whole
// terminal command, which must reach the terminal as text, never as a command.
#pragma once

#include <string>
#include <string_view>

namespace lumi::host {

// `text` as it is when every character in it prints; else quoted as ls quotes such a
// name (--quoting-style=shell-escape in a UTF-8 locale): 'a'$'\033''b'. Control
// characters (C0, DEL, C1) and bytes that are no UTF-8 are escaped; the result pasted
// into a shell gives the name back.
std::string quoteName(std::string_view text);

}  // namespace lumi::host
