// MS-DOS file handles on host descriptors: see dos.h. Read-only files follow their
// permission bits even for a host user who could write them anyway, since a DOS
// program expects the read-only attribute to hold.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/dos/dos.h"
#include "pc/dos/paths.h"

namespace lumi::pc {

namespace {

bool readOnlyBits(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// Whether a DOS program may open this host object as a file.
DosError checkOpenable(const struct stat& st, bool forWriting) {
  if (!S_ISREG(st.st_mode)) return DosError::AccessDenied;  // directories, devices, pipes
  if (forWriting && readOnlyBits(st)) return DosError::AccessDenied;
  return DosError::None;
}

// Opens without blocking on a pipe or a device, then insists on a plain file, whose
// status is left in st.
int openRegular(const std::string& path, int flags, DosError& error, struct stat& st) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    error = dosErrorOf(errno, (flags & O_ACCMODE) != O_RDONLY);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = DosError::AccessDenied;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  error = DosError::None;
  return fd;
}

int64_t mtimeNs(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Bytes a read-only file reads ahead: a picture's data area and more per system call.
constexpr uint32_t kReadAhead = 64 * 1024;

// A block of PC memory that a transfer may touch: within the megabyte.
bool inMemory(FarPtr p, uint32_t n) { return uint64_t{p.linear()} + n <= kMemorySize; }

}  // namespace

DosError dosErrorOf(int hostErrno, bool writing) {
  switch (hostErrno) {
    case ENOENT:
      return DosError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
    case EXDEV:
    case EBUSY:
      return DosError::AccessDenied;
    case EMFILE:
    case ENFILE:
      return DosError::TooManyOpenFiles;
    case EBADF:
      return DosError::InvalidHandle;
    case EINVAL:
      return DosError::InvalidFunction;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DosError::DiskWriteError;
    default:
      return writing ? DosError::DiskWriteError : DosError::DiskReadError;
  }
}

Dos::~Dos() {
  for (Handle& h : handles_) {
    if (h.used && !h.device) ::close(h.fd);
  }
}

int Dos::openHandles() const {
  int n = 0;
  for (const Handle& h : handles_) n += h.used ? 1 : 0;
  return n;
}

Dos::Handle* Dos::fileHandle(uint16_t handle, DosError& error) {
  if (handle >= kMaxHandles || !handles_[handle].used) {
    error = DosError::InvalidHandle;
    return nullptr;
  }
  error = DosError::None;
  return &handles_[handle];
}

DosResult<uint16_t> Dos::install(int fd, uint8_t access) {
  // DOS hands out the lowest free entry.
  for (uint16_t h = 0; h < kMaxHandles; ++h) {
    if (!handles_[h].used) {
      handles_[h] = Handle{};
      handles_[h].used = true;
      handles_[h].fd = fd;
      handles_[h].access = access;
      return {h, DosError::None};
    }
  }
  ::close(fd);
  return {0, DosError::TooManyOpenFiles};
}

DosResult<uint16_t> Dos::open(std::string_view dosName, uint8_t mode) {
  const uint8_t access = mode & 0x07;
  if (access > 2) return {0, DosError::InvalidAccessCode};
  if (openHandles() >= kMaxHandles) return {0, DosError::TooManyOpenFiles};
  const NameLookup found = lookupDosName(names_, dosName);
  if (found.error != DosError::None) return {0, found.error};
  if (!found.exists) return {0, DosError::FileNotFound};
  struct stat st {};
  if (::stat(found.host.c_str(), &st) != 0) return {0, dosErrorOf(errno, false)};
  if (DosError e = checkOpenable(st, access != 0); e != DosError::None) return {0, e};
  const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  DosError error = DosError::None;
  const int fd = openRegular(found.host, flags, error, st);
  if (fd < 0) return {0, error};
  const DosResult<uint16_t> r = install(fd, access);
  if (r.ok()) {
    handles_[r.value].seenSize = st.st_size;
    handles_[r.value].seenMtimeNs = mtimeNs(st);
  }
  return r;
}

DosResult<uint16_t> Dos::create(std::string_view dosName) {
  if (openHandles() >= kMaxHandles) return {0, DosError::TooManyOpenFiles};
  const NameLookup found = lookupDosName(names_, dosName);
  if (found.error != DosError::None) return {0, found.error};
  struct stat st {};
  if (found.exists && ::stat(found.host.c_str(), &st) == 0) {
    if (DosError e = checkOpenable(st, true); e != DosError::None) return {0, e};
  }
  DosError error = DosError::None;
  ++writes_;  // an existing file is emptied
  const int fd = openRegular(found.host, O_RDWR | O_CREAT | O_TRUNC, error, st);
  if (fd < 0) {
    // The directory vanished since the name was looked up.
    return {0, error == DosError::FileNotFound ? DosError::PathNotFound : error};
  }
  return install(fd, 2);
}

DosResult<uint32_t> Dos::readAhead(Handle& h, uint8_t* dst, uint32_t n) {
  uint32_t got = 0;
  while (got < n) {
    const bool fresh = h.aheadWrites == writes_ && h.position >= h.aheadAt &&
                       h.position < h.aheadAt + h.aheadLength;
    if (fresh) {
      const auto at = static_cast<uint32_t>(h.position - h.aheadAt);
      const uint32_t take = std::min(n - got, h.aheadLength - at);
      std::memcpy(dst + got, h.ahead.data() + at, take);
      got += take;
      h.position += take;
      continue;
    }
    // A large read goes straight to its place; a small one fills the read-ahead first.
    const bool direct = n - got >= kReadAhead;
    if (!direct && h.ahead.empty()) h.ahead.resize(kReadAhead);
    uint8_t* into = direct ? dst + got : h.ahead.data();
    const ssize_t r = ::pread(h.fd, into, direct ? n - got : kReadAhead, static_cast<off_t>(h.position));
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) break;  // the end, for now: what was read ahead stays
    if (r < 0) {
      h.aheadLength = 0;
      if (got > 0) break;
      return {0, dosErrorOf(errno, false)};
    }
    if (direct) {
      got += static_cast<uint32_t>(r);
      h.position += static_cast<uint64_t>(r);
    } else {
      h.aheadLength = static_cast<uint32_t>(r);
      h.aheadAt = h.position;
      h.aheadWrites = writes_;
    }
  }
  return {got, DosError::None};
}

DosResult<uint32_t> Dos::read(uint16_t handle, uint8_t* dst, uint32_t n) {
  DosError error;
  Handle* h = fileHandle(handle, error);
  if (!h) return {0, error};
  if (h->device) return {0, DosError::None};  // no console input through DOS here
  if (h->access == 1) return {0, DosError::AccessDenied};
  if (h->access == 0) return readAhead(*h, dst, n);
  uint32_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(h->fd, dst + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      if (got > 0) break;
      return {0, dosErrorOf(errno, false)};
    }
    if (r == 0) break;
    got += static_cast<uint32_t>(r);
  }
  return {got, DosError::None};
}

