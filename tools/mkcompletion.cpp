// mkcompletion: writes the bash completions of vpslides, vpsetup and lumiscope into the
// directory given on the command line, one file per program as bash-completion loads
// them, from the tables the programs' option parsers read: the host options and their
// choices (launch/host_options.h), the machine profiles, and lumiscope's commands with
// their own options and mode letters (lumiscope/command_words.h).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "launch/host_options.h"
#include "lumiscope/command_words.h"

namespace {

namespace ls = lumi::lumiscope;

// Host options whose value is a file (--out-dir and the png display take a directory).
const char* const kPathOptions[] = {"--keys-file", "--sound-log", "--program-path"};
// What the picture operands offer besides directories: the show's own kinds and what
// libvips commonly reads (the programs themselves tell files by their content).
constexpr const char* kPictureGlobs =
    "*.gif|*.rle|*.mac|*.pntg|*.jpg|*.jpeg|*.png|*.webp|*.tif|*.tiff|*.bmp|*.avif|*.heic|*.heif|*.jxl|"
    "*.pbm|*.pgm|*.ppm|*.pnm";

std::string join(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
  return s;
}

// Host options as offered: "--machine=" for those that take a value.
std::vector<std::string> hostOptions() {
  std::vector<std::string> names;
  for (const std::string n : lumi::launch::kOptionNames) {
    const bool flag = n == "--help" || n == "--version" || n == "--mute";
    names.push_back(flag ? n : n + "=");
  }
  return names;
}

std::string commandOptions(const ls::CommandSpec& c) {
  std::vector<std::string> names;
  for (const ls::CommandOption& o : c.options) names.push_back(std::string(o.name) + (o.value[0] == '=' ? "=" : ""));
  return join(names);
}

// The choices of every option that has them, as a case statement's arms.
std::string choiceArms() {
  std::string arms;
  for (const std::string n : lumi::launch::kOptionNames) {
    const auto words = lumi::launch::hostOptionChoices(n);
    if (!words.empty()) arms += "    " + n + ") echo '" + join(words) + "' ;;\n";
  }
  std::vector<std::string> letters;
  for (const char* l = ls::kModeLetters; *l; ++l) letters.emplace_back(1, *l);
  arms += "    --mode) echo '" + join(letters) + "' ;;\n";
  arms += "    --size) echo 'native 4:3' ;;\n";
  return arms;
}

std::string script(const std::string& program) {
  std::string commands, commandArms, operandArms;
  for (const ls::CommandSpec& c : ls::commandSpecs()) {
    commands += (commands.empty() ? "" : " ") + std::string(c.name);
    commandArms += std::string("    ") + c.name + ") echo '" + commandOptions(c) + "' ;;\n";
    operandArms += std::string("    ") + c.name + ") echo " +
                   (c.operands == ls::Operands::Scripts ? "scripts" : "pictures") + " ;;\n";
  }
  std::string pathCase;
  for (const char* p : kPathOptions) pathCase += (pathCase.empty() ? "" : "|") + std::string(p) + "=*";

  std::string s;
  s += "# bash completion for " + program + " (Lumiscope), written by tools/mkcompletion from the\n"
       "# tables the programs' option parsers read.\n\n";
  // The helpers are the same in the three files; whichever loads first defines them.
  s += R"sh(_lumiscope_choices() {
  case $1 in
)sh" + choiceArms() + R"sh(  esac
}

# A lumiscope command's own options, and what its operands are.
_lumiscope_command_options() {
  case $1 in
)sh" + commandArms + R"sh(  esac
}
_lumiscope_operands() {
  case $1 in
)sh" + operandArms + R"sh(  esac
}

# Adds the files and directories under $2 to COMPREPLY, each behind $1; $3 picks which:
# dirs, pictures, scripts or any.
_lumiscope_files() {
  local lead=$1 kind=$3 f
  while IFS= read -r f; do
    if [[ -d $f ]]; then
      COMPREPLY+=("$lead$f")
      continue
    fi
    case $kind in
      dirs) ;;
      pictures) case ${f,,} in )sh" + std::string(kPictureGlobs) + R"sh() COMPREPLY+=("$lead$f") ;; esac ;;
      scripts) case ${f,,} in *.scr) COMPREPLY+=("$lead$f") ;; esac ;;
      *) COMPREPLY+=("$lead$f") ;;
    esac
  done < <(compgen -f -- "$2")
  compopt -o filenames 2>/dev/null
}

