// Directory locator: see directory.h.
#include "textscreen/directory.h"

#include "pc/machine/machine.h"
#include "textscreen/services.h"
#include "textscreen/utilities.h"

namespace lumi::textscreen {

// Works out the program's and the shared directory, then looks files up in them by trying to open
// them. InitDirectories must run before FindFile, which joins the stored directories directly to
// the name and skips an empty one. That joining is why a closing backslash is added here, and not
// doubled for a root such as "C:\".
void AddBackslash(std::string& s) {
  if (!s.empty() && s.back() != '\\') s.push_back('\\');
}

void InitDirectories(TextServices& ts) {
  DirectoryUnit& d = ts.dirs;
  pc::Dos& dos = ts.pc.dos();
  const char drive = static_cast<char>('A' + dos.currentDrive());
  d.currentDir = Cut(std::string{drive} + ":\\" + dos.currentDirectory(), kMaxFileName);
  AddBackslash(d.currentDir);

  d.sharedDir.clear();
  const int count = EnvCount(ts.pc);
  for (int i = 1; i <= count; ++i) {
    const std::string s = EnvStr(ts.pc, i);
    // The search goes on after a match, so the last matching entry wins.
    if (s.compare(0, 6, "TALMO=") == 0) d.sharedDir = Cut(s.substr(6), kMaxFileName);
  }
  AddBackslash(d.sharedDir);

  d.programDir.clear();
  // Entry 0 is taken as the program's own full name: "C:\SHOW\VP.EXE" gives "C:\SHOW\".
  const std::string self = EnvStr(ts.pc, 0);
  const size_t slash = self.rfind('\\');
  const size_t dot = self.rfind('.');
  if (!self.empty() && slash != std::string::npos && dot != std::string::npos) {
    d.programDir = Cut(self.substr(0, slash + 1), kMaxFileName);
  }
  // Needs sharedDir in its final form, so this comes last.
  if (d.programDir.empty()) d.programDir = d.sharedDir;
}

namespace {

bool testDirectory(TextServices& ts, const std::string& dir, const std::string& name) {
  if (dir.empty()) return false;
  DirectoryUnit& d = ts.dirs;
  d.foundFile = Cut(dir + name, kMaxFileName);
  pc::Dos& dos = ts.pc.dos();
  const auto opened = dos.open(d.foundFile, ts.fileMode);
  if (!opened.ok()) {
    d.foundFile.clear();
    return false;
  }
  // The open was only a test; the caller gets the name in foundFile, not a handle.
  const pc::DosError closed = dos.close(opened.value);
  if (closed != pc::DosError::None) ts.pc.runtimeError(pc::code(closed));
  return true;
}

}  // namespace

bool FindFile(TextServices& ts, const std::string& name) {
  const std::string cut = Cut(name, 14);
  return testDirectory(ts, ts.dirs.programDir, cut) || testDirectory(ts, ts.dirs.sharedDir, cut);
}

}  // namespace lumi::textscreen