DosResult<uint32_t> Dos::read(uint16_t handle, FarPtr dst, uint32_t n) {
  DosError error;
  if (!fileHandle(handle, error)) return {0, error};
  if (!inMemory(dst, n)) return {0, DosError::AccessDenied};
  const uint32_t at = dst.linear();
  if (at + n <= kVideoStart) return read(handle, bus_.ram(at), n);
  // Video memory and ROM go through the bus, as the cards must see the writes.
  std::vector<uint8_t> buf(n);
  const DosResult<uint32_t> r = read(handle, buf.data(), n);
  if (r.ok()) bus_.writeBlock(at, buf.data(), r.value);
  return r;
}

DosResult<uint32_t> Dos::write(uint16_t handle, const uint8_t* src, uint32_t n) {
  DosError error;
  Handle* h = fileHandle(handle, error);
  if (!h) return {0, error};
  if (h->device) {
    if (cfg_.deviceOutput && n > 0) cfg_.deviceOutput(handle, src, n);
    return {n, DosError::None};
  }
  if (h->access == 0) return {0, DosError::AccessDenied};
  ++writes_;
  if (n == 0) {
    const off_t pos = ::lseek(h->fd, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(h->fd, pos) != 0) return {0, dosErrorOf(errno, true)};
    return {0, DosError::None};
  }
  uint32_t put = 0;
  while (put < n) {
    const ssize_t r = ::write(h->fd, src + put, n - put);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      // A full disk is a short count, as DOS reports it; the caller makes it error 101.
      if (put > 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
      return {0, dosErrorOf(errno, true)};
    }
    if (r == 0) break;
    put += static_cast<uint32_t>(r);
  }
  return {put, DosError::None};
}

