// Short names and aliases: see short_names.h.
#include "pc/dos/short_names.h"

#include <dirent.h>

#include <algorithm>
#include <set>
#include <vector>

namespace lumi::pc {

namespace {

// The tilde is in the set, so an alias such as LONGER~1.SCR is itself a valid short name. The dot
// and the blank are not.
bool validShortChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // Bytes above 127 are left out although DOS took them: the host's are UTF-8.
  return u < 0x80 && std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// The characters of s that may stand in an alias, upper-cased.
std::string aliasChars(std::string_view s) {
  std::string out;
  // Six punctuation marks turn into "_" and whatever else is not valid is dropped, so "my file+1"
  // gives "MYFILE_1".
  for (char c : s) {
    if (validShortChar(c)) out += upperAscii(c);
    else if (c == '+' || c == ',' || c == ';' || c == '=' || c == '[' || c == ']') out += '_';
  }
  return out;
}

}  // namespace

std::vector<std::string> sortedHostEntries(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(d);
  // Alias numbers follow this order, so it must not depend on how the host happens to list the
  // directory. Comparison is by byte, which puts "README" before "Readme".
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Gives every entry of dir that needs one an alias, keeping those given before.
void readDirectory(AliasTable& table, const std::string& dir) {
  const std::vector<std::string> names = sortedHostEntries(dir);
  // Among names equal but for case the lookup reaches the upper-case one, else the first.
  std::map<std::string, std::string> reached;
  // Only valid 8.3 names compete here. With "Abc" and "abc" in one directory both have the key
  // "ABC"; "Abc" sorts first and holds it, so "abc" gets an alias below.
  for (const std::string& name : names) {
    if (!isValidShortName(name)) continue;
    const std::string key = upperAscii(name);
    auto it = reached.find(key);
    if (it == reached.end()) reached.emplace(key, name);
    else if (name == key) it->second = name;
  }
  // Plain names and earlier aliases both block a number: beside a real file LONGER~1.SCR, the
  // entry longername.scr becomes LONGER~2.SCR.
  std::set<std::string> taken;
  for (const auto& entry : reached) taken.insert(entry.first);
  for (const auto& entry : table.byAlias) taken.insert(entry.first);
  for (const std::string& name : names) {
    // Skipping names that already have an alias keeps them unchanged when the directory is read
    // again.
    if (table.byHost.count(name)) continue;
    if (isValidShortName(name) && reached[upperAscii(name)] == name) continue;
    // Counting restarts at 1 for each name and stops at the first alias that insert() finds new,
    // so a name takes the lowest number free for its own letters.
    for (unsigned n = 1;; ++n) {
      const std::string alias = aliasFor(name, n);
      if (taken.insert(alias).second) {
        // The two maps mirror each other and must be filled together, since lookups go both ways.
        table.byHost.emplace(name, alias);
        table.byAlias.emplace(alias, name);
        break;
      }
    }
  }
}

}  // namespace

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperAscii(c);
  return out;
}

bool isValidShortName(std::string_view name) {
  // The split is at the first dot. A second dot lands in the extension and fails there as an
  // invalid character, so "a.b.c" is refused; so are ".profile", for its empty base, and a name
  // that ends in its only dot.
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  return std::all_of(base.begin(), base.end(), validShortChar) &&
         std::all_of(ext.begin(), ext.end(), validShortChar);
}

std::string aliasFor(std::string_view hostName, unsigned n) {
  std::string_view name = hostName;
  while (!name.empty() && name.front() == '.') name.remove_prefix(1);  // ".profile"
  // Here the last dot counts, unlike in isValidShortName(): "archive.tar.gz" has the base
  // "ARCHIVETAR" and the extension "GZ", which makes "ARCHIV~1.GZ".
  const size_t dot = name.rfind('.');
  std::string base = aliasChars(name.substr(0, dot));
  const std::string ext =
      dot == std::string_view::npos ? "" : aliasChars(name.substr(dot + 1)).substr(0, 3);
  // A name without one usable character, say all in non-ASCII letters, still needs a base and
  // becomes "_~1".
  if (base.empty()) base = "_";
  const std::string tail = "~" + std::to_string(n);
  // Base and tail share eight characters: "~1" leaves six letters and "~10" five, as in
  // "LONGE~10.SCR".
  base = base.substr(0, tail.size() < 8 ? 8 - tail.size() : 1) + tail;
  return ext.empty() ? base : base + "." + ext;
}

std::optional<std::string> shortNameOf(AliasCache& cache, const std::string& dir,
                                       const std::string& hostName) {
  auto it = cache.find(dir);
  // A valid name not among the aliases of a directory read before is its own short name.
  if (it == cache.end() || (!it->second.byHost.count(hostName) && !isValidShortName(hostName))) {
    // Reading again only adds to the table, so this picks up a long name made since the last read
    // without renumbering the others. The iterator may have been end(), hence the new find().
    readDirectory(cache[dir], dir);
    it = cache.find(dir);
  }
  // Aliases are checked before validity because a valid name can have one too, when another name
  // equal but for case holds the plain form.
  const auto alias = it->second.byHost.find(hostName);
  if (alias != it->second.byHost.end()) return alias->second;
  // Nothing here checks that the entry exists: a valid name comes back upper-cased either way.
  if (isValidShortName(hostName)) return upperAscii(hostName);
  return std::nullopt;
}

std::optional<std::string> hostNameOfAlias(AliasCache& cache, const std::string& dir,
                                           std::string_view alias) {
  // aliasFor() puts a "~" into each alias, so a name without one is answered without reading the
  // directory.
  if (alias.find('~') == std::string_view::npos) return std::nullopt;
  const std::string key = upperAscii(alias);
  // Read the directory the first time, and once more for a name made since.
  const bool readBefore = cache.count(dir) != 0;
  // This creates the entry when it is absent, so readBefore has to be worked out first.
  AliasTable& table = cache[dir];
  if (readBefore) {
    if (const auto it = table.byAlias.find(key); it != table.byAlias.end()) return it->second;
  }
  readDirectory(table, dir);
  const auto it = table.byAlias.find(key);
  if (it != table.byAlias.end()) return it->second;
  return std::nullopt;
}

bool matchesPattern(std::string_view shortName, std::string_view pattern) {
  // Both sides as the eleven characters of a directory entry, "*" filling with "?".
  auto fields = [](std::string_view s, bool wild) {
    // Blank padding lets "?" match a missing character: "PIC?.GIF" accepts "PIC.GIF". "*.*"
    // becomes eleven "?" and so also matches names without an extension, while "*" alone leaves
    // the extension blank and matches only those.
    std::string out(11, ' ');
    const size_t dot = s.rfind('.');
    const std::string_view base = s.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? "" : s.substr(dot + 1);
    auto fill = [&](std::string_view part, size_t at, size_t width) {
      for (size_t i = 0; i < part.size() && i < width; ++i) {
        // The star fills the rest of its own field and ends it, so "A*B" works like "A*".
        if (wild && part[i] == '*') {
          for (size_t j = i; j < width; ++j) out[at + j] = '?';
          return;
        }
        out[at + i] = upperAscii(part[i]);
      }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return out;
  };
  const std::string name = fields(shortName, false);
  const std::string pat = fields(pattern.empty() ? "*.*" : pattern, true);
  for (size_t i = 0; i < 11; ++i) {
    if (pat[i] != '?' && pat[i] != name[i]) return false;
  }
  return true;
}

}  // namespace lumi::pc
