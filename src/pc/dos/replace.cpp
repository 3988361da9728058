// A file replaced whole: see Dos::replaceFile in dos.h.
#include <sys/stat.h>

#include "host/safe_file.h"
#include "pc/dos/dos.h"
#include "pc/dos/paths.h"

namespace lumi::pc {

DosError Dos::replaceFile(std::string_view dosName, const uint8_t* data, uint32_t n) {
  const NameLookup found = lookupDosName(names_, dosName);
  if (found.error != DosError::None) return found.error;
  // The read-only attribute holds, as for any file opened for writing.
  struct stat st {};
  if (found.exists && ::stat(found.host.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return DosError::AccessDenied;
  }
  ++writes_;
  host::SafeWriteOptions options;
  options.followLink = true;
  options.rewriteInPlaceWhenFull = true;
  const std::error_code ec = host::writeFileSafely(found.host, data, n, options);
  return ec ? dosErrorOf(ec.value(), true) : DosError::None;
}

}  // namespace lumi::pc
