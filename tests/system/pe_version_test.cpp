/*
 * Tests ReadFixedVersion on images from MakePeImage, and ReadFileFixedVersion on a file in a
 * temporary sysroot. It then damages one field at a time and expects no version. The damage cases
 * edit fixed offsets of the default layout, so a change to that layout needs matching changes
 * here.
 */
#include "bankassist/system/pe_version.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/sysroot.h"
#include "tests/system/pe_image.h"

namespace Vantrel::System {
namespace {

using Testing::MakePeImage;
using Testing::PeImageOptions;

TEST(PeVersionTest, ReadsFixedVersionOfBothImageKinds) {
  for (bool plus : {false, true}) {
    PeImageOptions o;
    o.pe32Plus = plus;
    o.fileVersionMS = 0x00060001;
    o.fileVersionLS = 0x1DB10000;
    auto image = MakePeImage(o);
    auto version = ReadFixedVersion(std::span<const uint8_t>(image));
    ASSERT_TRUE(version) << "pe32+ " << plus;
    EXPECT_EQ(version->fileVersionMS, 0x00060001u);
    EXPECT_EQ(version->fileVersionLS, 0x1DB10000u);
  }
}

TEST(PeVersionTest, ReadsFromAFile) {
  Testing::TempSysroot root;
  auto image = MakePeImage();
  root.WriteFile("control.ocx", std::string(image.begin(), image.end()));
  auto version = ReadFileFixedVersion(root / "control.ocx");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->fileVersionMS, 0x00010002u);
  EXPECT_FALSE(ReadFileFixedVersion(root / "missing.ocx"));
}

struct Damage {
  const char* name;
  void (*apply)(std::vector<uint8_t>&);
};

class PeVersionDamageTest : public testing::TestWithParam<Damage> {};

// Each case damages a fresh default image in one spot, and the reader must give an empty result
// instead of a version.
TEST_P(PeVersionDamageTest, DamagedImageHasNoVersion) {
  auto image = MakePeImage();
  GetParam().apply(image);
  EXPECT_FALSE(ReadFixedVersion(std::span<const uint8_t>(image)));
}

// Offsets used by the cases: bytes 0x3C to 0x3E make e_lfanew point near 16 MiB, far past the
// 0x400-byte image, and kPeHeaderOffset+24 is the optional header magic. Byte +23 of a resource
// directory is the high byte of its first entry's offset, so zeroing it clears the subdirectory
// bit and 0x80 sets it. Byte 5 of the data entry raises its size from 92 to 0x405C, past the
// 180-byte section. kVersionBlockRaw+2 is wValueLength, dropped from 52 to 0. The truncated image
// ends 10 bytes into the fixed info, inside FileVersionMS.
INSTANTIATE_TEST_SUITE_P(
    Damages, PeVersionDamageTest,
    testing::Values(
        Damage{"Empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        Damage{"NoMzSignature", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        Damage{"PeHeaderPastEnd", [](std::vector<uint8_t>& b) { b[0x3C] = 0xFF, b[0x3D] = 0xFF, b[0x3E] = 0xFF; }},
        Damage{"NoPeSignature", [](std::vector<uint8_t>& b) { b[Testing::kPeHeaderOffset] = 'N'; }},
        Damage{"UnknownOptionalMagic", [](std::vector<uint8_t>& b) { b[Testing::kPeHeaderOffset + 24] = 0x07; }},
        Damage{"NoResourceDirectory", [](std::vector<uint8_t>& b) {
                 // The image is rebuilt instead of edited: it keeps its .rsrc section and version
                 // bytes, so only the directory lookup can fail.
                 b = MakePeImage(PeImageOptions{.withVersionResource = false});
               }},
        Damage{"NoVersionType", [](std::vector<uint8_t>& b) { b[Testing::kResourceRaw + 16] = 3; }},
        Damage{"LeafWhereDirectoryExpected", [](std::vector<uint8_t>& b) { b[Testing::kResourceRaw + 23] = 0; }},
        Damage{"DirectoryWhereLeafExpected", [](std::vector<uint8_t>& b) { b[Testing::kResourceRaw + 0x30 + 23] = 0x80; }},
        Damage{"DataPastSection", [](std::vector<uint8_t>& b) { b[Testing::kResourceRaw + 0x48 + 5] = 0x40; }},
        Damage{"WrongKey", [](std::vector<uint8_t>& b) { b[Testing::kVersionBlockRaw + 6] = 'X'; }},
        Damage{"NoFixedInfo", [](std::vector<uint8_t>& b) { b[Testing::kVersionBlockRaw + 2] = 0; }},
        Damage{"BadFixedSignature", [](std::vector<uint8_t>& b) { b[Testing::kFixedInfoRaw] = 0; }},
        Damage{"Truncated", [](std::vector<uint8_t>& b) { b.resize(Testing::kFixedInfoRaw + 10); }}),
    [](const testing::TestParamInfo<Damage>& info) { return info.param.name; });

}  // namespace
}  // namespace Vantrel::System
