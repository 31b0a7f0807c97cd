/*
 * Reads and writes whole files through the platform's file stream, and computes MD5 or SHA-1
 * digests as lowercase hex with OpenSSL. Start picks the algorithm and opens a digest context, the
 * caller feeds it bytes, and Finish turns the result into hex. A failure at any of these steps
 * makes the digest functions return an empty string. ReadWholeFile sizes its buffer from the size
 * the file reports before reading, and treats a file that ends early as an error, so the caller
 * gets either every byte or none.
 */
#include "bankassist/engine/config/file_helpers.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "platform/files.h"

namespace Vantrel::Assistant {
namespace {

constexpr HRESULT kHandleEof = static_cast<HRESULT>(0x80070026u);  // ERROR_HANDLE_EOF
// Large enough that reading costs little per byte, small next to the memory
// a digest of a large file may use.
constexpr size_t kDigestChunkBytes = 1 << 20;

// Maps the header's kind numbers to OpenSSL digests; any other kind gives null, which Start turns
// into a null context.
const EVP_MD* DigestOfKind(int kind) {
  switch (kind) {
    case kDigestMd5: return EVP_md5();
    case kDigestSha1: return EVP_sha1();
    default: return nullptr;
  }
}

// Lets unique_ptr free the context on every return path, including the early failures.
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, ContextFree>;

std::string Hex(const unsigned char* digest, unsigned length) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned i = 0; i < length; ++i) {
    // High nibble first: the byte 0xA5 gives 'a' then '5'.
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xF];
  }
  return text;
}

std::string Finish(EVP_MD_CTX* context) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // A failed final step also gives the empty string, so callers cannot tell it apart from an
  // unknown kind.
  if (EVP_DigestFinal_ex(context, digest, &length) != 1) return {};
  return Hex(digest, length);
}

DigestContext Start(int kind) {
  const EVP_MD* type = DigestOfKind(kind);
  if (!type) return nullptr;
  DigestContext context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), type, nullptr) != 1) return nullptr;
  return context;
}

}  // namespace

HRESULT ReadWholeFile(const std::string& path, std::string* bytes, uint32_t attributes,
                      uint64_t maxBytes) {
  bytes->clear();
  Files::FileStream file;
  LSTATUS status = file.Open(path, Files::OpenMode::ReadExisting, attributes);
  uint64_t size = 0;
  if (status == ERROR_SUCCESS) status = file.Size(&size);
  if (status != ERROR_SUCCESS) return HresultFromWin32(status);
  // Checked before the resize, so a file that is too large allocates nothing.
  if (size > maxBytes || size > kMaxWholeFileBytes) return HresultFromWin32(ERROR_FILE_TOO_LARGE);
  bytes->resize(static_cast<size_t>(size));
  size_t filled = 0;
  while (filled < bytes->size()) {
    size_t got = 0;
    status = file.Read(bytes->data() + filled, bytes->size() - filled, &got);
    if (status != ERROR_SUCCESS) {
      bytes->clear();
      return HresultFromWin32(status);
    }
    // A read that returns nothing means the file ended before the size that Size reported; the
    // check after the loop turns that into the end-of-file result.
    if (got == 0) break;
    filled += got;
  }
  // Cleared so that a failure never leaves partial content in the caller's string.
  if (filled < bytes->size()) {
    bytes->clear();
    return kHandleEof;
  }
  return S_OK;
}

// Hidden and system attributes have no POSIX counterpart (a leading dot in
// the name hides a file), so they are not passed on.
HRESULT WriteWholeFile(uint32_t /*attributes*/, std::string_view bytes, const std::string& path) {
  return HresultFromWin32(Files::ReplaceFileContents(path, std::string(bytes)));
}

std::string DigestHex(std::string_view bytes, int kind) {
  DigestContext context = Start(kind);
  if (!context || EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1) return {};
  return Finish(context.get());
}

std::string FileDigestHex(const std::string& path, int kind) {
  DigestContext context = Start(kind);
  if (!context) return {};
  Files::FileStream file;
  if (file.Open(path, Files::OpenMode::ReadExisting, Files::FILE_ATTRIBUTE_NORMAL) != ERROR_SUCCESS)
    return {};
  std::vector<char> buffer(kDigestChunkBytes);
  for (;;) {
    size_t got = 0;
    if (file.Read(buffer.data(), buffer.size(), &got) != ERROR_SUCCESS) return {};
    // The length is not known in advance here; reading stops at the first empty read.
    if (got == 0) break;
    if (EVP_DigestUpdate(context.get(), buffer.data(), got) != 1) return {};
  }
  return Finish(context.get());
}

}  // namespace Vantrel::Assistant