DosResult<uint32_t> Dos::write(uint16_t handle, FarPtr src, uint32_t n) {
  DosError error;
  if (!fileHandle(handle, error)) return {0, error};
  if (!inMemory(src, n)) return {0, DosError::AccessDenied};
  const uint32_t at = src.linear();
  if (at + n <= kVideoStart) return write(handle, bus_.ram(at), n);
  std::vector<uint8_t> buf(n);
  bus_.readBlock(at, buf.data(), n);
  return write(handle, buf.data(), n);
}

DosResult<uint32_t> Dos::seek(uint16_t handle, int32_t offset, SeekFrom from) {
  return seek(handle, offset, static_cast<uint8_t>(from));
}

DosResult<uint32_t> Dos::seek(uint16_t handle, int32_t offset, uint8_t whence) {
  DosError error;
  Handle* h = fileHandle(handle, error);
  if (!h) return {0, error};
  if (whence > 2) return {0, DosError::InvalidFunction};
  if (h->device) return {0, DosError::None};
  if (h->access == 0) {
    int64_t base = whence == 0 ? 0 : static_cast<int64_t>(h->position);
    if (whence == 2) {
      struct stat st {};
      if (::fstat(h->fd, &st) != 0) return {0, dosErrorOf(errno, false)};
      base = st.st_size;
    }
    const int64_t target = base + offset;
    if (target < 0) return {0, dosErrorOf(EINVAL, false)};  // as lseek refuses it
    if (target == 0) {
      // Reading again from the start: what was read ahead holds only if the file is
      // still the one it was read from.
      struct stat st {};
      if (::fstat(h->fd, &st) != 0) return {0, dosErrorOf(errno, false)};
      if (st.st_size != h->seenSize || mtimeNs(st) != h->seenMtimeNs) {
        h->aheadLength = 0;
        h->seenSize = st.st_size;
        h->seenMtimeNs = mtimeNs(st);
      }
    }
    h->position = static_cast<uint64_t>(target);
    return {static_cast<uint32_t>(target), DosError::None};
  }
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  const off_t pos = ::lseek(h->fd, offset, kWhence[whence]);
  if (pos < 0) return {0, dosErrorOf(errno, false)};
  return {static_cast<uint32_t>(pos), DosError::None};
}

DosResult<uint32_t> Dos::size(uint16_t handle) {
  DosError error;
  Handle* h = fileHandle(handle, error);
  if (!h) return {0, error};
  if (h->device) return {0, DosError::None};
  struct stat st {};
  if (::fstat(h->fd, &st) != 0) return {0, dosErrorOf(errno, false)};
  return {static_cast<uint32_t>(st.st_size), DosError::None};
}

DosError Dos::close(uint16_t handle) {
  DosError error;
  Handle* h = fileHandle(handle, error);
  if (!h) return error;
  const Handle closing = std::move(*h);
  *h = Handle{};
  if (closing.device) return DosError::None;
  // The descriptor is gone whatever close says; only a lost write is worth reporting.
  if (::close(closing.fd) != 0 && errno != EINTR) return dosErrorOf(errno, true);
  return DosError::None;
}

DosError Dos::commit(uint16_t handle) {
  DosError error;
  Handle* h = fileHandle(handle, error);
  if (!h) return error;
  if (h->device) return DosError::None;
  if (::fsync(h->fd) != 0 && errno != EINVAL) return dosErrorOf(errno, true);
  return DosError::None;
}

DosError Dos::remove(std::string_view dosName) {
  const NameLookup found = lookupDosName(names_, dosName);
  if (found.error != DosError::None) return found.error;
  if (!found.exists) return DosError::FileNotFound;
  struct stat st {};
  if (::lstat(found.host.c_str(), &st) != 0) return dosErrorOf(errno, true);
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && readOnlyBits(st))) {
    return DosError::AccessDenied;
  }
  if (::unlink(found.host.c_str()) != 0) return dosErrorOf(errno, true);
  return DosError::None;
}

// The drives are views of one host disk, so a name may move between them.
DosError Dos::rename(std::string_view oldName, std::string_view newName) {
  const NameLookup from = lookupDosName(names_, oldName);
  if (from.error != DosError::None) return from.error;
  if (!from.exists) return DosError::FileNotFound;
  const NameLookup to = lookupDosName(names_, newName);
  if (to.error != DosError::None) return to.error;
  if (to.exists) return to.host == from.host ? DosError::None : DosError::AccessDenied;
  if (::rename(from.host.c_str(), to.host.c_str()) != 0) return dosErrorOf(errno, true);
  return DosError::None;
}

}  // namespace lumi::pc
