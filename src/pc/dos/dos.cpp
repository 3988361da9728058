// MS-DOS set-up, environment, drives and directories, version, country, date and time:
// see dos.h. The file functions are in files.cpp, directory searches in search.cpp.
#include "pc/dos/dos.h"

#include <sys/stat.h>
#include <unistd.h>

#include "pc/dos/paths.h"

namespace lumi::pc {

namespace {

// The string up to an embedded NUL, which would otherwise end the block early.
std::string_view asciiz(const std::string& s) {
  // The result is a view into s, so the string passed in must outlive it; callers here pass
  // members of cfg_ or their elements.
  const size_t nul = s.find('\0');
  return nul == std::string::npos ? std::string_view(s) : std::string_view(s).substr(0, nul);
}

}  // namespace

// The order matters: dosPath needs names_ in place, and buildEnvironment writes programPath_ into
// the block.
Dos::Dos(Bus& bus, const DosConfig& cfg) : bus_(bus), cfg_(cfg) {
  std::string start = cfg_.startDirectory.empty() ? hostWorkingDirectory() : cfg_.startDirectory;
  // A relative start directory is taken from the host's working directory, so that makeDosNames
  // gets an absolute path.
  if (start.empty() || start[0] != '/') start = hostWorkingDirectory() + "/" + start;
  names_ = makeDosNames(start, cfg_.driveRoots);
  if (cfg_.major >= 3 && !asciiz(cfg_.programHostPath).empty()) {
    programPath_ = dosPath(asciiz(cfg_.programHostPath));
    const size_t slash = programPath_.rfind('\\');
    // Only a dot after the last backslash counts as an extension: C:\V1.2\PLAY still gets .EXE.
    if (programPath_.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) {
      programPath_ += ".EXE";
    }
  }
  for (uint16_t h = 0; h < kFirstFileHandle; ++h) {
    handles_[h].used = true;
    handles_[h].device = true;
  }
  buildEnvironment();
  buildPsp();
}

void Dos::buildEnvironment() {
  const std::string path = programPath();
  std::string_view tail = path;
  // Room for the empty string, the count word and the path's zero.
  if (tail.size() > kMaxEnvironment - 4) tail = tail.substr(0, kMaxEnvironment - 4);
  // Bytes kept free for what follows the strings: the closing zero and, from DOS 3 on, the count
  // word, the path and its zero. For C:\PLAY.EXE, 11 characters long, that is 1 + 2 + 11 + 1 = 15.
  const size_t reserved = 1 + (cfg_.major >= 3 ? 2 + tail.size() + 1 : 0);
  std::vector<uint8_t> block;
  for (const std::string& entry : cfg_.environment) {
    const std::string_view s = asciiz(entry);
    if (s.empty()) continue;  // it would end the block
    // A string that does not fit is left out; later, shorter ones may still fit.
    if (block.size() + s.size() + 1 + reserved > kMaxEnvironment) continue;
    block.insert(block.end(), s.begin(), s.end());
    block.push_back(0);
  }
  // An empty string closes the list: its zero directly follows the zero of the last entry.
  block.push_back(0);
  if (cfg_.major >= 3) {
    // The word 1, low byte first: one string follows, the program's path.
    block.push_back(1);
    block.push_back(0);
    block.insert(block.end(), tail.begin(), tail.end());
    block.push_back(0);
  }
  bus_.writeBlock(uint32_t{cfg_.envSegment} << 4, block.data(),
                  static_cast<uint32_t>(block.size()));
}

void Dos::buildPsp() {
  const uint32_t base = uint32_t{cfg_.pspSegment} << 4;
  std::array<uint8_t, 256> psp{};
  psp[0x00] = 0xCD;  // INT 20h: the old way to end a program
  psp[0x01] = 0x20;
  psp[0x02] = static_cast<uint8_t>(cfg_.memoryTopSegment);
  psp[0x03] = static_cast<uint8_t>(cfg_.memoryTopSegment >> 8);
  // The environment is given as a segment, low byte first: 0x0100 is stored as 00 01 and means
  // linear address 0x1000.
  psp[0x2C] = static_cast<uint8_t>(cfg_.envSegment);
  psp[0x2D] = static_cast<uint8_t>(cfg_.envSegment >> 8);
  psp[0x50] = 0xCD;  // INT 21h, RETF
  psp[0x51] = 0x21;
  psp[0x52] = 0xCB;
  // Two empty file control blocks: default drive, blank name.
  for (uint32_t fcb : {0x5Cu, 0x6Cu}) {
    // Starts at 1 because byte 0 is the drive, where 0 means the default one; the 11 blanks cover
    // the 8 name and 3 extension characters.
    for (uint32_t i = 1; i <= 11; ++i) psp[fcb + i] = ' ';
  }
  const std::string_view tail = asciiz(cfg_.commandTail);
  // With 126 characters the tail fills 0x81 to 0xFE and the carriage return takes 0xFF, the last
  // byte of the prefix. The length byte leaves the carriage return out.
  const size_t n = tail.size() < 126 ? tail.size() : 126;
  psp[0x80] = static_cast<uint8_t>(n);
  for (size_t i = 0; i < n; ++i) psp[0x81 + i] = static_cast<uint8_t>(tail[i]);
  psp[0x81 + n] = 0x0D;
  bus_.writeBlock(base, psp.data(), static_cast<uint32_t>(psp.size()));
}

std::optional<std::array<uint8_t, kCountryRecordSize>> Dos::countryInfo() const {
  if (cfg_.major < 3) return std::nullopt;
  return countryRecord(cfg_.country);
}

DosDate Dos::getDate() {
  // getDate and getTime each read the clock anew, so on a running clock midnight can fall between
  // the two calls.
  const DateTime t = bus_.clock().dateTime();
  return {t.year, t.month, t.day, t.weekday};
}

DosTime Dos::getTime() {
  const DateTime t = bus_.clock().dateTime();
  return {t.hour, t.minute, t.second, t.hundredths};
}

DosError Dos::setCurrentDrive(uint8_t drive) {
  // The range test must come first, as it guards the index; an empty root marks a drive that is
  // not in use.
  if (drive >= kDriveCount || names_.drives[drive].root.empty()) return DosError::InvalidDrive;
  names_.currentDrive = drive;
  return DosError::None;
}

std::string Dos::currentDirectory() {
  const uint8_t d = names_.currentDrive;
  const std::string form = belowRoot(names_, d, names_.drives[d].current);
  // Drops the leading backslash. At the root the form is empty, and substr(1) on it would throw.
  return form.empty() ? form : form.substr(1);
}

DosError Dos::setCurrentDirectory(std::string_view dosName) {
  const NameLookup found = lookupDosName(names_, dosName);
  struct stat st {};
  // The tests build on each other: stat needs the host path of a successful lookup, and st_mode
  // counts only once stat has filled it.
  if (found.error != DosError::None || !found.exists || ::stat(found.host.c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode) ||
      belowRoot(names_, found.drive, found.host).size() > kMaxDirectoryChars) {
    return DosError::PathNotFound;
  }
  // Only the drive that was named gets a new directory; the current drive stays the same, so
  // changing to a directory on D: from C: shows only after setCurrentDrive.
  names_.drives[found.drive].current = found.host;
  return DosError::None;
}

std::optional<std::string> Dos::hostPath(std::string_view dosName) {
  NameLookup found = lookupDosName(names_, dosName);
  if (found.error != DosError::None) return std::nullopt;
  return std::move(found.host);
}

std::string Dos::dosPath(std::string_view hostPath) {
  const DosDrive& current = names_.drives[names_.currentDrive];
  const std::string host = normaliseHostPath(
      !hostPath.empty() && hostPath[0] == '/' ? std::string(hostPath)
                                              : current.current + "/" + std::string(hostPath));
  struct stat st {};
  // A path that stat cannot reach is presented as a file, not as a directory.
  const bool isDir = ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return presentHostPath(names_, host, isDir, true);
}

}  // namespace lumi::pc
