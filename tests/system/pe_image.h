// Builds small Windows PE images with a version resource, for the tests of
// the version reader and of the file checks.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace Vantrel::Testing {

// Each field feeds MakePeImage: the two version words fill both the file and product version slots
// of the fixed info, and withVersionResource false leaves the resource directory entry zero.
struct PeImageOptions {
  bool pe32Plus = false;
  uint32_t fileVersionMS = 0x00010002;   // 1.2
  uint32_t fileVersionLS = 0x00030004;   // .3.4
  bool withVersionResource = true;
};

// Offsets into the image that tests corrupt on purpose.
inline constexpr size_t kPeHeaderOffset = 0x40;
inline constexpr size_t kResourceRaw = 0x200;
inline constexpr uint32_t kResourceRva = 0x1000;
// The version block starts 0x58 bytes into the section, after three 0x18-byte directory levels and
// the 0x10-byte data entry. Its fixed info starts 40 bytes in, after the 6-byte header and the
// 32-byte key, so at raw offset 0x280.
inline constexpr size_t kVersionBlockRaw = kResourceRaw + 0x58;
inline constexpr size_t kFixedInfoRaw = kVersionBlockRaw + 40;

// Returns a 0x400-byte little-endian image with one section whose raw data at 0x200 is mapped at
// RVA 0x1000. A data entry's RVA therefore turns into a file offset by subtracting 0x1000 and
// adding 0x200.
inline std::vector<uint8_t> MakePeImage(const PeImageOptions& o = {}) {
  std::vector<uint8_t> b(kResourceRaw + 0x200, 0);
  auto u16 = [&](size_t at, uint32_t v) { b[at] = uint8_t(v); b[at + 1] = uint8_t(v >> 8); };
  auto u32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i)); };
  b[0] = 'M', b[1] = 'Z';
  u32(0x3C, kPeHeaderOffset);
  b[kPeHeaderOffset] = 'P', b[kPeHeaderOffset + 1] = 'E';
  size_t coff = kPeHeaderOffset + 4;
  const uint32_t optionalSize = o.pe32Plus ? 240 : 224;
  u16(coff, o.pe32Plus ? 0x8664 : 0x14C);
  u16(coff + 2, 1);
  u16(coff + 16, optionalSize);
  size_t optional = coff + 20;
  u16(optional, o.pe32Plus ? 0x20B : 0x10B);
  // NumberOfRvaAndSizes sits 92 bytes into a PE32 optional header and 108 into PE32+, and the
  // directory table follows 4 bytes later. The resource directory is the third 8-byte entry of
  // that table, hence +16.
  u32(optional + (o.pe32Plus ? 108 : 92), 16);
  size_t directories = optional + (o.pe32Plus ? 112 : 96);
  const uint32_t resourceSize = 0x58 + 92;
  if (o.withVersionResource) {
    u32(directories + 16, kResourceRva);
    u32(directories + 20, resourceSize);
  }
  size_t section = optional + optionalSize;
  std::copy_n(".rsrc", 5, b.begin() + section);
  u32(section + 8, resourceSize);
  u32(section + 12, kResourceRva);
  u32(section + 16, 0x200);
  u32(section + 20, kResourceRaw);
  // Three directory levels (type 16, name 1, language 0x409), one data entry.
  const uint32_t kSubdirectory = 0x80000000u;
  size_t r = kResourceRaw;
  u16(r + 14, 1), u32(r + 16, 16), u32(r + 20, kSubdirectory | 0x18);
  u16(r + 0x18 + 14, 1), u32(r + 0x18 + 16, 1), u32(r + 0x18 + 20, kSubdirectory | 0x30);
  u16(r + 0x30 + 14, 1), u32(r + 0x30 + 16, 0x409), u32(r + 0x30 + 20, 0x48);
  u32(r + 0x48, kResourceRva + 0x58), u32(r + 0x48 + 4, 92);
  size_t v = kVersionBlockRaw;
  u16(v, 92), u16(v + 2, 52), u16(v + 4, 0);
  const char16_t key[] = u"VS_VERSION_INFO";
  for (size_t i = 0; i < 16; ++i) u16(v + 6 + 2 * i, key[i]);
  size_t f = kFixedInfoRaw;
  u32(f, 0xFEEF04BD), u32(f + 4, 0x00010000);
  u32(f + 8, o.fileVersionMS), u32(f + 12, o.fileVersionLS);
  u32(f + 16, o.fileVersionMS), u32(f + 20, o.fileVersionLS);
  return b;
}

}  // namespace Vantrel::Testing
