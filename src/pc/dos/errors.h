// DOS error numbers and the result of a DOS call.
#pragma once

#include <cstdint>

namespace lumi::pc {

// DOS error numbers (and the run time's numbers for the disk errors).
enum class DosError : uint16_t {
  None = 0,
  InvalidFunction = 1,  // bad seek origin, seek before the start of a file
  FileNotFound = 2,
  PathNotFound = 3,  // also a drive that is not there
  TooManyOpenFiles = 4,
  AccessDenied = 5,  // read-only file, directory, device, buffer outside memory
  InvalidHandle = 6,
  InvalidAccessCode = 12,
  InvalidDrive = 15,  // selecting a drive that is not there
  NoMoreFiles = 18,   // a directory search has given every match
  DiskReadError = 100,
  DiskWriteError = 101,
  FileNotOpen = 103,
};

// The number a program sees for an error.
constexpr uint16_t code(DosError e) { return static_cast<uint16_t>(e); }

// The DOS error for a failed host call; `writing` tells the disk errors apart.
DosError dosErrorOf(int hostErrno, bool writing);

// The outcome of a DOS call: a value, valid when error is None.
template <typename T>
struct DosResult {
  T value{};                        // what the call returns
  DosError error = DosError::None;  // None on success
  bool ok() const { return error == DosError::None; }
};

}  // namespace lumi::pc
