// POSIX backend of platform/certstore.h: stores kept in the registry store at
// the keys Windows uses, certificates parsed with OpenSSL.
#include "platform/certstore.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include "platform/registry.h"
#include "platform/text.h"

namespace Vantrel::Cert {
namespace {

// Each store's certificates sit one key per certificate under this path, in both the user's hive
// and the machine's; a store named Root is read from this prefix plus Root\Certificates.
constexpr wchar_t kStoresKey[] = L"Software\\Microsoft\\SystemCertificates\\";
constexpr wchar_t kBlobValue[] = L"Blob";
// The Blob value holds serialized properties: id, reserved 1, length, data.
constexpr uint32_t kSha1HashPropId = 3;
constexpr uint32_t kCertPropId = 32;

// Lets X509Ptr free a parsed certificate with X509_free when it leaves scope.
struct X509Deleter {
  void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;

// d2i_X509 moves p past the certificate it parsed. With wholeInput, trailing bytes reject the
// input, so AddEncoded stores only inputs that are exactly one DER certificate; readers accept
// trailing bytes.
X509Ptr Parse(const std::vector<uint8_t>& der, bool wholeInput = false) {
  const unsigned char* p = der.data();
  X509Ptr x(d2i_X509(nullptr, &p, long(der.size())));
  if (x && wholeInput && p != der.data() + der.size()) return nullptr;
  return x;
}

// OpenSSL allocates the UTF-8 copy, which is freed here after widening; a failed conversion
// returns a negative length and gives empty text.
std::wstring EntryText(X509_NAME_ENTRY* entry) {
  unsigned char* utf8 = nullptr;
  int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
  if (n < 0) return {};
  std::wstring text = Text::FromUtf8(std::string_view(reinterpret_cast<char*>(utf8), size_t(n)));
  OPENSSL_free(utf8);
  return text;
}

// Reads four bytes little-endian starting at `at`; the caller must make sure at + 3 is inside the
// vector.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Appends a 12-byte header (id, the reserved 1, the data length) and then the data, so a 20-byte
// hash takes 32 bytes.
void PutProperty(std::vector<uint8_t>& b, uint32_t id, const std::vector<uint8_t>& data) {
  PutU32(b, id);
  PutU32(b, 1);
  PutU32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
}

// The certificate held by a Blob value; a bare DER value is taken as it is.
std::vector<uint8_t> CertificateFromBlob(const std::vector<uint8_t>& blob) {
  // Walks the properties one after another until fewer than 12 bytes remain or a length runs past
  // the end. For a Blob from AddEncoded, the hash property spans bytes 0 to 31, the certificate
  // property's header starts at 32, and the certificate itself starts at 44.
  size_t at = 0;
  while (blob.size() - at >= 12) {
    uint32_t id = U32(blob, at), length = U32(blob, at + 8);
    if (blob.size() - at - 12 < length) break;
    if (id == kCertPropId) return std::vector<uint8_t>(blob.begin() + at + 12, blob.begin() + at + 12 + length);
    at += 12 + size_t(length);
  }
  // No certificate property was found, so the value is returned unchanged; AppendFrom keeps it
  // only if it parses as DER.
  return blob;
}

// The buffer starts at the largest digest size and is cut to the size EVP_Digest reports, which is
// 20 for SHA-1.
std::vector<uint8_t> Sha1(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha1(), nullptr);
  digest.resize(size);
  return digest;
}

// Two upper-case digits per byte, high nibble first: 0x0A becomes "0A". This also names the
// certificate subkeys.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

class RegistryStore : public Store {
 public:
  explicit RegistryStore(std::wstring name) : path_(kStoresKey + name + L"\\Certificates") {}

  // Reads the user's hive first and then the machine's, so a certificate present in both is
  // returned twice.
  std::vector<Certificate> All() const override {
    std::vector<Certificate> all;
    // The user's own store first, then the machine's, as the user's logical
    // system store shows both.
    for (Reg::HKEY root : {Reg::CurrentUser(), Reg::LocalMachine()}) AppendFrom(root, &all);
    return all;
  }

