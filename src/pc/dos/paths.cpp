// DOS names on the host file system: see paths.h.
#include "pc/dos/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <optional>

namespace lumi::pc {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Folds both sides with upperAscii one char at a time, so names of different lengths never match.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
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

// Works on the text alone and never asks the disk: "/a//b/../c" gives {"a", "c"}, because the
// empty part is dropped and ".." removes "b". A ".." with nothing before it is ignored, so a path
// cannot climb above "/".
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

// Joins only the first `count` parts, which lets a caller name any parent directory; `count` must
// not exceed parts.size().
std::string joinHost(const std::vector<std::string>& parts, size_t count) {
  if (count == 0) return "/";
  std::string s;
  for (size_t i = 0; i < count; ++i) s += "/" + parts[i];
  return s;
}

std::string joinHost(const std::vector<std::string>& parts) {
  return joinHost(parts, parts.size());
}

std::string childPath(const std::string& dir, const std::string& name) {
  return dir == "/" ? dir + name : dir + "/" + name;
}

// stat follows links, so a dangling link counts as absent. isDir is written only on success, so
// callers set it to false beforehand.
bool existsOnHost(const std::string& path, bool* isDir) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (isDir) *isDir = S_ISDIR(st.st_mode);
  return true;
}

// The host spelling of `name` in directory `dir`, when some spelling or alias exists.
std::optional<std::string> findEntry(DosNames& names, const std::string& dir,
                                     const std::string& name) {
  // The exact spelling wins and spares a scan of the directory.
  if (existsOnHost(childPath(dir, name), nullptr)) return name;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view entry = e->d_name;
    if (entry == "." || entry == ".." || !sameIgnoringCase(entry, name)) continue;
    // readdir gives no fixed order, so the smallest spelling is kept to make the choice
    // repeatable: "README" beats "Readme" because 'E' sorts before 'e'.
    if (!best || entry < *best) best = std::string(entry);
  }
  ::closedir(d);
  // An alias is tried last, so a real name always hides an alias spelled the same way.
  if (best) return best;
  return hostNameOfAlias(names.aliases, dir, name);
}

// Whether `root` is `path` or a directory above it.
bool isUnder(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  // The prefix must end at a component boundary; without the '/' test "/home/ab" would count as
  // lying under "/home/a".
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

std::string driveLetter(uint8_t drive) { return std::string{static_cast<char>('A' + drive), ':'}; }

}  // namespace

// The given roots take their letters before the working directory is presented, so that it can
// land on one of those drives and otherwise takes the next free letter.
DosNames makeDosNames(const std::string& cwdHost, const std::vector<std::string>& roots) {
  DosNames names;
  names.drives[kDriveC] = {"/", "/"};
  uint8_t next = kDriveC + 1;
  for (const std::string& root : roots) {
    if (next >= kDriveCount) break;
    const std::string r = normaliseHostPath(root);
    names.drives[next++] = {r, r};
  }
  const std::string cwd = normaliseHostPath(cwdHost);
  // Called with assign set, this may add a drive. Only the letter at the front of the form is used
  // afterwards.
  const std::string form = presentHostPath(names, cwd, true, true);
  const auto drive = static_cast<uint8_t>(form[0] - 'A');
  names.currentDrive = drive;
  names.drives[drive].current = cwd;
  return names;
}

