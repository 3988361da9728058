// MS-DOS as the programs see it: file handles on the host file system behind DOS names,
// the drives and their current directories (paths.h), directory searches, the
// environment block and program segment prefix in the PC's memory, the version, country
// information, date and time. Errors come back as DOS error numbers in the result, never
// as exceptions; a program's run time decides what an error means.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bus.h"
#include "pc/dos/country.h"
#include "pc/dos/errors.h"
#include "pc/dos/paths.h"

namespace lumi::pc {

// Access part of an open mode (the sharing bits above are accepted and ignored).
enum class OpenMode : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };

// Origins of a seek (function 42h).
enum class SeekFrom : uint8_t { Start = 0, Current = 1, End = 2 };

// How MS-DOS is set up for a run.
struct DosConfig {
  uint8_t major = 5;                     // version reported, major part
  uint8_t minor = 0;                     // version reported, minor part
  uint16_t country = 1;                  // country code of function 38h
  std::vector<std::string> environment;  // "NAME=value" strings, host order
  std::string programHostPath;           // absolute host path of the running program
  std::string startDirectory;            // host directory current at start; empty: the host's
  std::string commandTail;               // the command line after the program name
  std::vector<std::string> driveRoots;   // host roots of D:, E:, ... given before the start
  uint16_t envSegment = 0x0100;          // where the environment block goes
  uint16_t pspSegment = 0x0900;          // where the program segment prefix goes
  uint16_t memoryTopSegment = 0xA000;    // first paragraph beyond the program's memory
  // Receives what the program writes to handles 1 to 4 (standard output, error, aux,
  // printer); without it such output is swallowed.
  std::function<void(uint16_t handle, const uint8_t* data, uint32_t n)> deviceOutput;
};

struct DosVersion {
  uint8_t major;  // e.g. 5
  uint8_t minor;  // e.g. 0
};

// Function 2Ah.
struct DosDate {
  uint16_t year;    // full year
  uint8_t month;    // 1..12
  uint8_t day;      // 1..31
  uint8_t weekday;  // 0 Sunday .. 6 Saturday
};

// Function 2Ch.
struct DosTime {
  uint8_t hour;        // 0..23
  uint8_t minute;      // 0..59
  uint8_t second;      // 0..59
  uint8_t hundredths;  // 0..99
};

inline constexpr uint16_t kFirstFileHandle = 5;      // 0..4 are the standard devices
inline constexpr uint16_t kMaxHandles = 20;          // per program, devices included
inline constexpr uint32_t kMaxEnvironment = 0x8000;  // bytes of the environment block

// Directory attributes (function 4Eh).
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

// One entry found by a directory search.
struct DosDirEntry {
  std::string name;        // the 8.3 name (an alias for a long host name)
  uint8_t attributes = 0;  // kAttr... bits
  uint32_t size = 0;       // bytes, 0 for a directory
};

// A directory search in progress, kept by the caller as DOS keeps it in the DTA.
struct DosSearch {
  std::vector<DosDirEntry> matches;  // what the search found, in the host's sorted order
  size_t next = 0;                   // the entry findNext gives
};

class Dos {
 public:
  Dos(Bus& bus, const DosConfig& cfg);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // The program segment prefix and the environment block it points to (word at 2Ch).
  uint16_t psp() const { return cfg_.pspSegment; }
  uint16_t envSegment() const { return cfg_.envSegment; }

  DosVersion version() const { return {cfg_.major, cfg_.minor}; }
  uint16_t country() const { return cfg_.country; }
  // Function 38h: the country record; nullopt before DOS 3 or for an unknown country.
  std::optional<std::array<uint8_t, kCountryRecordSize>> countryInfo() const;
  // The program's full DOS path as DOS 3 and later give it; empty on DOS 2.
  const std::string& programPath() const { return programPath_; }

  DosDate getDate();
  DosTime getTime();

  // Drives and directories: C: and the drives given to deep directories (paths.h). The
  // current directory as function 47h gives it: no drive, no leading backslash, "" at
  // the root.
  uint8_t currentDrive() const { return names_.currentDrive; }
  DosError setCurrentDrive(uint8_t drive);
  std::string currentDirectory();
  // Function 3Bh: the current directory of the drive named (the current one without a
  // letter). "C:" alone leaves it as it is; anything that is not an existing directory
  // (an empty name too), or one too deep for the drive, gives PathNotFound.
  DosError setCurrentDirectory(std::string_view dosName);

