/*
 * Reads a PE file's VS_FIXEDFILEINFO using only a caller-given read function. ReadImage checks the
 * DOS and PE headers and collects the resource directory RVA and the section table into an Image.
 * FindVersionBlock maps that RVA to a file offset and walks the three-level resource tree to the
 * first version data entry. The block is then read whole, and ParseVersionBlock checks its key and
 * signature and picks out the four version words. Every read goes through Reader, so any
 * out-of-range or short read ends the whole lookup with nullopt. The public overloads wrap a byte
 * span or an opened file as that read function.
 */
#include "bankassist/system/pe_version.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace Vantrel::System {
namespace {

constexpr uint16_t kDosMagic = 0x5A4D;            // "MZ"
constexpr uint32_t kPeSignature = 0x00004550;      // "PE\0\0"
// The optional header's magic selects the PE32 or PE32+ layout, which places the directory count
// and the data directories at different offsets.
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint32_t kVersionResourceType = 16;      // RT_VERSION
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BD;
// The fixed information is thirteen 32-bit fields.
constexpr size_t kFixedInfoSize = 52;
// The high bit of an entry's offset marks a subdirectory; the remaining bits are an offset within
// the resource section.
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
// A resource tree nests three levels (type, name, language); a version
// block holds a few kilobytes. Larger claims come from a damaged file.
constexpr uint32_t kMaxVersionBlock = 1u << 20;

// Holds a reference to the caller's function, so it must not outlive it; ReadFixedVersion keeps
// both on the stack of one call.
class Reader {
 public:
  explicit Reader(const ReadAtFunction& readAt) : readAt_(readAt) {}
  bool U16(uint64_t at, uint16_t* v) const { return Bytes(at, 2, v); }
  bool U32(uint64_t at, uint32_t* v) const { return Bytes(at, 4, v); }
  // Assembles little-endian values of up to 8 bytes: for example, bytes 4D 5A give 0x5A4D. Only
  // the 2- and 4-byte sizes are stored into `out`.
  bool Bytes(uint64_t at, size_t n, void* out) const {
    uint8_t buf[8];
    if (n > sizeof buf || !readAt_(at, n, buf)) return false;
    uint64_t value = 0;
    for (size_t i = 0; i < n; ++i) value |= uint64_t(buf[i]) << (8 * i);
    if (n == 2) *static_cast<uint16_t*>(out) = uint16_t(value);
    if (n == 4) *static_cast<uint32_t*>(out) = uint32_t(value);
    return true;
  }
  // `n` comes from FindVersionBlock, which caps it at kMaxVersionBlock, so this resize stays
  // bounded.
  bool Block(uint64_t at, size_t n, std::vector<uint8_t>* out) const {
    out->resize(n);
    return readAt_(at, n, out->data());
  }