  // Case-folded substring match against SubjectSimpleName; an empty text matches every
  // certificate.
  std::vector<Certificate> FindBySubjectString(std::wstring_view text) const override {
    std::vector<Certificate> found;
    std::wstring wanted = Text::FoldCase(text);
    for (Certificate& c : All()) {
      if (Text::FoldCase(SubjectSimpleName(c)).find(wanted) != std::wstring::npos) found.push_back(std::move(c));
    }
    return found;
  }

  // Writes only to the user's hive. The subkey is named by the SHA-1 thumbprint, so adding the
  // same certificate again overwrites its Blob instead of adding a second entry.
  LSTATUS AddEncoded(const uint8_t* der, size_t size) override {
    if (!der || size == 0) return ERROR_INVALID_DATA;
    std::vector<uint8_t> bytes(der, der + size);
    if (!Parse(bytes, true)) return ERROR_INVALID_DATA;
    std::vector<uint8_t> hash = Sha1(bytes);
    Reg::Key key;
    LSTATUS status = Reg::CreateKey(Reg::CurrentUser(), path_ + L"\\" + Text::FromUtf8(Hex(hash)),
                                    Reg::KEY_READ | Reg::KEY_WRITE, key.put());
    if (status != ERROR_SUCCESS) return status;
    std::vector<uint8_t> blob;
    PutProperty(blob, kSha1HashPropId, hash);
    PutProperty(blob, kCertPropId, bytes);
    return Reg::SetValue(key.get(), kBlobValue, Reg::REG_BINARY, blob.data(), uint32_t(blob.size()));
  }

 private:
  // A store key that is missing adds nothing. Subkeys are enumerated by index until EnumKey fails,
  // and an entry whose key or Blob cannot be read is skipped.
  void AppendFrom(Reg::HKEY root, std::vector<Certificate>* out) const {
    Reg::Key store;
    if (Reg::OpenKey(root, path_, Reg::KEY_READ, store.put()) != ERROR_SUCCESS) return;
    std::wstring name;
    for (uint32_t i = 0; Reg::EnumKey(store.get(), i, &name) == ERROR_SUCCESS; ++i) {
      Reg::Key entry;
      uint32_t type = 0;
      std::vector<uint8_t> blob;
      if (Reg::OpenKey(store.get(), name, Reg::KEY_READ, entry.put()) != ERROR_SUCCESS ||
          Reg::QueryValueBytes(entry.get(), kBlobValue, &type, &blob) != ERROR_SUCCESS) {
        continue;
      }
      Certificate c{CertificateFromBlob(blob)};
      if (Parse(c.der)) out->push_back(std::move(c));
    }
  }

  std::wstring path_;
};

}  // namespace

// Null for an empty name or one containing a backslash, so every store is exactly one key below
// the stores key.
std::unique_ptr<Store> OpenSystemStore(std::wstring_view name) {
  if (name.empty() || name.find(L'\\') != std::wstring_view::npos) return nullptr;
  return std::make_unique<RegistryStore>(std::wstring(name));
}

std::wstring SubjectAttribute(const Certificate& certificate, std::string_view oid) {
  X509Ptr x = Parse(certificate.der);
  if (!x) return {};
  ASN1_OBJECT* wanted = OBJ_txt2obj(std::string(oid).c_str(), 1);
  if (!wanted) return {};
  X509_NAME* name = X509_get_subject_name(x.get());
  int index = X509_NAME_get_index_by_OBJ(name, wanted, -1);
  ASN1_OBJECT_free(wanted);
  return index < 0 ? std::wstring() : EntryText(X509_NAME_get_entry(name, index));
}

// Joins the values of all subject entries in order, without attribute names: a subject of
// CN=Alpha, O=Beta gives "Alpha, Beta".
std::wstring SubjectSimpleName(const Certificate& certificate) {
  X509Ptr x = Parse(certificate.der);
  if (!x) return {};
  X509_NAME* name = X509_get_subject_name(x.get());
  std::wstring text;
  for (int i = 0; i < X509_NAME_entry_count(name); ++i) {
    if (i > 0) text += L", ";
    text += EntryText(X509_NAME_get_entry(name, i));
  }
  return text;
}

// Forty upper-case hex digits, the same as the subkey name AddEncoded creates for that
// certificate.
std::string Sha1Thumbprint(const Certificate& certificate) { return Hex(Sha1(certificate.der)); }

}  // namespace Vantrel::Cert
