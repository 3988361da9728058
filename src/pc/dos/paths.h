// DOS names on the host file system. Drive C: is the host root; a directory whose DOS
// form would not fit MS-DOS's limits (63 characters after the drive for a current
// directory, so that a full file name fits 78) is the root of a drive of its own, D:,
// E:, ..., as SUBST made them, given when first presented and kept for the run. Every
// component of a name is looked up case-insensitively in its host directory (an exact
// match first, else the first match in sorted order), then as an alias (short_names.h);
// a last component that does not exist yet keeps the spelling given. Names are resolved
// lexically: ".." leaves the directory named so far, never following the host's links
// back up, and stops at the root of its drive.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/errors.h"
#include "pc/dos/short_names.h"

namespace lumi::pc {

inline constexpr size_t kMaxDirectoryChars = 63;  // a directory's DOS form after "C:"
inline constexpr uint8_t kDriveCount = 26;        // A: to Z:
inline constexpr uint8_t kDriveC = 2;             // drive numbers count from A: = 0

// One drive: the host directory that is its root and its current directory (host
// paths, absolute); an empty root means no such drive.
struct DosDrive {
  std::string root;
  std::string current;
};

// The drives, the current one and the aliases met so far.
struct DosNames {
  std::array<DosDrive, kDriveCount> drives{};
  uint8_t currentDrive = kDriveC;
  AliasCache aliases;
};

// Drive C: on the host root with cwdHost current, or a drive of its own for cwdHost
// when it does not fit, then the drives with the roots given (D:, E:, ...).
DosNames makeDosNames(const std::string& cwdHost, const std::vector<std::string>& roots = {});

// Where a DOS name leads on the host.
struct NameLookup {
  std::string host;                 // absolute host path, valid when error is None
  DosError error = DosError::None;  // FileNotFound (bad name), PathNotFound (directory)
  bool exists = false;              // the last component exists on the host
  uint8_t drive = kDriveC;          // the drive the name is on
};

NameLookup lookupDosName(DosNames& names, std::string_view dosName);

// The DOS form of an absolute host path: "C:\DIR\FILE.EXT", upper-cased, with aliases,
// on the drive that holds its directory within the limits. When none does and `assign`
// holds, the directory becomes the root of the next free drive (a directory named by
// the path itself when isDirectory). The form ends with "\" only at a root.
std::string presentHostPath(DosNames& names, std::string_view absoluteHost, bool isDirectory,
                            bool assign);

// The DOS form of a host directory below the root of its drive: "\DIR\SUB", "" at the root.
std::string belowRoot(DosNames& names, uint8_t drive, const std::string& hostDir);

// Roots of the drives after C:, in order, as makeDosNames takes them.
std::vector<std::string> extraDriveRoots(const DosNames& names);

// The host's working directory ("/" when it cannot be told).
std::string hostWorkingDirectory();

// An absolute host path with ".", ".." and doubled slashes worked out.
std::string normaliseHostPath(std::string_view absoluteHost);

// "C:\DIR\FILE.EXT" for an absolute host path, normalised and upper-cased, on drive C:
// whatever its length and without aliases.
std::string hostToDos(std::string_view absoluteHost);

}  // namespace lumi::pc
