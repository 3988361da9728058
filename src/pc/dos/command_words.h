// Host names on the DOS command line. A Linux user names files the Linux way
// ("shows/holiday.scr", "/home/me/show.scr", "longername.scr"); the program keeps DOS
// names of at most 8.3 characters a component behind backslashes. A word that is a Linux
// path of an existing file or directory, or names an existing entry of the current
// directory that is no valid 8.3 name, is handed over in a DOS form that leads to that
// very entry: relative when the word was, absolute otherwise, with aliases for long
// names and a drive of its own for a directory too deep for C:. A directory ends with
// "\" so that the program looks inside it. A Linux path that names nothing gets its
// backslashes too (its existing directory in DOS form, the rest as typed), so that the
// program reports it not found. Every other word stays as it was typed, the DOS options
// among them ("/A", "+C", "#MS", "-2").
#pragma once

#include <optional>
#include <string>

#include "pc/dos/paths.h"

namespace lumi::pc {

// The DOS form of a command-line word, or nullopt when it names nothing to translate.
// cwdHost is the host's working directory, home the value of HOME ("~/").
std::optional<std::string> dosFormOfWord(DosNames& names, const std::string& word,
                                         const std::string& cwdHost, const std::string& home);

// The DOS form of a host directory named by an environment value such as TALMO, when
// it is an absolute path of an existing directory.
std::optional<std::string> dosFormOfDirectoryValue(DosNames& names, const std::string& value,
                                                   const std::string& home);

}  // namespace lumi::pc