# Adds the words that begin with $1 to COMPREPLY.
_lumiscope_matching() {
  local cur=$1 w
  shift
  for w; do
    [[ $w == "$cur"* ]] && COMPREPLY+=("$w")
  done
}

# program: vpslides, vpsetup or lumiscope. The words are read off the line itself, so that
# "--machine=cga" stays one word whatever COMP_WORDBREAKS holds; the replies are whole
# words, cut at the end to the part bash completes.
_lumiscope_complete() {
  local program=$1 line=${COMP_LINE:0:COMP_POINT} words cur prev command="" w i
  read -ra words <<< "$line"
  [[ -z $line || $line == *[[:space:]] ]] && words+=("")
  cur=${words[-1]}
  prev=""
  [[ ${#words[@]} -ge 2 ]] && prev=${words[-2]}
  COMPREPLY=()
  if [[ $program == lumiscope ]]; then
    for ((i = 1; i < ${#words[@]} - 1; i++)); do
      [[ ${words[i]} != -* ]] && { command=${words[i]}; break; }
    done
  fi
  case $prev in
    -o) _lumiscope_files "" "$cur" any ;;
    -j) ;;
    *)
      if [[ $cur == --*=* ]]; then
        local name=${cur%%=*} value=${cur#*=}
        case $name=$value in
          --out-dir=*) _lumiscope_files "$name=" "$value" dirs ;;
          )sh" + pathCase + R"sh() _lumiscope_files "$name=" "$value" any ;;
          --display=png:*) _lumiscope_files "--display=png:" "${value#png:}" dirs ;;
          --display=gif:*) _lumiscope_files "--display=gif:" "${value#gif:}" any ;;
          *)
            for w in $(_lumiscope_choices "$name"); do
              [[ $w == "$value"* ]] && COMPREPLY+=("$name=$w")
            done ;;
        esac
      elif [[ $cur == -* ]]; then
        _lumiscope_matching "$cur" )sh" + join(hostOptions()) + R"sh( $(_lumiscope_command_options "$command")
      elif [[ $program == lumiscope && -z $command ]]; then
        _lumiscope_matching "$cur" )sh" + commands + R"sh(
      elif [[ $program == lumiscope ]]; then
        _lumiscope_files "" "$cur" "$(_lumiscope_operands "$command")"
      elif [[ $program == vpslides ]]; then
        _lumiscope_files "" "$cur" scripts
      fi ;;
  esac
  # An option that takes a value goes on with it, without a space.
  [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *[=:] ]] && compopt -o nospace 2>/dev/null
  # bash replaces only what follows the last of COMP_WORDBREAKS in the word.
  for ((i = ${#cur} - 1; i >= 0; i--)); do
    if [[ $COMP_WORDBREAKS == *"${cur:i:1}"* ]]; then
      COMPREPLY=("${COMPREPLY[@]#"${cur:0:i+1}"}")
      break
    fi
  done
  return 0
}

)sh";
  s += "_" + program + "_completion() { _lumiscope_complete " + program + "; }\n";
  s += "complete -F _" + program + "_completion " + program + "\n";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: mkcompletion DIRECTORY\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const char* program : {"vpslides", "vpsetup", "lumiscope"}) {
    std::ofstream out(dir / program, std::ios::binary);
    out << script(program);
    if (!out.flush()) {
      std::cerr << "mkcompletion: cannot write " << (dir / program) << "\n";
      return 1;
    }
  }
  return 0;
}
