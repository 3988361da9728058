// Files written whole or not at all: see safe_file.h.
#include "host/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/quote_name.h"

namespace lumi::host {

namespace fs = std::filesystem;

namespace {

std::error_code failure(int error) { return {error, std::system_category()}; }
std::error_code lastFailure(int otherwise = EIO) { return failure(errno != 0 ? errno : otherwise); }

bool forWantOfSpace(std::error_code ec) {
  return ec.category() == std::system_category() &&
         (ec.value() == ENOSPC || ec.value() == EDQUOT || ec.value() == EFBIG);
}

// Read where the kernel shows it: setting it and back would race with other threads
// creating files.
mode_t currentUmask() {
  if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
    if (found) return static_cast<mode_t>(mask & 0777);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// Where a chain of symbolic links ends. A link in a directory that anyone may write to
// and only owners may delete from (/tmp) is followed only when it is the user's own or
// the directory owner's: the rule the kernel applies when it follows such a link itself.
std::error_code endOfLinks(fs::path path, fs::path& end) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
      if (errno != ENOENT) return lastFailure();
      end = path;  // a new file, or a link that points at nothing yet
      return {};
    }
    if (!S_ISLNK(link.st_mode)) {
      end = path;
      return {};
    }
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    struct stat d {};
    if (::stat(dir.c_str(), &d) == 0 && (d.st_mode & S_ISVTX) && (d.st_mode & S_IWOTH) &&
        link.st_uid != ::geteuid() && link.st_uid != d.st_uid) {
      return failure(EACCES);
    }
    std::error_code ec;
    const fs::path to = fs::read_symlink(path, ec);
    if (ec) return ec;
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return failure(ELOOP);
}

std::error_code resolveTarget(const fs::path& target, const SafeWriteOptions& options, fs::path& resolved) {
  resolved = target;
  if (options.followLink) return endOfLinks(target, resolved);
  return {};
}

// Over the old file's own bytes: no block needs to be found for them.
std::error_code rewriteInPlace(const fs::path& target, const void* data, size_t n) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return lastFailure();
  struct stat st {};
  std::error_code ec;
  if (::fstat(fd, &st) != 0) {
    ec = lastFailure();
  } else if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) < n) {
    ec = failure(ENOSPC);
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t done = 0; !ec && done < n;) {
    const ssize_t r = ::pwrite(fd, bytes + done, n - done, static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) ec = r < 0 ? lastFailure() : failure(ENOSPC);
    if (r > 0) done += static_cast<size_t>(r);
  }
  if (!ec && static_cast<uint64_t>(st.st_size) > n && ::ftruncate(fd, static_cast<off_t>(n)) != 0) ec = lastFailure();
  if (!ec && ::fsync(fd) != 0 && errno != EINVAL) ec = lastFailure();
  if (::close(fd) != 0 && errno != EINTR && !ec) ec = lastFailure();
  return ec;
}

// The rename reaches the disk with the directory.
void syncDirectory(const fs::path& target) {
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

SafeFile::~SafeFile() { abandon(); }

std::error_code SafeFile::open(const fs::path& target, const SafeWriteOptions& options) {
  abandon();
  fs::path resolved;
  if (std::error_code ec = resolveTarget(target, options, resolved)) return ec;
  const std::string name = resolved.filename().string();
  if (name.empty() || name == "." || name == "..") return failure(EISDIR);
  struct stat old {};
  const bool hasOld = ::lstat(resolved.c_str(), &old) == 0;
  if (hasOld && S_ISDIR(old.st_mode)) return failure(EISDIR);
  // Hidden, and of a length any file system takes.
  std::string pattern = (resolved.parent_path() / ("." + name.substr(0, 200) + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return lastFailure();
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  // A new file stays the owner's to read and write whatever the umask says: a settings
  // file saved unreadable is a lost one (emscripten's file system reports a umask of 0777).
  const mode_t mode = hasOld && S_ISREG(old.st_mode) ? old.st_mode & 0777
                                                       : (0666 & ~currentUmask()) | S_IRUSR | S_IWUSR;
  ::fchmod(fd, mode);  // a file that keeps mkstemp's owner-only bits is no harm
  fd_ = fd;
  target_ = resolved;
  temporary_ = pattern;
  return {};
}

std::FILE* SafeFile::stream() {
  if (!stream_ && fd_ >= 0) stream_ = ::fdopen(fd_, "w+b");
  return stream_;
}

std::error_code SafeFile::write(const void* data, size_t n) {
  if (fd_ < 0) return failure(EBADF);
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t done = 0; done < n;) {
    const ssize_t r = ::write(fd_, bytes + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return lastFailure();
    if (r == 0) return failure(ENOSPC);
    done += static_cast<size_t>(r);
  }
  return {};
}

std::error_code SafeFile::commit() {
  if (fd_ < 0) return failure(EBADF);
  std::error_code ec;
  errno = 0;
  if (stream_ && (std::fflush(stream_) != 0 || std::ferror(stream_))) ec = lastFailure();
  if (!ec && ::fsync(fd_) != 0 && errno != EINVAL) ec = lastFailure();
  errno = 0;
  const int closed = stream_ ? std::fclose(stream_) : ::close(fd_);
  if (!ec && closed != 0 && errno != EINTR) ec = lastFailure();
  stream_ = nullptr;
  fd_ = -1;
  if (!ec && ::rename(temporary_.c_str(), target_.c_str()) != 0) ec = lastFailure();
  if (ec) {
    ::unlink(temporary_.c_str());
  } else {
    syncDirectory(target_);
  }
  temporary_.clear();
  return ec;
}

void SafeFile::abandon() {
  if (stream_) {
    std::fclose(stream_);
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  if (fd_ >= 0) ::unlink(temporary_.c_str());
  stream_ = nullptr;
  fd_ = -1;
  temporary_.clear();
}

std::error_code writeFileSafely(const fs::path& target, const void* data, size_t n,
                                const SafeWriteOptions& options) {
  std::error_code ec;
  {
    SafeFile file;
    ec = file.open(target, options);
    if (!ec) ec = file.write(data, n);
    if (!ec) ec = file.commit();
  }
  if (ec && options.rewriteInPlaceWhenFull && forWantOfSpace(ec)) {
    fs::path resolved;
    if (!resolveTarget(target, options, resolved) && !rewriteInPlace(resolved, data, n)) return {};
  }
  return ec;
}

std::string writeFailure(const fs::path& target, std::error_code error) {
  return writeFailure(target, error.message());
}

std::string writeFailure(const fs::path& target, const std::string& reason) {
  return "cannot write " + quoteName(target.string()) + ": " + reason;
}

}  // namespace lumi::host
