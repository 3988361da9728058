// Host names on the DOS command line: see command_words.h.
#include "pc/dos/command_words.h"

#include <sys/stat.h>

namespace lumi::pc {

namespace {

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The absolute host path a word names, before any look at the disk; empty when "~/"
// has no home to stand for.
std::string hostPathOfWord(const std::string& word, const std::string& cwdHost,
                           const std::string& home) {
  if (startsWith(word, "~/")) return home.empty() || home[0] != '/' ? "" : home + word.substr(1);
  if (word[0] == '/') return word;
  return cwdHost + "/" + word;
}

}  // namespace

std::optional<std::string> dosFormOfWord(DosNames& names, const std::string& word,
                                         const std::string& cwdHost, const std::string& home) {
  if (word.empty() || word.find('\0') != std::string::npos) return std::nullopt;
  const bool pathLike = word.find('/', 1) != std::string::npos || startsWith(word, "./") ||
                        startsWith(word, "../") || startsWith(word, "~/") || word[0] == '/';
  if (!pathLike) {
    // A word that starts like an option, or that DOS can take as it is, stays.
    if (word[0] == '+' || word[0] == '#' || word[0] == '-' || isValidShortName(word)) {
      return std::nullopt;
    }
  }
  const std::string raw = hostPathOfWord(word, cwdHost, home);
  if (raw.empty()) return std::nullopt;
  const std::string host = normaliseHostPath(raw);
  std::string form;
  bool isDir = false;
  struct stat st {};
  if (::stat(raw.c_str(), &st) == 0) {
    // The lexical form must still be the entry the host found.
    struct stat check {};
    if (::stat(host.c_str(), &check) != 0 || check.st_ino != st.st_ino ||
        check.st_dev != st.st_dev) {
      return std::nullopt;
    }
    isDir = S_ISDIR(st.st_mode);
    form = presentHostPath(names, host, isDir, true);
  } else {
    // A path naming nothing still gets backslashes, so that the program looks for the
    // name given and cuts no other name out of it; "/A" and the like stay options.
    if (!pathLike || (word[0] == '/' && word.find('/', 1) == std::string::npos)) {
      return std::nullopt;
    }
    // The nearest directory that exists, in DOS form, then the rest as typed.
    std::string existing = host;
    std::string rest;
    do {
      const size_t slash = existing.rfind('/');
      rest = "\\" + upperAscii(existing.substr(slash + 1)) + rest;
      existing = slash == 0 ? "/" : existing.substr(0, slash);
    } while (existing != "/" && (::stat(existing.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)));
    form = presentHostPath(names, existing, true, true);
    form += form.back() == '\\' ? rest.substr(1) : rest;
    isDir = word.back() == '/';
  }
  if (word[0] != '/' && !startsWith(word, "~/")) {
    const std::string cwd = presentHostPath(names, normaliseHostPath(cwdHost), true, true);
    const std::string prefix = cwd.back() == '\\' ? cwd : cwd + "\\";
    if (form == cwd) {
      form = ".";
    } else if (form.size() > prefix.size() && form.compare(0, prefix.size(), prefix) == 0) {
      form = form.substr(prefix.size());
    }
  }
  if (isDir && form.back() != '\\') form += '\\';
  return form;
}

std::optional<std::string> dosFormOfDirectoryValue(DosNames& names, const std::string& value,
                                                   const std::string& home) {
  if (value.empty() || (value[0] != '/' && !startsWith(value, "~/"))) return std::nullopt;
  const std::string raw = hostPathOfWord(value, "/", home);
  struct stat st {};
  if (raw.empty() || ::stat(raw.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return presentHostPath(names, normaliseHostPath(raw), true, true);
}

}  // namespace lumi::pc
