// DOS names on the host file system. Drive C: is the host root; every component of a
// name is looked up case-insensitively in its host directory (an exact match first,
// else the first match in sorted order), and a last component that does not exist yet
// keeps the spelling given. Names are resolved lexically: ".." leaves the directory
// named so far, never following the host's links back up.
#pragma once

#include <string>
#include <string_view>

#include "pc/dos/errors.h"

namespace lumi::pc {

// Where a DOS name leads on the host.
struct NameLookup {
  std::string host;                 // absolute host path, valid when error is None
  DosError error = DosError::None;  // FileNotFound (bad name), PathNotFound (directory)
  bool exists = false;              // the last component exists on the host
};

// cwdHost is the absolute host path of the current DOS directory.
NameLookup lookupDosName(std::string_view dosName, const std::string& cwdHost);

// An absolute host path with ".", ".." and doubled slashes worked out.
std::string normaliseHostPath(std::string_view absoluteHost);

// "C:\DIR\FILE.EXT" for an absolute host path, normalised and upper-cased.
std::string hostToDos(std::string_view absoluteHost);

}  // namespace lumi::pc
