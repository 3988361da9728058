// Where the programs' files are: the current directory, the directory the program was
// started from, and a shared directory named by the environment variable TALMO; a file
// is looked for in the program's directory first and the shared one second.
#pragma once

#include <string>

namespace lumi::textscreen {

struct TextServices;

struct DirectoryUnit {
  std::string currentDir;  // current directory of the current drive, ending with "\"
  std::string sharedDir;   // TALMO's value ending with "\", or empty
  std::string programDir;  // the program file's directory ending with "\", else sharedDir
  std::string foundFile;   // full name found by the last successful test, emptied by a failure
};

void InitDirectories(TextServices& ts);
// Appends "\" unless s is empty or ends with one.
void AddBackslash(std::string& s);
// True when name (cut to 14 characters) opens in ProgramDir, else in SharedDir;
// foundFile then holds its full name.
bool FindFile(TextServices& ts, const std::string& name);

}  // namespace lumi::textscreen
