/*
 * Gets the configuration document and reads it into the model. A location that does not start with
 * "http" is read as a local file and never cached. Otherwise it is fetched through the agent under
 * the size cap. If the fetch fails and ConfigCache is on, the cached copy is read instead and
 * S_FALSE is returned. A fetched document that the model accepts replaces that cached copy.
 */
#include "bankassist/engine/config/config_retrieval.h"

#include <cstdlib>
#include <cwctype>

#include "bankassist/app/engine_options.h"
#include "bankassist/engine/config/file_helpers.h"
#include "platform/filestream.h"
#include "platform/paths.h"
#include "platform/text.h"

#ifndef VANTREL_CONFIG_URL
#error "VANTREL_CONFIG_URL must be defined by the build"
#endif

namespace Vantrel::Assistant {
namespace {

// The cached copy is both written and read with the hidden and system attributes.
constexpr uint32_t kCacheAttributes = Files::FILE_ATTRIBUTE_HIDDEN | Files::FILE_ATTRIBUTE_SYSTEM;

HRESULT ReadCachedCopy(const std::string& path, std::string* bytes) {
  return ReadWholeFile(path, bytes, kCacheAttributes, kMaxConfigurationBytes);
}

// A failure to keep the copy costs only the fallback of a later run.
void ReplaceCachedCopy(const std::string& path, const std::string& bytes) {
  // The folder is created with mode 0700 first; if that fails, nothing is written.
  if (Paths::MakeDirs(Paths::DirName(path), 0700))
    WriteWholeFile(kCacheAttributes, bytes, path);
}

}  // namespace

std::wstring ConfigUrl() {
  // An environment value that is set but empty is treated as unset.
  const char* overridden = std::getenv("VANTREL_CONFIG_URL");
  if (overridden && *overridden) return Text::FromUtf8(overridden);
  return Text::FromUtf8(VANTREL_CONFIG_URL);
}

bool IsLocalConfigLocation(std::wstring_view location) {
  static constexpr std::wstring_view kHttp = L"http";
  if (location.size() < kHttp.size()) return true;
  for (size_t i = 0; i < kHttp.size(); ++i)
    if (static_cast<wchar_t>(std::towlower(location[i])) != kHttp[i]) return true;
  return false;
}

std::string CachedConfigPath(std::wstring_view url) {
  return Paths::UserCacheDir() + "/vantrel/." + DigestHex(Text::ToUtf8(url), kDigestMd5) + ".mdc";
}

HRESULT FetchConfiguration(Network::CWinHttpAgent& agent, const std::wstring& url,
                           std::string* bytes) {
  return agent.GetToMemory(url, bytes, kMaxConfigurationBytes);
}

HRESULT FetchConfiguration(std::string* bytes) {
  return FetchConfiguration(Network::AssistantHttp::Instance(), ConfigUrl(), bytes);
}

HRESULT LoadConfiguration(Network::CWinHttpAgent& agent, ConfigModel& model,
                          const std::wstring& location) {
  std::string bytes;
  if (IsLocalConfigLocation(location)) {
    HRESULT read = ReadWholeFile(Text::ToUtf8(location), &bytes, Files::FILE_ATTRIBUTE_NORMAL,
                                 kMaxConfigurationBytes);
    if (Failed(read)) return read;
    return model.Read(bytes) ? S_OK : E_FAIL;
  }

  bool useCache = GetEngineOption(ConfigCache) != 0;
  // The cache path is computed only when the cache is on; otherwise it stays empty and is never
  // used.
  std::string cachePath = useCache ? CachedConfigPath(location) : std::string();
  HRESULT fetched = FetchConfiguration(agent, location, &bytes);
  if (Failed(fetched)) {
    // Without a readable copy the fetch's failure is the answer.
    if (!useCache || Failed(ReadCachedCopy(cachePath, &bytes))) return fetched;
    // A cached copy that the model rejects gives E_FAIL rather than the fetch's error.
    return model.Read(bytes) ? S_FALSE : E_FAIL;
  }
  // A fetched document the model rejects ends the call with E_FAIL; the cached copy is neither
  // read nor replaced in that case.
  if (!model.Read(bytes)) return E_FAIL;
  // Only a document that reads replaces the copy: a broken answer from the
  // server must not take away the fallback of the next run.
  if (useCache) ReplaceCachedCopy(cachePath, bytes);
  return S_OK;
}

HRESULT LoadConfiguration() {
  return LoadConfiguration(Network::AssistantHttp::Instance(), GlobalConfigModel(), ConfigUrl());
}

}  // namespace Vantrel::Assistant
