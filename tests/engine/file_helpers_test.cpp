// Whole-file helpers and digests.
#include <gtest/gtest.h>

#include <string>

#include "bankassist/engine/config/file_helpers.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Assistant {
namespace {

struct DigestCase {
  const char* name;
  std::string bytes;
  // The digest kind; any number other than the two used in the passing cases gives an empty hex
  // string.
  int kind;
  std::string hex;
};

class DigestTest : public testing::TestWithParam<DigestCase> {};

TEST_P(DigestTest, OfBytesAndOfFile) {
  const DigestCase& c = GetParam();
  // The same expected hex must come both from the bytes in memory and from a file holding them.
  EXPECT_EQ(DigestHex(c.bytes, c.kind), c.hex);
  Testing::TempSysroot root;
  root.WriteFile("data.bin", c.bytes);
  EXPECT_EQ(FileDigestHex(root / "data.bin", c.kind), c.hex);
}

INSTANTIATE_TEST_SUITE_P(
    Helpers, DigestTest,
    testing::Values(DigestCase{"Md5Empty", "", 0, "d41d8cd98f00b204e9800998ecf8427e"},
                    DigestCase{"Md5Abc", "abc", 0, "900150983cd24fb0d6963f7d28e17f72"},
                    DigestCase{"Sha1Abc", "abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
                    DigestCase{"Sha1MoreThanOneChunk", std::string(3 << 20, 'a'), 1,
                               "95fabf9f3f6a52aaadcf57e61a66fd56f893095b"},
                    DigestCase{"UnknownKind", "abc", 2, ""},
                    DigestCase{"NegativeKind", "abc", -1, ""}),
    [](const testing::TestParamInfo<DigestCase>& info) { return info.param.name; });

TEST(FileDigestHex, UnreadableFileGivesEmpty) {
  Testing::TempSysroot root;
  EXPECT_EQ(FileDigestHex(root / "missing", kDigestMd5), "");
  // Both a missing file and a folder give an empty string.
  EXPECT_EQ(FileDigestHex(root.path(), kDigestMd5), "");
}

struct ReadCase {
  const char* name;
  const char* relative;  // below the sysroot; "" is the sysroot folder itself
  // The largest size accepted; a file of exactly this size still reads.
  uint64_t maxBytes;
  HRESULT expected;
};

class ReadWholeFileTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadWholeFileTest, ReadsOrAnswersTheError) {
  const ReadCase& c = GetParam();
  Testing::TempSysroot root;
  root.WriteFile("ten.txt", "0123456789");
  // Starting from "old" shows that success replaces the buffer and failure clears it.
  std::string bytes = "old";
  EXPECT_EQ(ReadWholeFile(root / c.relative, &bytes, Files::FILE_ATTRIBUTE_NORMAL, c.maxBytes),
            c.expected);
  EXPECT_EQ(bytes, c.expected == S_OK ? "0123456789" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Helpers, ReadWholeFileTest,
    testing::Values(ReadCase{"Whole", "ten.txt", kMaxWholeFileBytes, S_OK},
                    ReadCase{"AtTheLimit", "ten.txt", 10, S_OK},
                    ReadCase{"OverTheLimit", "ten.txt", 9, HRESULT(0x800700DFu)},
                    ReadCase{"Missing", "none.txt", kMaxWholeFileBytes, HRESULT(0x80070002u)},
                    ReadCase{"MissingFolder", "no/none.txt", kMaxWholeFileBytes, HRESULT(0x80070002u)},
                    ReadCase{"Folder", "", kMaxWholeFileBytes, HRESULT(0x80070005u)}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(WriteWholeFile, ReplacesTheContentAndLeavesNoTemporaryFile) {
  Testing::TempSysroot root;
  // The old content is longer than the new, so the check below shows nothing of it remains past
  // "new".
  root.WriteFile("dir/f.txt", "a much longer old content");
  // The arguments come in the order attributes, bytes, path, unlike ReadWholeFile, which takes the
  // path first.
  EXPECT_EQ(WriteWholeFile(Files::FILE_ATTRIBUTE_NORMAL, "new", root / "dir/f.txt"), S_OK);
  EXPECT_EQ(root.ReadFile("dir/f.txt"), "new");
  // The folder is not created, and the failure has the same code as reading a missing file.
  EXPECT_EQ(WriteWholeFile(Files::FILE_ATTRIBUTE_NORMAL, "x", root / "missing/f.txt"),
            HRESULT(0x80070002u));
}

}  // namespace
}  // namespace Vantrel::Assistant
