/*
 * Accepts a downloaded or existing file only after verification. When the entry gives "md5" or
 * "sha1", the file's digests must match them. With no digest, DownloadVerified accepts only a
 * transfer the agent marks as secure. Digest values from the configuration are lower-cased before
 * they are compared.
 */
#include "bankassist/engine/checkfix/kinds/verified_download.h"

#include <algorithm>
#include <cctype>

#include "bankassist/engine/config/file_helpers.h"
#include "bankassist/engine/http/winhttp_agent.h"
#include "platform/files.h"
#include "platform/text.h"

namespace Vantrel::Assistant {
namespace {

// Lower-cases a byte at a time, so a digest written in upper case still matches.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

bool DigestMatches(const std::string& path, const std::string& wanted, int kind) {
  // An absent digest skips its algorithm, so an entry with only "md5" never has its SHA-1
  // computed.
  return wanted.empty() || FileDigestHex(path, kind) == Lower(wanted);
}

}  // namespace

bool EntryHasDigest(const ConfigEntry& entry) {
  return !GetAttribute(entry, "md5").empty() || !GetAttribute(entry, "sha1").empty();
}

bool FileMatchesDigests(const std::string& path, const ConfigEntry& entry) {
  // A missing path or a directory fails before any hashing.
  return Files::GetPathKind(path) == Files::PathKind::File &&
         DigestMatches(path, GetAttribute(entry, "md5"), kDigestMd5) &&
         DigestMatches(path, GetAttribute(entry, "sha1"), kDigestSha1);
}

bool DownloadVerified(const std::wstring& url, const std::string& path, uintptr_t context,
                      const ConfigEntry& entry) {
  Network::AssistantHttp& agent = Network::AssistantHttp::Instance();
  Network::DownloadContext progress{url, Text::FromUtf8(path), context};
  // A failed transfer returns false without any verification; on success the file is already at
  // `path`.
  if (Failed(agent.GetToFile(url, &progress, Text::FromUtf8(path)))) return false;
  if (EntryHasDigest(entry)) return FileMatchesDigests(path, entry);
  // Without a digest only the server's checked certificate vouches for it.
  return (agent.RequestFlags() & Network::WINHTTP_FLAG_SECURE) != 0;
}

}  // namespace Vantrel::Assistant