NameLookup lookupDosName(DosNames& names, std::string_view dosName) {
  NameLookup out;
  // A NUL inside the name would end the host path early once it is passed on as a C string.
  if (dosName.empty() || dosName.find('\0') != std::string_view::npos) {
    out.error = DosError::FileNotFound;
    return out;
  }
  std::string_view rest = dosName;
  out.drive = names.currentDrive;
  if (rest.size() >= 2 && rest[1] == ':') {
    const char letter = upperAscii(rest[0]);
    const auto drive = static_cast<uint8_t>(letter - 'A');
    // The letter's range is tested first, so the drives array is never indexed outside A: to Z:.
    if (letter < 'A' || letter > 'Z' || names.drives[drive].root.empty()) {
      out.error = DosError::PathNotFound;
      return out;
    }
    out.drive = drive;
    rest.remove_prefix(2);
  }
  const DosDrive& drive = names.drives[out.drive];
  // With a root of "/home/u" the floor is 2, so ".." does nothing once only those two parts are
  // left.
  const size_t floor = splitHost(drive.root).size();  // ".." stops at the drive's root
  // "D:\X" starts at the root of D:, while "D:X" starts at the current directory of D:.
  std::vector<std::string> parts =
      splitHost(!rest.empty() && isSeparator(rest[0]) ? drive.root : drive.current);

  // The DOS components, separators of either kind, empty ones dropped.
  std::vector<std::string_view> components;
  for (size_t i = 0; i < rest.size();) {
    size_t end = i;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    if (end > i) components.push_back(rest.substr(i, end - i));
    i = end + 1;
  }

  out.exists = true;  // the starting directory
  for (size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    const std::string_view name = components[i];
    if (name == ".") continue;
    if (name == "..") {
      // out.exists needs no update here: each component before this one had to be an existing
      // directory.
      if (parts.size() > floor) parts.pop_back();
      continue;
    }
    if (!validComponent(name)) {
      out.error = last ? DosError::FileNotFound : DosError::PathNotFound;
      return out;
    }
    const std::string dir = joinHost(parts);
    const std::optional<std::string> found = findEntry(names, dir, std::string(name));
    if (!last) {
      bool isDir = false;
      // Every component but the last must be an existing directory, and a failure there is
      // PathNotFound even when the last name is missing too.
      if (!found || !existsOnHost(childPath(dir, *found), &isDir) || !isDir) {
        out.error = DosError::PathNotFound;
        return out;
      }
    }
    // The host's own spelling is stored, so later lookups and out.host use the real name.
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

// hostDir must lie under the drive's root, since the root's parts are skipped by count alone. With
// root "/home/u", "/home/u/src" starts at index 2 and gives "\SRC" when the short name is the
// same. Each alias belongs to its parent directory, hence the partial join.
std::string belowRoot(DosNames& names, uint8_t drive, const std::string& hostDir) {
  const std::vector<std::string> parts = splitHost(hostDir);
  std::string form;
  for (size_t i = splitHost(names.drives[drive].root).size(); i < parts.size(); ++i) {
    const std::string dir = joinHost(parts, i);
    // A name that is not there has no alias; it keeps its own spelling.
    form += "\\" + shortNameOf(names.aliases, dir, parts[i]).value_or(upperAscii(parts[i]));
  }
  return form;
}

std::string presentHostPath(DosNames& names, std::string_view absoluteHost, bool isDirectory,
                            bool assign) {
  std::vector<std::string> parts = splitHost(absoluteHost);
  std::string leaf;
  if (!isDirectory && !parts.empty()) {
    // The leaf is set aside because the length limit and the choice of drive concern the directory
    // only.
    leaf = parts.back();
    parts.pop_back();
  }
  const std::string dir = joinHost(parts);

  // C: when the name fits there, else the drive that gives the shortest form.
  std::optional<uint8_t> best;
  std::string bestForm;
  for (uint8_t d = kDriveC; d < kDriveCount; ++d) {
    if (names.drives[d].root.empty() || !isUnder(dir, names.drives[d].root)) continue;
    std::string form = belowRoot(names, d, dir);
    if (form.size() > kMaxDirectoryChars) continue;
    // The strict comparison keeps the lowest letter when two forms are equally long.
    if (!best || form.size() < bestForm.size()) {
      best = d;
      bestForm = std::move(form);
    }
    // Reached only when the form on C: fits; the later drives are compared only if it does not.
    if (d == kDriveC) break;
  }
  if (!best && assign) {
    for (uint8_t d = kDriveC + 1; d < kDriveCount; ++d) {
      if (names.drives[d].root.empty()) {
        // bestForm is still empty here, so the result below becomes the bare root, such as "D:\".
        names.drives[d] = {dir, dir};
        best = d;
        break;
      }
    }
  }
  if (!best) {
    // Every letter taken: the long form still names the right file.
    best = kDriveC;
    bestForm = belowRoot(names, kDriveC, dir);
  }
  std::string out = driveLetter(*best) + (bestForm.empty() ? "\\" : bestForm);
  if (!leaf.empty()) {
    // A root form already ends in a backslash, and a second one would double it.
    if (out.back() != '\\') out += '\\';
    out += shortNameOf(names.aliases, dir, leaf).value_or(upperAscii(leaf));
  }
  return out;
}

std::vector<std::string> extraDriveRoots(const DosNames& names) {
  std::vector<std::string> roots;
  // Letters are handed out in order from D:, so the first empty root ends the list. Passing the
  // result to makeDosNames gives each root the same letter again.
  for (uint8_t d = kDriveC + 1; d < kDriveCount && !names.drives[d].root.empty(); ++d) {
    roots.push_back(names.drives[d].root);
  }
  return roots;
}

std::string hostWorkingDirectory() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf)) return buf;
  return "/";
}

// An empty path comes back as "/", so a normalised root is never the empty string that marks a
// missing drive.
std::string normaliseHostPath(std::string_view absoluteHost) {
  return joinHost(splitHost(absoluteHost));
}

std::string hostToDos(std::string_view absoluteHost) {
  std::string s = "C:\\";
  const std::vector<std::string> parts = splitHost(absoluteHost);
  for (size_t i = 0; i < parts.size(); ++i) {
    // The prefix already holds the first backslash, so "/a/b" gives "C:\A\B" and "/" gives "C:\".
    if (i) s += '\\';
    s += upperAscii(parts[i]);
  }
  return s;
}

}  // namespace lumi::pc
