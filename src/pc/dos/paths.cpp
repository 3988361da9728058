// DOS names on the host file system: see paths.h.
#include "pc/dos/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

namespace lumi::pc {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// Characters no DOS name holds: wildcards, redirection, a stray drive colon, controls.
bool validComponent(std::string_view part) {
  if (part.find_first_not_of('.') == std::string_view::npos) return false;  // "...", etc.
  for (char c : part) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == '*' || c == '?' || c == ':' || c == '<' || c == '>' || c == '|' ||
        c == '"') {
      return false;
    }
  }
  return true;
}

std::vector<std::string> splitHost(std::string_view path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    const size_t j = path.find('/', i);
    const size_t end = j == std::string_view::npos ? path.size() : j;
    std::string part(path.substr(i, end - i));
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    i = end + 1;
  }
  return parts;
}

std::string joinHost(const std::vector<std::string>& parts) {
  if (parts.empty()) return "/";
  std::string s;
  for (const std::string& p : parts) s += "/" + p;
  return s;
}

std::string childPath(const std::string& dir, const std::string& name) {
  return dir == "/" ? dir + name : dir + "/" + name;
}

bool existsOnHost(const std::string& path, bool* isDir) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (isDir) *isDir = S_ISDIR(st.st_mode);
  return true;
}

// The host spelling of `name` in directory `dir`, when some spelling exists.
std::optional<std::string> findEntry(const std::string& dir, const std::string& name) {
  if (existsOnHost(childPath(dir, name), nullptr)) return name;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view entry = e->d_name;
    if (entry == "." || entry == ".." || !sameIgnoringCase(entry, name)) continue;
    if (!best || entry < *best) best = std::string(entry);
  }
  ::closedir(d);
  return best;
}

}  // namespace

NameLookup lookupDosName(std::string_view dosName, const std::string& cwdHost) {
  NameLookup out;
  if (dosName.empty() || dosName.find('\0') != std::string_view::npos) {
    out.error = DosError::FileNotFound;
    return out;
  }
  std::string_view rest = dosName;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (upper(rest[0]) != 'C') {
      out.error = DosError::PathNotFound;
      return out;
    }
    rest.remove_prefix(2);
  }
  std::vector<std::string> parts;
  if (rest.empty() || !isSeparator(rest[0])) parts = splitHost(cwdHost);

  // The DOS components, separators of either kind, empty ones dropped.
  std::vector<std::string_view> names;
  for (size_t i = 0; i < rest.size();) {
    size_t end = i;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    if (end > i) names.push_back(rest.substr(i, end - i));
    i = end + 1;
  }

  out.exists = true;  // the starting directory
  for (size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    const std::string_view name = names[i];
    if (name == ".") continue;
    if (name == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    if (!validComponent(name)) {
      out.error = last ? DosError::FileNotFound : DosError::PathNotFound;
      return out;
    }
    const std::string dir = joinHost(parts);
    const std::optional<std::string> found = findEntry(dir, std::string(name));
    if (!last) {
      bool isDir = false;
      if (!found || !existsOnHost(childPath(dir, *found), &isDir) || !isDir) {
        out.error = DosError::PathNotFound;
        return out;
      }
    }
    parts.push_back(found ? *found : std::string(name));
    out.exists = found.has_value();
  }
  out.host = joinHost(parts);
  if (!out.exists) {
    // A new name needs its directory; the current one may have gone meanwhile.
    parts.pop_back();
    bool isDir = false;
    if (!existsOnHost(joinHost(parts), &isDir) || !isDir) {
      out.host.clear();
      out.error = DosError::PathNotFound;
    }
  }
  return out;
}

std::string normaliseHostPath(std::string_view absoluteHost) {
  return joinHost(splitHost(absoluteHost));
}

std::string hostToDos(std::string_view absoluteHost) {
  std::string s = "C:\\";
  const std::vector<std::string> parts = splitHost(absoluteHost);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) s += '\\';
    for (char c : parts[i]) s += upper(c);
  }
  return s;
}

}  // namespace lumi::pc
