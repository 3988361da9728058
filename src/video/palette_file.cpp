// Reading palette files; see palette_file.h.
#include "video/palette_file.h"

#include <algorithm>
#include <vector>

#include "video/context.h"

namespace lumi::video {

std::string dacFileName(const std::string& paletteName, bool sixteen) {
  if (paletteName.empty()) return paletteName;
  std::string name = paletteName;
  name.back() = sixteen ? 'V' : 'W';
  return name;
}

bool readPaletteFile(const VideoContext& s, const std::string& dosName, uint8_t* dst, uint16_t size) {
  if (dosName.empty()) return false;
  pc::Dos& dos = s.pc.dos();
  // Read-only: the files are only read, and a write-protected one must still count.
  const pc::DosResult<uint16_t> opened = dos.open(dosName, pc::OpenMode::Read);
  if (!opened.ok()) return false;
  std::vector<uint8_t> bytes(size);
  const pc::DosResult<uint32_t> got = dos.read(opened.value, bytes.data(), size);
  dos.close(opened.value);
  if (!got.ok() || got.value < size) return false;
  std::copy(bytes.begin(), bytes.end(), dst);
  return true;
}

}  // namespace lumi::video
