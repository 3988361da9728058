// Host options of the lumiscope commands: see command_words.h.
#include "lumiscope/command_words.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <iostream>

#include "lumiscope/quote_name.h"
#include "lumiscope/version.h"

// Turns the words of a command line into launch::HostOptions. Words first go through normalWords,
// which joins an option to its value with "="; CommandWords::add then files each word by its form,
// and a value still standing alone would land among the operands. hostAndDos puts the sorted
// options together again for commandOptions. The table of commands is one static vector, into
// which findCommand returns pointers.
extern char** environ;

namespace lumi::lumiscope {

std::optional<launch::HostOptions> commandOptions(const std::string& me, const std::vector<std::string>& words,
                                              const char* argv0, const std::string& usage,
                                              const std::string& helpTail, int& exitCode) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  auto parsed = launch::parseHostOptions(words, env, launch::selfExecutablePath(argv0));
  // Help and version also return no options, so the caller must go by exitCode, not by the missing
  // result.
  exitCode = 0;
  if (!parsed.error.empty()) {
    std::cerr << me << ": " << quoteName(parsed.error) << "\n";
    exitCode = 2;
    return std::nullopt;
  }
  if (parsed.options.help) {
    std::cout << usage << helpTail;
    return std::nullopt;
  }
  if (parsed.options.version) {
    std::cout << kLumiscopeVersion << "\n";
    return std::nullopt;
  }
  return parsed.options;
}

const std::vector<CommandSpec>& commandSpecs() {
  // Built on the first call and kept until the program ends, so pointers from findCommand stay
  // valid.
  static const std::vector<CommandSpec> kCommands = {
      {"view", Operands::Pictures,
       {{"--mode", "=LETTER"}, {"--delay", "=S"}, {"--once", ""}, {"-r", ""}, {"--recursive", ""}, {"--machines", "=LIST"},
        {"--no-fit", ""},
        {"--colours", "=N"}, {"--max-pixels", "=N"}, {"-h", ""}}},
      {"compare", Operands::Pictures,
       {{"-o", " SHEET.png"}, {"--machines", "=LIST"}, {"--height", "=N"}, {"--colours", "=N"},
        {"--max-pixels", "=N"}}},
      {"check", Operands::Scripts, {}},
      {"render", Operands::Pictures,
       {{"-o", " OUT.png"}, {"--out-dir", "=DIR"}, {"--mode", "=LETTER"}, {"--size", "=native|4:3|WxH"},
        {"-j", " N"}}},
  };
  return kCommands;
}

const CommandSpec* findCommand(const std::string& name) {
  for (const CommandSpec& c : commandSpecs()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

void CommandWords::add(const std::string& word) {
  // Tested first, so a word with "--" goes to the host without a look at the file system.
  if (word.rfind("--", 0) == 0) {
    host.push_back(word);
  } else if (isDosOption(word)) {
    dos.push_back(word);
  } else {
    operands.push_back(word);
  }
}

std::vector<std::string> CommandWords::hostAndDos() const {
  std::vector<std::string> words = host;
  words.insert(words.end(), dos.begin(), dos.end());
  return words;
}

bool isDosOption(const std::string& word) {
  if (word.size() < 2) return false;
  std::error_code ec;
  // An existing file wins over the option form: with a picture named "#J" in the current
  // directory, "#J" is an operand.
  if (std::filesystem::exists(word, ec)) return false;
  if (word[0] == '+' || word[0] == '#') return true;
  // Short words without a second slash pass, as "/A" and "/38"; "/tmp/a" and "/home" are paths.
  if (word[0] == '/') return word.size() <= 4 && word.find('/', 1) == std::string::npos;
  return word[0] == '-' && word.size() == 2 && word[1] >= '1' && word[1] <= '3';
}

std::vector<std::string> normalWords(const std::vector<std::string>& words) {
  // The commands' own options that take a value; the host options are known by name.
  static const char* const kValueOptions[] = {"--mode",   "--delay",    "--colours", "--colors",
                                              "--height", "--machines", "--max-pixels", "--out-dir",
                                              "--size"};
  auto takesValue = [](const std::string& w) {
    // Flags, refused before the host's names are asked, so that they do not swallow the word
    // behind them.
    if (w == "--help" || w == "--version" || w == "--mute") return false;
    if (launch::isHostOptionName(w)) return true;
    return std::find(std::begin(kValueOptions), std::end(kValueOptions), w) != std::end(kValueOptions);
  };
  std::vector<std::string> out;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "-h") {
      out.emplace_back("--help");
    } else if (w == "-r") {
      out.emplace_back("--recursive");
    } else if (takesValue(w) && i + 1 < words.size()) {
      // The next word is taken whatever it looks like, and skipped by the loop. An option at the
      // end of the line stays as it is.
      out.push_back(w + "=" + words[++i]);
    } else {
      out.push_back(w);
    }
  }
  return out;
}

}  // namespace lumi::lumiscope
