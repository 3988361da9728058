// Directory searches (functions 4Eh and 4Fh): see dos.h. The whole directory is read at
// the first call, so a search lists what was there when it began.
#include <sys/stat.h>

#include "pc/dos/dos.h"
#include "pc/dos/paths.h"

namespace lumi::pc {

DosResult<DosDirEntry> Dos::findFirst(std::string_view dosName, uint8_t attributes,
                                      DosSearch& search) {
  search = DosSearch{};
  const size_t cut = dosName.find_last_of("\\/:");
  const std::string_view pattern = cut == std::string_view::npos ? dosName : dosName.substr(cut + 1);
  std::string dirName(cut == std::string_view::npos ? "" : dosName.substr(0, cut + 1));
  // "C:" and "" name the current directory, "SUB\" the directory SUB.
  if (dirName.empty() || dirName.back() == ':') dirName += '.';
  for (char c : pattern) {
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view(":<>|\"/\\").find(c) !=
                                                    std::string_view::npos) {
      return {{}, DosError::FileNotFound};
    }
  }
  const NameLookup dir = lookupDosName(names_, dirName);
  struct stat st {};
  if (dir.error != DosError::None || !dir.exists || ::stat(dir.host.c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode)) {
    return {{}, DosError::PathNotFound};
  }
  for (const std::string& name : sortedHostEntries(dir.host)) {
    const std::optional<std::string> shortName = shortNameOf(names_.aliases, dir.host, name);
    if (!shortName || !matchesPattern(*shortName, pattern)) continue;
    const std::string host = dir.host == "/" ? "/" + name : dir.host + "/" + name;
    if (::stat(host.c_str(), &st) != 0) continue;  // a dangling link
    DosDirEntry entry;
    entry.name = *shortName;
    if (name[0] == '.') entry.attributes |= kAttrHidden;
    if (S_ISDIR(st.st_mode)) {
      entry.attributes |= kAttrDirectory;
    } else {
      entry.attributes |= kAttrArchive;
      if ((st.st_mode & 0222) == 0) entry.attributes |= kAttrReadOnly;
      entry.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    }
    // Directories and hidden entries only when asked for, as DOS has it.
    if (entry.attributes & ~attributes & (kAttrHidden | kAttrDirectory)) continue;
    search.matches.push_back(std::move(entry));
  }
  if (search.matches.empty()) return {{}, DosError::FileNotFound};
  return findNext(search);
}

DosResult<DosDirEntry> Dos::findNext(DosSearch& search) {
  if (search.next >= search.matches.size()) return {{}, DosError::NoMoreFiles};
  return {search.matches[search.next++], DosError::None};
}

}  // namespace lumi::pc
