// vantrel-reg's command line: see reg_tool.h.
#include "tools/vantrel-reg/reg_tool.h"

#include <iostream>

#include "platform/text.h"
#include "tools/vantrel-reg/reg_commands.h"

namespace Vantrel::RegTool {
namespace {

// Printed to out with status 0 for /?, and to err with status 1 when there are no arguments.
constexpr const char* kUsage =
    "Usage:\n"
    "  vantrel-reg query  KEY [/v NAME | /ve] [/s]\n"
    "  vantrel-reg add    KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]\n"
    "  vantrel-reg delete KEY [/v NAME | /ve | /va] [/f]\n"
    "  vantrel-reg import FILE\n"
    "  vantrel-reg export KEY FILE [/y] [/regedit4]\n"
    "\n"
    "KEY is ROOT\\path, ROOT one of HKEY_CURRENT_USER (HKCU), HKEY_LOCAL_MACHINE (HKLM),\n"
    "HKEY_CLASSES_ROOT (HKCR). TYPE is REG_SZ (the default), REG_EXPAND_SZ, REG_MULTI_SZ,\n"
    "REG_DWORD, REG_QWORD, REG_BINARY or REG_NONE. Without /f (/y) replacing or removing\n"
    "something asks first.\n";

// What one command accepts: switches, options taking a value, and how many
// plain arguments (KEY, FILE).
struct Grammar {
  const char* name;
  // Handler called with the filled Command once parsing has succeeded.
  int (*run)(const Command&);
  std::vector<std::string> switches;
  // Options that take the next argument as their value.
  std::vector<std::string> valued;
  size_t positionals;  // KEY and/or FILE, in this order for export
  // False only for import, whose single positional is the file.
  bool firstIsKey;
};

// An option not listed for a verb is taken as a positional, so it shows up as a wrong argument
// count rather than as an unknown option.
const Grammar kGrammars[] = {
    {"query", &Query, {"/ve", "/s"}, {"/v"}, 1, true},
    {"add", &Add, {"/ve", "/f"}, {"/v", "/t", "/s", "/d"}, 1, true},
    {"delete", &Delete, {"/ve", "/va", "/f"}, {"/v"}, 1, true},
    {"import", &Import, {}, {}, 1, false},
    {"export", &Export, {"/y", "/regedit4"}, {}, 2, true},
};

// "/V" and "-v" both name the option "/v".
std::string OptionName(const std::string& arg) {
  // Anything shorter than two characters or not starting with / or - gives an empty name, which
  // matches no grammar entry and so becomes a positional; only ASCII letters are lowered.
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return {};
  std::string name = "/";
  for (size_t i = 1; i < arg.size(); ++i)
    name += static_cast<char>(arg[i] >= 'A' && arg[i] <= 'Z' ? arg[i] - 'A' + 'a' : arg[i]);
  return name;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  for (const auto& entry : list) {
    if (entry == item) return true;
  }
  return false;
}

bool SetKey(Command* command, const std::string& text) {
  std::wstring key = Text::FromUtf8(text);
  size_t slash = key.find(L'\\');
  command->root = Reg::RootByName(key.substr(0, slash));
  if (!command->root) return false;
  command->rootName = Reg::RootLongName(command->root);
  command->path = slash == std::wstring::npos ? L"" : key.substr(slash + 1);
  while (!command->path.empty() && command->path.back() == L'\\') command->path.pop_back();
  return true;
}

// Applies one option; false for a repeated or conflicting one.
bool SetOption(Command* command, const std::string& grammar, const std::string& option,
               const std::string* value) {
  if (option == "/v" || option == "/ve") {
    // A second /v or /ve fails as a conflict.
    if (command->value) return false;
    // /ve selects the empty name, the key's default value.
    command->value = option == "/ve" ? std::wstring() : Text::FromUtf8(*value);
  } else if (option == "/va") {
    command->allValues = true;
  } else if (option == "/s" && grammar == "query") {
    command->recursive = true;
  } else if (option == "/s") {
    // An empty separator is refused.
    if (value->empty()) return false;
    command->separator = *value;
  } else if (option == "/f" || option == "/y") {
    command->force = true;
  } else if (option == "/regedit4") {
    command->regedit4 = true;
  } else if (option == "/t") {
    command->type = *value;
  } else if (option == "/d") {
    command->data = *value;
  }
  // Checked after every option, so /va together with /v or /ve fails whichever of them comes
  // second.
  return !(command->value && command->allValues);
}

int Syntax(std::ostream& err, const std::string& detail) {
  err << "ERROR: Invalid syntax. " << detail << "\nType \"vantrel-reg /?\" for usage.\n";
  return 1;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        std::istream& in) {
  if (args.empty()) {
    err << kUsage;
    return 1;
  }
  // Help is recognised here only as the first argument; a later /? is handled in the option loop.
  if (args[0] == "/?" || args[0] == "-?" || args[0] == "--help") {
    out << kUsage;
    return 0;
  }
  // The added slash lets OptionName lower the verb, e.g. Query becomes query; substr then drops
  // the slash again.
  std::string verb = OptionName("/" + args[0]).substr(1);
  const Grammar* grammar = nullptr;
  for (const auto& candidate : kGrammars) {
    // The verbs are distinct, so at most one entry matches.
    if (verb == candidate.name) grammar = &candidate;
  }
  if (!grammar) return Syntax(err, "Unknown command \"" + args[0] + "\".");

  Command command(out, err, in);
  std::vector<std::string> positionals;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string option = OptionName(args[i]);
    if (Contains(grammar->switches, option)) {
      if (!SetOption(&command, verb, option, nullptr)) return Syntax(err, "Conflicting options.");
    } else if (Contains(grammar->valued, option)) {
      // A valued option given as the last argument has nothing to take as its value.
      if (i + 1 == args.size()) return Syntax(err, args[i] + " needs a value.");
      if (!SetOption(&command, verb, option, &args[++i])) return Syntax(err, "Conflicting options.");
    } else if (args[i] == "/?") {
      out << kUsage;
      return 0;
    } else {
      positionals.push_back(args[i]);
    }
  }
  // Checked after all options, so options and positionals may come in any order.
  if (positionals.size() != grammar->positionals)
    return Syntax(err, "Wrong number of arguments for " + verb + ".");
  if (grammar->firstIsKey && !SetKey(&command, positionals[0])) {
    err << "ERROR: Invalid key name.\n";
    return 1;
  }
  // Import's only positional is the file; export's file is its second positional, after the key.
  if (!grammar->firstIsKey) command.file = positionals[0];
  if (grammar->positionals == 2) command.file = positionals[1];
  return grammar->run(command);
}

}  // namespace Vantrel::RegTool
