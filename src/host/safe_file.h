// Files written whole or not at all. The new contents go to a fresh file of a unique
// name beside the target, created exclusively (so that nothing planted in the directory
// is ever written through), reach the disk, and only then take the target's name in one
// step. A failure at any step leaves the target as it was and nothing else behind, and
// two writers at once each put a whole file in place.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace lumi::host {

struct SafeWriteOptions {
  // A target that is a symbolic link gets its new contents at the link's end, the link
  // staying; otherwise the new file takes the link's own name.
  bool followLink = false;
  // Where no new file can be written for want of space, an old file at least as long as
  // the new contents takes them in its own space, overwritten from the start and cut to
  // length afterwards. For small records that must not be lost to a full disk; a reader
  // may meet the file half rewritten.
  bool rewriteInPlaceWhenFull = false;
};

// A file being written under its temporary name.
class SafeFile {
 public:
  SafeFile() = default;
  ~SafeFile();  // an unfinished file is abandoned
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Starts the new contents of target, with the old file's permission bits when there is
  // one, else those a new file gets.
  std::error_code open(const std::filesystem::path& target, const SafeWriteOptions& options = {});
  bool isOpen() const { return fd_ >= 0; }
  // The descriptor, and a stdio stream on it made on first use (nullptr when that fails).
  // Closing is commit's or abandon's.
  int fd() const { return fd_; }
  std::FILE* stream();
  // Writes all n bytes at the current position; a short write is a full disk (ENOSPC).
  std::error_code write(const void* data, size_t n);
  // Flushes, syncs and closes the file, then gives it the target's name. On a failure
  // the new file is removed and the target is as it was.
  std::error_code commit();
  // Closes and removes the unfinished file.
  void abandon();

  // The name the new file will take (the link's end when a link was followed), and the
  // one it is written under.
  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temporary() const { return temporary_; }

 private:
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  std::filesystem::path target_;
  std::filesystem::path temporary_;
};

// The whole of a file at once.
std::error_code writeFileSafely(const std::filesystem::path& target, const void* data, size_t n,
                                const SafeWriteOptions& options = {});

// The message of a failed write: "cannot write NAME: reason", NAME as quoteName shows it.
std::string writeFailure(const std::filesystem::path& target, std::error_code error);
std::string writeFailure(const std::filesystem::path& target, const std::string& reason);

}  // namespace lumi::host
