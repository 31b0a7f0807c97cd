// Linux backend of platform/securitycenter.h: may read the system's
// configuration files and run its packet-filter tool, nothing else.
//
// The facts: the system firewall is the kernel's packet filter as nftables
// lists it (iptables rules show there too); the firewall products are the
// front-ends ufw and firewalld; the antivirus product is ClamAV, up to date
// when its newest signature database is at most a week old; automatic
// updates are unattended-upgrades switched on in APT's periodic settings.
#include "platform/securitycenter.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <cstring>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/paths.h"
#include "platform/program_output.h"

namespace Vantrel::Platform {
namespace fs = std::filesystem;
namespace {

constexpr auto kSignatureFreshness = std::chrono::hours(24 * 7);

bool Exists(const char* absolutePath) {
  std::error_code error;
  return fs::exists(Paths::SystemPath(absolutePath), error);
}

std::optional<std::string> ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A base chain on the input hook that drops by default or holds a rule.
bool RulesetFiltersInput(const nlohmann::json& listing) {
  if (!listing.is_object() || !listing.contains("nftables") || !listing["nftables"].is_array())
    return false;
  std::set<std::tuple<std::string, std::string, std::string>> inputChains;
  for (const auto& object : listing["nftables"]) {
    if (!object.is_object() || !object.contains("chain")) continue;
    const auto& chain = object["chain"];
    if (!chain.is_object() || chain.value("hook", "") != "input" || chain.value("type", "") != "filter")
      continue;
    if (chain.value("policy", "") == "drop") return true;
    inputChains.emplace(chain.value("family", ""), chain.value("table", ""), chain.value("name", ""));
  }
  for (const auto& object : listing["nftables"]) {
    if (!object.is_object() || !object.contains("rule") || !object["rule"].is_object()) continue;
    const auto& rule = object["rule"];
    if (inputChains.count({rule.value("family", ""), rule.value("table", ""), rule.value("chain", "")}))
      return true;
  }
  return false;
}

// The value of "name" in ufw's configuration (KEY=value, optional quotes).
std::string ConfigValue(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string value;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(name + "=", 0) != 0) continue;
    value = line.substr(name.size() + 1);
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    value.erase(std::remove(value.begin(), value.end(), '\r'), value.end());
  }
  return value;
}

// The build time of a ClamAV database from its header
// "ClamAV-VDB:<date>:<version>:<signatures>:<level>:<md5>:<signature>:<builder>:<seconds>".
std::optional<std::chrono::system_clock::time_point> DatabaseTime(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char header[512] = {};
  if (!in.read(header, sizeof header)) return std::nullopt;
  std::string text(header, strnlen(header, sizeof header));
  if (text.rfind("ClamAV-VDB:", 0) != 0) return std::nullopt;
  std::vector<std::string> fields;
  std::istringstream parts(text);
  for (std::string field; std::getline(parts, field, ':');) fields.push_back(field);
  if (fields.size() < 9) return std::nullopt;
  char* end = nullptr;
  long long seconds = std::strtoll(fields[8].c_str(), &end, 10);
  if (end == fields[8].c_str() || seconds <= 0) return std::nullopt;
  return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

// The last setting of `key` (compared without regard to case, as APT does)
// in APT's configuration fragments, read in the order APT reads them.
std::optional<std::string> AptSetting(const std::string& key) {
  std::vector<fs::path> files;
  std::error_code error;
  std::string main = Paths::SystemPath("/etc/apt/apt.conf");
  for (fs::directory_iterator it(Paths::SystemPath("/etc/apt/apt.conf.d"), error), end;
       !error && it != end; it.increment(error))
    if (it->is_regular_file(error)) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  files.push_back(main);
  std::optional<std::string> value;
  const std::string wanted = Lower(key);
  for (const fs::path& file : files) {
    auto text = ReadText(file.string());
    if (!text) continue;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
      size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line.compare(start, 2, "//") == 0 || line[start] == '#')
        continue;
      size_t space = line.find_first_of(" \t", start);
      if (space == std::string::npos || Lower(line.substr(start, space - start)) != wanted) continue;
      size_t open = line.find('"', space);
      size_t close = open == std::string::npos ? open : line.find('"', open + 1);
      if (close != std::string::npos) value = line.substr(open + 1, close - open - 1);
    }
  }
  return value;
}

}  // namespace

HRESULT QuerySystemFirewall(bool* enabled) {
  const std::string tool = Paths::SystemPath("/usr/sbin/nft");
  if (!Exists("/usr/sbin/nft")) return HresultFromWin32(ERROR_FILE_NOT_FOUND);
  auto output = ReadProgramOutput(tool, {"-j", "list", "ruleset"});
  if (!output) return E_FAIL;  // not allowed to read it, or the tool failed
  auto listing = nlohmann::json::parse(*output, nullptr, false);
  if (listing.is_discarded()) return HresultFromWin32(ERROR_INVALID_DATA);
  *enabled = RulesetFiltersInput(listing);
  return S_OK;
}

HRESULT QueryFirewallProducts(std::vector<SecurityProduct>* products) {
  products->clear();
  if (auto conf = ReadText(Paths::SystemPath("/etc/ufw/ufw.conf"))) {
    SecurityProduct ufw;
    ufw.name = L"ufw";
    ufw.enabled = Lower(ConfigValue(*conf, "ENABLED")) == "yes";
    products->push_back(ufw);
  }
  if (Exists("/usr/sbin/firewalld")) {
    SecurityProduct firewalld;
    firewalld.name = L"firewalld";
    firewalld.enabled = Exists("/etc/systemd/system/multi-user.target.wants/firewalld.service");
    products->push_back(firewalld);
  }
  return products->empty() ? S_FALSE : S_OK;
}

HRESULT QueryAntiVirusProducts(std::vector<SecurityProduct>* products) {
  products->clear();
  std::optional<std::chrono::system_clock::time_point> newest;
  bool haveDatabase = false;
  for (const char* name : {"daily.cld", "daily.cvd", "main.cld", "main.cvd"}) {
    std::string path = Paths::SystemPath(std::string("/var/lib/clamav/") + name);
    std::error_code error;
    if (!fs::exists(path, error)) continue;
    haveDatabase = true;
    auto built = DatabaseTime(path);
    if (built && (!newest || *built > *newest)) newest = built;
  }
  if (haveDatabase || Exists("/usr/bin/clamscan") || Exists("/usr/sbin/clamd")) {
    SecurityProduct clamav;
    clamav.name = L"ClamAV";
    clamav.enabled = Exists("/run/clamav/clamd.ctl") ||
                     Exists("/etc/systemd/system/multi-user.target.wants/clamav-daemon.service");
    clamav.upToDate =
        newest && std::chrono::system_clock::now() - *newest <= kSignatureFreshness;
    products->push_back(clamav);
  }
  return products->empty() ? S_FALSE : S_OK;
}

bool QueryAutomaticUpdates() {
  if (!Exists("/usr/bin/unattended-upgrade")) return false;
  auto value = AptSetting("APT::Periodic::Unattended-Upgrade");
  if (!value) return false;
  std::string setting = Lower(*value);
  if (setting == "true" || setting == "yes" || setting == "always") return true;
  char* end = nullptr;
  long days = std::strtol(setting.c_str(), &end, 10);
  return end != setting.c_str() && days > 0;
}

}  // namespace Vantrel::Platform
