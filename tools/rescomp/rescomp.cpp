// rescomp: packs a program's resources into the archive that
// platform/resources.h reads.
//
//   rescomp --output FILE [--manifest FILE]... [--file TYPE NAME PATH]...
//           [--page-folder DIR]
//
// A manifest has one resource per line ('#' starts a comment):
//   TYPE NAME text "TEXT"     the text, UTF-8 (\n, \" and \\ escapes)
//   TYPE NAME file PATH       a file's bytes (PATH relative to the manifest)
// TYPE and NAME are numbers, type keywords (STRING, HTML, ICON, GROUP_ICON,
// MENU, MANIFEST) or texts. A page folder adds each file in it: the type is
// its folder's name and the name its file name, both upper-cased; the page
// itself, main.html, is HTML 129, and other files at the top are HTML too.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using Vantrel::Platform::ResourceEntry;
using Vantrel::Platform::ResourceId;

namespace {

constexpr uint16_t kPageResource = 129;

struct Failure {
  std::string message;
};

ResourceId ParseId(const std::string& text, bool isType) {
  static const std::map<std::string, uint16_t> kTypes = {
      {"ICON", Vantrel::Platform::RT_ICON},       {"MENU", Vantrel::Platform::RT_MENU},
      {"STRING", Vantrel::Platform::RT_STRING},   {"GROUP_ICON", Vantrel::Platform::RT_GROUP_ICON},
      {"HTML", Vantrel::Platform::RT_HTML},       {"MANIFEST", Vantrel::Platform::RT_MANIFEST}};
  if (isType) {
    auto keyword = kTypes.find(text);
    if (keyword != kTypes.end()) return keyword->second;
  }
  auto isDigit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  if (!text.empty() && text.size() <= 5 && std::all_of(text.begin(), text.end(), isDigit)) {
    unsigned long number = std::stoul(text);
    if (number <= 0xFFFF) return static_cast<uint16_t>(number);
  }
  return ResourceId(Vantrel::Text::FromUtf8(text));
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot read " + path.string()};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A quoted text with \n, \" and \\ escapes.
std::string ParseQuoted(const std::string& rest, const std::string& where) {
  size_t open = rest.find('"');
  size_t close = rest.rfind('"');
  if (open == std::string::npos || close == open) throw Failure{where + ": text not quoted"};
  std::string text;
  for (size_t i = open + 1; i < close; ++i) {
    if (rest[i] != '\\' || i + 1 == close) {
      text += rest[i];
      continue;
    }
    char next = rest[++i];
    text += next == 'n' ? '\n' : next;
  }
  return text;
}

void ReadManifest(const fs::path& manifest, std::vector<ResourceEntry>* entries) {
  std::istringstream lines(ReadFile(manifest));
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::string where = manifest.string() + ":" + std::to_string(number);
    std::istringstream words(line);
    std::string type, name, kind;
    if (!(words >> type) || type[0] == '#') continue;
    if (!(words >> name >> kind)) throw Failure{where + ": expected TYPE NAME text|file ..."};
    std::string rest;
    std::getline(words, rest);
    std::string data;
    if (kind == "text") {
      data = ParseQuoted(rest, where);
    } else if (kind == "file") {
      rest.erase(0, rest.find_first_not_of(" \t"));
      fs::path path = rest;
      data = ReadFile(path.is_absolute() ? path : manifest.parent_path() / path);
    } else {
      throw Failure{where + ": unknown kind " + kind};
    }
    entries->push_back({ParseId(type, true), ParseId(name, false), data});
  }
}

std::string Upper(std::string text) {
  // ASCII letters only: bytes of UTF-8 sequences stay as they are.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
  return text;
}

void AddPageFolder(const fs::path& root, std::vector<ResourceEntry>* entries) {
  std::vector<fs::path> files;
  for (const auto& item : fs::recursive_directory_iterator(root))
    if (item.is_regular_file() && item.path().filename().string()[0] != '.')
      files.push_back(item.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string data = ReadFile(file);
    std::string name = Upper(file.filename().string());
    if (file.parent_path() == root) {
      if (file.filename() == "main.html")
        entries->push_back({Vantrel::Platform::RT_HTML, kPageResource, data});
      else
        entries->push_back({Vantrel::Platform::RT_HTML, ParseId(name, false), data});
      continue;
    }
    std::string folder = Upper(file.parent_path().filename().string());
    entries->push_back({ParseId(folder, false), ParseId(name, false), data});
  }
}

void Run(const std::vector<std::string>& arguments) {
  std::string output;
  std::vector<ResourceEntry> entries;
  for (size_t i = 0; i < arguments.size(); ++i) {
    auto need = [&](size_t count) {
      if (i + count >= arguments.size()) throw Failure{arguments[i] + " needs more arguments"};
    };
    const std::string& option = arguments[i];
    if (option == "--output") {
      need(1);
      output = arguments[++i];
    } else if (option == "--manifest") {
      need(1);
      ReadManifest(arguments[++i], &entries);
    } else if (option == "--file") {
      need(3);
      entries.push_back({ParseId(arguments[i + 1], true), ParseId(arguments[i + 2], false),
                         ReadFile(arguments[i + 3])});
      i += 3;
    } else if (option == "--page-folder") {
      need(1);
      fs::path folder = arguments[++i];
      if (fs::is_directory(folder)) AddPageFolder(folder, &entries);
    } else {
      throw Failure{"unknown option " + option};
    }
  }
  if (output.empty()) throw Failure{"--output is required"};
  for (size_t i = 0; i < entries.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (entries[i].type == entries[j].type && entries[i].name == entries[j].name)
        throw Failure{"resource given twice: " + Vantrel::Text::ToUtf8(entries[i].name.Text()) +
                      (entries[i].name.IsNumber() ? std::to_string(entries[i].name.Number()) : "")};
  // Written beside and renamed, so a failed run leaves the old archive whole.
  std::string temporary = output + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << Vantrel::Platform::PackResources(entries);
    if (!out.flush()) throw Failure{"cannot write " + temporary};
  }
  fs::rename(temporary, output);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Run(std::vector<std::string>(argv + 1, argv + argc));
    return 0;
  } catch (const Failure& failure) {
    std::cerr << "rescomp: " << failure.message << "\n";
  } catch (const std::exception& error) {
    std::cerr << "rescomp: " << error.what() << "\n";
  }
  return 1;
}
