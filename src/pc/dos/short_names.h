// Short names for host entries. An entry whose name is a valid 8.3 name (and the one the
// case-insensitive lookup reaches among names that differ only in case) shows under its
// own name, upper-cased; every other entry gets an alias as long-name disks gave them:
// the first letters of its name, "~" and a number, the extension cut to three. Aliases
// of a directory are numbered in the sorted order of the host names when the directory
// is first read, and kept: a later entry takes the next free number, so an alias names
// the same file for the whole run.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumi::pc {

// Aliases of one host directory.
struct AliasTable {
  std::map<std::string, std::string> byHost;   // host name -> alias
  std::map<std::string, std::string> byAlias;  // alias -> host name
};

// Alias tables by host directory, filled as directories are read.
using AliasCache = std::map<std::string, AliasTable>;

char upperAscii(char c);
std::string upperAscii(std::string_view s);

// A name DOS can hold as it is: 1 to 8 characters, a dot and 0 to 3 more, of the
// characters DOS allows in names ("." and ".." are not names).
bool isValidShortName(std::string_view name);

// The alias with number n for a host name, e.g. ("longername.scr", 1) -> "LONGER~1.SCR".
std::string aliasFor(std::string_view hostName, unsigned n);

// The short name of the entry hostName in host directory dir: its own name upper-cased,
// or its alias; nullopt when no such entry exists and the name is no valid short name.
std::optional<std::string> shortNameOf(AliasCache& cache, const std::string& dir,
                                       const std::string& hostName);

// The host name an alias stands for in dir, when it is one.
std::optional<std::string> hostNameOfAlias(AliasCache& cache, const std::string& dir,
                                           std::string_view alias);

// The names in a host directory but "." and "..", sorted.
std::vector<std::string> sortedHostEntries(const std::string& dir);

// Whether an 8.3 name matches a DOS search pattern with "?" and "*" ("*.*", "PIC?.GIF").
bool matchesPattern(std::string_view shortName, std::string_view pattern);

}  // namespace lumi::pc