 private:
  const ReadAtFunction& readAt_;
};

struct Section {
  uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

struct Image {
  std::vector<Section> sections;
  uint32_t resourceRva = 0;
};

// The offset at 0x3C points at the PE signature. The COFF header follows 4 bytes later, with the
// section count at +2 and the optional-header size at +16, and the optional header starts 20 bytes
// after the COFF header.
bool ReadImage(const Reader& r, Image* image) {
  uint16_t dosMagic = 0;
  uint32_t peOffset = 0, signature = 0;
  if (!r.U16(0, &dosMagic) || dosMagic != kDosMagic || !r.U32(0x3C, &peOffset)) return false;
  if (!r.U32(peOffset, &signature) || signature != kPeSignature) return false;
  uint64_t coff = uint64_t(peOffset) + 4;
  uint16_t sectionCount = 0, optionalSize = 0, magic = 0;
  if (!r.U16(coff + 2, &sectionCount) || !r.U16(coff + 16, &optionalSize)) return false;
  uint64_t optional = coff + 20;
  if (!r.U16(optional, &magic)) return false;
  uint64_t countAt, directoriesAt;
  if (magic == kPe32Magic) {
    // PE32+ widens earlier fields, so the directory count moves from 92 to 108 and the directories
    // from 96 to 112.
    countAt = 92, directoriesAt = 96;
  } else if (magic == kPe32PlusMagic) {
    countAt = 108, directoriesAt = 112;
  } else {
    return false;
  }
  uint32_t directoryCount = 0;
  // The count must exceed 2, or the resource directory, at index 2, does not exist.
  if (!r.U32(optional + countAt, &directoryCount) || directoryCount <= kResourceDirectoryIndex) return false;
  // Each directory entry is 8 bytes (RVA, size), so the resource entry sits at 112 for PE32 and at
  // 128 for PE32+, and it must end inside optionalSize.
  uint64_t resourceEntry = directoriesAt + 8 * kResourceDirectoryIndex;
  if (resourceEntry + 8 > optionalSize) return false;
  if (!r.U32(optional + resourceEntry, &image->resourceRva) || image->resourceRva == 0) return false;
  // The section table starts where the declared optional-header size ends, not where the magic's
  // layout would end it.
  uint64_t table = optional + optionalSize;
  for (uint16_t i = 0; i < sectionCount; ++i) {
    // Section headers are 40 bytes each: VirtualSize at +8, VirtualAddress at +12, raw size at +16
    // and raw offset at +20.
    uint64_t at = table + 40ull * i;
    Section s{};
    if (!r.U32(at + 8, &s.virtualSize) || !r.U32(at + 12, &s.virtualAddress) ||
        !r.U32(at + 16, &s.rawSize) || !r.U32(at + 20, &s.rawOffset)) {
      return false;
    }
    image->sections.push_back(s);
  }
  return true;
}

// The file offset of `size` bytes at `rva`, when one section's raw data holds them.
bool RvaToOffset(const Image& image, uint32_t rva, uint32_t size, uint64_t* offset) {
  for (const Section& s : image.sections) {
    uint64_t start = s.virtualAddress;
    // A zero virtual size falls back to the raw size. The first section containing the RVA
    // decides, and the whole range must lie in its raw data: with a section at 0x3000 of raw size
    // 0x200, RVA 0x3100 with size 0x180 fails, since 0x100 + 0x180 > 0x200.
    uint64_t extent = s.virtualSize ? s.virtualSize : s.rawSize;
    if (rva < start || rva - start >= extent) continue;
    uint64_t within = rva - start;
    if (within + size > s.rawSize) return false;
    *offset = uint64_t(s.rawOffset) + within;
    return true;
  }
  return false;
}

// In the directory at `directory` (an offset into the resource section),
// the entry with `id`, or the first entry when `id` is null.
bool FindEntry(const Reader& r, uint64_t base, uint32_t directory, const uint32_t* id,
               uint32_t* target) {
  uint16_t named = 0, ids = 0;
  // A directory has a 16-byte header, with the named-entry count at +12 and the id count at +14;
  // 8-byte entries follow it, named ones first.
  if (!r.U16(base + directory + 12, &named) || !r.U16(base + directory + 14, &ids)) return false;
  uint32_t total = uint32_t(named) + ids;
  for (uint32_t i = 0; i < total; ++i) {
    uint64_t at = base + directory + 16 + 8ull * i;
    uint32_t name = 0, data = 0;
    if (!r.U32(at, &name) || !r.U32(at + 4, &data)) return false;
    // The whole name word is compared with `id`; a null id takes the first entry, whatever it
    // names.
    if (id && name != *id) continue;
    *target = data;
    return true;
  }
  return false;
}

// Matches only the type level against RT_VERSION; the name and language levels take their first
// entry. The root is at offset 0, and each later level must be reached through a subdirectory
// entry.
bool FindVersionBlock(const Reader& r, const Image& image, uint64_t* offset, uint32_t* size) {
  uint64_t base = 0;
  // At least the 16-byte root directory header must map into a section.
  if (!RvaToOffset(image, image.resourceRva, 16, &base)) return false;
  uint32_t entry = 0, level = 0;
  const uint32_t type = kVersionResourceType;
  for (const uint32_t* wanted : {&type, static_cast<const uint32_t*>(nullptr),
                                 static_cast<const uint32_t*>(nullptr)}) {
    if (!(entry & kSubdirectoryFlag) && level > 0) return false;
    if (!FindEntry(r, base, entry & ~kSubdirectoryFlag, wanted, &entry)) return false;
    ++level;
  }
  if (entry & kSubdirectoryFlag) return false;   // a leaf must be a data entry
  uint32_t dataRva = 0;
  // A data entry holds the block's RVA at +0 and its size at +4.
  if (!r.U32(base + entry, &dataRva) || !r.U32(base + entry + 4, size)) return false;
  if (*size == 0 || *size > kMaxVersionBlock) return false;
  return RvaToOffset(image, dataRva, *size, offset);
}

// Callers check that the block holds the four bytes from `at` before calling.
uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// VS_VERSIONINFO: wLength, wValueLength, wType, the key "VS_VERSION_INFO"
// with its zero, padding to 32 bits, then the fixed information.
std::optional<FixedFileVersion> ParseVersionBlock(const std::vector<uint8_t>& block) {
  static const char16_t kKey[] = u"VS_VERSION_INFO";
  const size_t keyBytes = sizeof kKey;   // includes the terminating zero
  // The key is 15 UTF-16 units plus its zero, 32 bytes, so at least 38 bytes are needed.
  if (block.size() < 6 + keyBytes) return std::nullopt;
  uint16_t valueLength = uint16_t(block[2] | block[3] << 8);
  for (size_t i = 0; i < keyBytes / 2; ++i) {
    if (char16_t(block[6 + 2 * i] | block[7 + 2 * i] << 8) != kKey[i]) return std::nullopt;
  }
  // The value starts at 38 rounded up to a multiple of 4, which is 40.
  size_t value = (6 + keyBytes + 3) & ~size_t(3);
  // Both the declared value length and the bytes present must cover the 52-byte structure, so the
  // block needs 92 bytes.
  if (valueLength < kFixedInfoSize || block.size() < value + kFixedInfoSize) return std::nullopt;
  if (Word(block, value) != kFixedInfoSignature) return std::nullopt;
  FixedFileVersion v;
  // The signature is at +0 and the structure version at +4; the file and product version words
  // follow from +8.
  v.fileVersionMS = Word(block, value + 8);
  v.fileVersionLS = Word(block, value + 12);
  v.productVersionMS = Word(block, value + 16);
  v.productVersionLS = Word(block, value + 20);
  return v;
}

}  // namespace

std::optional<FixedFileVersion> ReadFixedVersion(const ReadAtFunction& readAt) {
  Reader r(readAt);
  Image image;
  uint64_t offset = 0;
  uint32_t size = 0;
  std::vector<uint8_t> block;
  // The block is read only once its offset and size have passed every check; any failing stage
  // gives nullopt.
  if (!ReadImage(r, &image) || !FindVersionBlock(r, image, &offset, &size) || !r.Block(offset, size, &block)) {
    return std::nullopt;
  }
  return ParseVersionBlock(block);
}

std::optional<FixedFileVersion> ReadFixedVersion(std::span<const uint8_t> image) {
  return ReadFixedVersion([image](uint64_t offset, size_t size, uint8_t* out) {
    // The offset is compared before the subtraction so the size test cannot wrap; a zero-size read
    // at the very end passes.
    if (offset > image.size() || image.size() - offset < size) return false;
    std::memcpy(out, image.data() + offset, size);
    return true;
  });
}

std::optional<FixedFileVersion> ReadFileFixedVersion(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return ReadFixedVersion([&file](uint64_t offset, size_t size, uint8_t* out) {
    // Clearing resets the eof and fail flags left by an earlier short read, so later seeks work;
    // the gcount test catches a read cut short at the end of the file.
    file.clear();
    file.seekg(std::streamoff(offset));
    file.read(reinterpret_cast<char*>(out), std::streamsize(size));
    return file && size_t(file.gcount()) == size;
  });
}

}  // namespace Vantrel::System