  // Names. hostPath gives the host file a DOS name stands for (the last component may
  // not exist yet); nullopt when the name is bad or a directory on the way is missing.
  std::optional<std::string> hostPath(std::string_view dosName);
  // The DOS form of a host path (relative ones start at the current directory), on a
  // drive of its own when its directory is too deep for C:.
  std::string dosPath(std::string_view hostPath);

  // Functions 4Eh and 4Fh. dosName is a DOS name whose last part may hold "?" and "*";
  // directories and hidden entries (host names beginning with ".") are found only when
  // attributes ask for them. FileNotFound when nothing matches, NoMoreFiles at the end.
  DosResult<DosDirEntry> findFirst(std::string_view dosName, uint8_t attributes, DosSearch& search);
  DosResult<DosDirEntry> findNext(DosSearch& search);

  // Files. Handles 0..4 are the standard devices.
  DosResult<uint16_t> open(std::string_view dosName, uint8_t mode);
  DosResult<uint16_t> open(std::string_view dosName, OpenMode mode) {
    return open(dosName, static_cast<uint8_t>(mode));
  }
  // Creates or truncates, opened read-write.
  DosResult<uint16_t> create(std::string_view dosName);
  // Counts short of n mean the end of the file (read) or a full disk (write). The
  // FarPtr forms move bytes in PC memory and refuse a range beyond its megabyte.
  DosResult<uint32_t> read(uint16_t handle, uint8_t* dst, uint32_t n);
  DosResult<uint32_t> read(uint16_t handle, FarPtr dst, uint32_t n);
  // Writing 0 bytes sets the end of the file at the current position.
  DosResult<uint32_t> write(uint16_t handle, const uint8_t* src, uint32_t n);
  DosResult<uint32_t> write(uint16_t handle, FarPtr src, uint32_t n);
  // Returns the new position.
  DosResult<uint32_t> seek(uint16_t handle, int32_t offset, SeekFrom from);
  DosResult<uint32_t> seek(uint16_t handle, int32_t offset, uint8_t whence);
  DosResult<uint32_t> size(uint16_t handle);
  DosError close(uint16_t handle);
  // Function 68h: the file's data reaches the disk.
  DosError commit(uint16_t handle);
  DosError remove(std::string_view dosName);
  // Function 56h: fails with AccessDenied when the new name exists already.
  DosError rename(std::string_view oldName, std::string_view newName);
  // Not a DOS function: a file's whole contents replaced at once, for a program that
  // keeps a small file it always writes whole. Nothing but that name is touched: the
  // contents reach the disk under a unique hidden name beside the file and then take its
  // name, or, where no room is left for them, an old file at least as long takes them in
  // its own space. A name that is a link keeps the link and replaces the file it names.
  // A read-only file or a directory gives AccessDenied; a failure leaves the old file
  // as it was.
  DosError replaceFile(std::string_view dosName, const uint8_t* data, uint32_t n);
  // Number of handles in use, devices included.
  int openHandles() const;

 private:
  // One entry of the handle table. A file opened for reading keeps its position itself
  // and reads ahead, so that small reads cost no system call; any write through this DOS
  // drops what was read ahead. Another program changing the file is noticed at a seek to
  // its start (a picture read again from its header) by the file's size and modification
  // time, and at every open, which starts with nothing read ahead.
  struct Handle {
    bool used = false;              // the handle is open
    bool device = false;            // one of the standard devices (no host file)
    int fd = -1;                    // host descriptor of a file
    uint8_t access = 0;             // OpenMode of a file
    uint64_t position = 0;          // read-only file: where the next read starts
    std::vector<uint8_t> ahead;     // read-only file: room for reading ahead
    uint32_t aheadLength = 0;       // the bytes in it
    uint64_t aheadAt = 0;           // their place in the file
    uint64_t aheadWrites = 0;       // writes_ when they were read
    int64_t seenSize = -1;          // read-only file: its size and modification time
    int64_t seenMtimeNs = 0;        //   at the open or the last seek to its start
  };

  void buildEnvironment();
  void buildPsp();
  Handle* fileHandle(uint16_t handle, DosError& error);
  DosResult<uint16_t> install(int fd, uint8_t access);
  DosResult<uint32_t> readAhead(Handle& h, uint8_t* dst, uint32_t n);

  Bus& bus_;
  DosConfig cfg_;
  DosNames names_;           // drives, current directories, aliases
  std::string programPath_;  // DOS form of the program's file, empty on DOS 2
  std::array<Handle, kMaxHandles> handles_{};
  uint64_t writes_ = 0;  // changes of file contents through this DOS
};

}  // namespace lumi::pc
