// .reg files: every value survives export and import byte for byte; a
// malformed file is refused with its line and yields nothing to apply.
#include <string>

#include "platform/regfile.h"
#include "tests/registry/registry_fixture.h"

namespace Vantrel::Testing {
namespace {

// One registry value: its name, raw type number and exact bytes, compared byte for byte after a
// round trip.
struct Sample {
  std::wstring name;
  uint32_t type;
  std::vector<uint8_t> data;
};

// Values of every kind, including data a quoted string cannot carry.
const std::vector<Sample>& Samples() {
  // Built once, on first use. The long binary's bytes are i*7 cut to 8 bits (index 40 gives 280
  // mod 256 = 24), so neighbouring bytes always differ and a lost or shifted byte shows. At 300
  // bytes it is long enough to need line wrapping.
  static const std::vector<Sample> samples = [] {
    std::vector<uint8_t> longBinary(300);
    for (size_t i = 0; i < longBinary.size(); ++i) longBinary[i] = static_cast<uint8_t>(i * 7);
    // Texts that are not clean UTF-16 (no terminator, a lone surrogate, an odd byte count), a text
    // with CR/LF, a two-byte DWORD and an unknown type number must all come back unchanged.
    // Whatever form the exporter writes for them must keep every byte.
    return std::vector<Sample>{
        {L"", Reg::REG_SZ, Text::ToUtf16LeZ(L"default")},
        {L"UserType", Reg::REG_SZ, Text::ToUtf16LeZ(L"QL1")},
        {L"Path \"quoted\" \\ name", Reg::REG_SZ, Text::ToUtf16LeZ(L"C:\\Program Files\\\"x\"")},
        {L"名字", Reg::REG_SZ, Text::ToUtf16LeZ(L"岚川银行 \U0001F600")},
        {L"EmptyText", Reg::REG_SZ, Text::ToUtf16LeZ(L"")},
        {L"NoTerminator", Reg::REG_SZ, {'a', 0, 'b', 0}},
        {L"TwoLines", Reg::REG_SZ, Text::ToUtf16LeZ(L"one\r\ntwo")},
        {L"LoneSurrogate", Reg::REG_SZ, {0x00, 0xD8, 'x', 0, 0, 0}},
        {L"OddSize", Reg::REG_SZ, {'a', 0, 'b'}},
        {L"Expand", Reg::REG_EXPAND_SZ, Text::ToUtf16LeZ(L"%AppPath%\\traywatch")},
        {L"Multi", Reg::REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
        {L"CloseToTray", Reg::REG_DWORD, {1, 0, 0, 0}},
        {L"Negative", Reg::REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
        {L"ShortDword", Reg::REG_DWORD, {7, 0}},
        {L"BigEndian", Reg::REG_DWORD_BIG_ENDIAN, {0, 0, 0, 9}},
        {L"Qword", Reg::REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {L"Binary", Reg::REG_BINARY, {0x00, 0xFF, 0x10}},
        {L"EmptyBinary", Reg::REG_BINARY, {}},
        {L"LongBinary", Reg::REG_BINARY, longBinary},
        {L"None", Reg::REG_NONE, {}},
        {L"Unknown", 0x12345678u, {0xAB}},
    };
  }();
  return samples;
}

class RegFileTest : public RegistryTest {
 protected:
  // Stores every sample under the key and stops the test at the first failed write.
  void StoreSamples(Reg::HKEY key) {
    for (const auto& sample : Samples())
      ASSERT_EQ(Reg::SetValue(key, sample.name, sample.type, sample.data.data(),
                              static_cast<uint32_t>(sample.data.size())),
                ERROR_SUCCESS);
  }
  // Checks each sample's type and bytes, then that the key holds no other values, so an import
  // that adds a stray value also fails.
  void ExpectSamples(Reg::HKEY key) {
    for (const auto& sample : Samples()) {
      uint32_t type = 0;
      std::vector<uint8_t> data;
      ASSERT_EQ(Reg::QueryValueBytes(key, sample.name, &type, &data), ERROR_SUCCESS)
          << Text::ToUtf8(sample.name);
      EXPECT_EQ(type, sample.type) << Text::ToUtf8(sample.name);
      EXPECT_EQ(data, sample.data) << Text::ToUtf8(sample.name);
    }
    EXPECT_EQ(ValueNames(key).size(), Samples().size());
  }
  // Exports the subtree at path below HKEY_CURRENT_USER in Version 5 format into a byte string.
  // The root is written into the file under the name passed here.
  std::string Export(std::wstring_view path) {
    std::string bytes;
    EXPECT_EQ(Reg::ExportRegFile(Reg::CurrentUser(), L"HKEY_CURRENT_USER", path,
                                 Reg::RegFileVersion::Version5, &bytes),
              ERROR_SUCCESS);
    return bytes;
  }
  // Parses first, then applies. A parse failure reports its line and message and stops the test
  // before anything is applied.
  void Import(const std::string& bytes) {
    std::vector<Reg::RegFileEntry> entries;
    Reg::RegFileError error;
    ASSERT_TRUE(Reg::ParseRegFile(bytes, &entries, &error))
        << "line " << error.line << ": " << error.message;
    ASSERT_EQ(Reg::ApplyRegFile(entries, &error), ERROR_SUCCESS) << error.message;
  }
};

// Export, delete the whole tree, then import. The values and the empty subkey must reappear, and a
// second export must match the first byte for byte, so the order of keys and values in the output
// must be fixed.
TEST_F(RegFileTest, EveryValueSurvivesExportAndImport) {
  Reg::Key key = Create(Reg::CurrentUser(), L"Software\\Vantrel\\Types");
  StoreSamples(key.get());
  Create(Reg::CurrentUser(), L"Software\\Vantrel\\Types\\Empty Child");
  std::string exported = Export(L"Software\\Vantrel");
  ASSERT_EQ(Reg::DeleteTree(Reg::CurrentUser(), L"Software\\Vantrel"), ERROR_SUCCESS);

  Import(exported);
  Reg::Key back;
  ASSERT_EQ(Open(Reg::CurrentUser(), L"Software\\Vantrel\\Types", &back), ERROR_SUCCESS);
  ExpectSamples(back.get());
  EXPECT_EQ(SubkeyNames(back.get()), std::vector<std::wstring>{L"Empty Child"});
  EXPECT_EQ(Export(L"Software\\Vantrel"), exported);
}

// Version 5 output is UTF-16LE after the FF FE byte order mark, with CRLF line ends. Quotes and
// backslashes in names and texts are escaped, and no line is longer than 80 characters, so long
// hex lists such as the 300-byte value must be wrapped.
TEST_F(RegFileTest, Version5IsUtf16WithByteOrderMarkAndWrapsLongLines) {
  Reg::Key key = Create(Reg::CurrentUser(), L"Wrap");
  StoreSamples(key.get());
  std::string bytes = Export(L"Wrap");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  std::wstring text = Text::FromUtf16Le(reinterpret_cast<const uint8_t*>(bytes.data()) + 2,
                                        bytes.size() - 2);
  EXPECT_EQ(text.rfind(L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Wrap]\r\n", 0),
            0u);
  EXPECT_NE(text.find(L"\"CloseToTray\"=dword:00000001\r\n"), std::wstring::npos);
  EXPECT_NE(text.find(L"\"Path \\\"quoted\\\" \\\\ name\"=\"C:\\\\Program Files\\\\\\\"x\\\"\"\r\n"),
            std::wstring::npos);
  // Every line, the last included, must end in CRLF. A missing one makes end npos, and the huge
  // length then fails the check.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(L"\r\n", start);
    EXPECT_LE(end - start, 80u) << Text::ToUtf8(text.substr(start, end - start));
    start = end + 2;
  }
}

// REGEDIT4 files carry texts as UTF-8. An expandable string is written as hex(2) bytes of its
// UTF-8 form plus a single zero, and import turns it back into UTF-16 data with its two-byte
// terminator.
TEST_F(RegFileTest, Regedit4WritesAndReadsTextsAsUtf8) {
  Reg::Key key = Create(Reg::CurrentUser(), L"Old");
  ASSERT_EQ(Reg::SetString(key.get(), L"Expand", L"%AppPath%\\岚", Reg::REG_EXPAND_SZ),
            ERROR_SUCCESS);
  ASSERT_EQ(Reg::SetString(key.get(), L"Text", L"无"), ERROR_SUCCESS);
  std::string bytes;
  ASSERT_EQ(Reg::ExportRegFile(Reg::CurrentUser(), L"HKEY_CURRENT_USER", L"Old",
                               Reg::RegFileVersion::Regedit4, &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(bytes.rfind("REGEDIT4\r\n", 0), 0u);
  EXPECT_NE(bytes.find("\"Text\"=\"无\""), std::string::npos);
  // %AppPath%\岚 in UTF-8, then the terminating zero.
  EXPECT_NE(bytes.find("\"Expand\"=hex(2):25,41,70,70,50,61,74,68,25,5c,e5,b2,9a,00"),
            std::string::npos);
  ASSERT_EQ(Reg::DeleteTree(Reg::CurrentUser(), L"Old"), ERROR_SUCCESS);
  Import(bytes);
  std::vector<uint8_t> data;
  uint32_t type = 0;
  // The handle opened before the delete now reports its key as deleted, so the imported key must
  // be opened again.
  ASSERT_EQ(Reg::QueryValueBytes(key.get(), L"Expand", &type, &data), ERROR_KEY_DELETED);
  Reg::Key back;
  ASSERT_EQ(Open(Reg::CurrentUser(), L"Old", &back), ERROR_SUCCESS);
  ASSERT_EQ(Reg::QueryValueBytes(back.get(), L"Expand", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, Reg::REG_EXPAND_SZ);
  EXPECT_EQ(data, Text::ToUtf16LeZ(L"%AppPath%\\岚"));
}

// A hand-written file can have a UTF-8 byte order mark, LF line ends, comments and blank lines,
// and "[-key]" to delete a tree, even one that never existed. It can use the HKCU short root and
// "name"=- to delete a value, even a missing one. Blanks may appear around "=" and inside hex
// lists, a backslash continues a hex list on the next line, "@" names the default value, and the
// type name may be in any case, with dword:A giving 10.
TEST_F(RegFileTest, ImportCreatesDeletesAndAcceptsTheFormsOfHandWrittenFiles) {
  Create(Reg::CurrentUser(), L"Gone\\Below");
  Reg::Key keep = Create(Reg::CurrentUser(), L"Keep");
  ASSERT_EQ(Reg::SetDword(keep.get(), L"Old", 1), ERROR_SUCCESS);
  Import("\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
         "; a comment\n"
         "\n"
         "[-HKEY_CURRENT_USER\\Gone]\n"
         "[-HKEY_CURRENT_USER\\NeverWas]\n"
         "[HKCU\\Keep]\n"
         "\"Old\"=-\n"
         "\"Missing\"=-\n"
         "\"Bytes\" = hex:01,02,\\\n"
         "   03 ,04\n"
         "@=DWORD:A\n");
  Reg::Key gone;
  EXPECT_EQ(Open(Reg::CurrentUser(), L"Gone", &gone), ERROR_FILE_NOT_FOUND);
  // "Old" was deleted and "Missing" never existed, so only the two new values remain; the default
  // value has the empty name.
  EXPECT_EQ(ValueNames(keep.get()), (std::vector<std::wstring>{L"Bytes", L""}));
  std::vector<uint8_t> data;
  ASSERT_EQ(Reg::QueryValueBytes(keep.get(), L"Bytes", nullptr, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, (std::vector<uint8_t>{1, 2, 3, 4}));
  ASSERT_EQ(Reg::QueryValueBytes(keep.get(), L"", nullptr, &data), ERROR_SUCCESS);
  EXPECT_EQ(data, (std::vector<uint8_t>{10, 0, 0, 0}));
}

// A malformed file and the 1-based line its error must name.
struct Malformed {
  const char* label;
  std::string text;
  int line;
};

class RegFileMalformedTest : public ::testing::TestWithParam<Malformed> {};

// Besides failing, the parser must leave entries empty, so a caller can never apply part of a bad
// file.
TEST_P(RegFileMalformedTest, IsRefusedNamingTheLineWithNothingToApply) {
  std::vector<Reg::RegFileEntry> entries;
  Reg::RegFileError error;
  EXPECT_FALSE(Reg::ParseRegFile(GetParam().text, &entries, &error));
  EXPECT_EQ(error.line, GetParam().line) << error.message;
  EXPECT_FALSE(error.message.empty());
  EXPECT_TRUE(entries.empty());
}

const std::string kHeader = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, RegFileMalformedTest,
    ::testing::Values(
        Malformed{"Empty", "", 1},
        Malformed{"NoHeader", "\n[HKEY_CURRENT_USER\\A]\n", 2},
        Malformed{"WrongVersion", "Windows Registry Editor Version 6.00\n", 1},
        Malformed{"ValueBeforeAnyKey", "REGEDIT4\n\"a\"=\"b\"\n", 2},
        Malformed{"UnknownRoot", "REGEDIT4\n[HKEY_USERS\\S-1-5-18]\n", 2},
        Malformed{"KeyLineNotClosed", "REGEDIT4\n[HKEY_CURRENT_USER\\A\n", 2},
        Malformed{"EmptyKeyName", "REGEDIT4\n[HKEY_CURRENT_USER\\A\\\\B]\n", 2},
        Malformed{"DeletingARoot", "REGEDIT4\n[-HKEY_LOCAL_MACHINE]\n", 2},
        Malformed{"ValueOfADeletedKey", "REGEDIT4\n[-HKEY_CURRENT_USER\\A]\n\"a\"=\"b\"\n", 3},
        Malformed{"UnclosedText", kHeader + "\"a\"=\"b\r\n", 4},
        Malformed{"UnknownEscape", kHeader + "\"a\"=\"C:\\dir\"\r\n", 4},
        Malformed{"TextAfterValue", kHeader + "\"a\"=\"b\" junk\r\n", 4},
        Malformed{"MissingEquals", kHeader + "\"a\" \"b\"\r\n", 4},
        Malformed{"UnknownType", kHeader + "\"a\"=str:b\r\n", 4},
        Malformed{"DwordTooLong", kHeader + "\"a\"=dword:123456789\r\n", 4},
        Malformed{"DwordNotHex", kHeader + "\"a\"=dword:12g4\r\n", 4},
        Malformed{"HexTypeNotANumber", kHeader + "\"a\"=hex(z):00\r\n", 4},
        Malformed{"BadByte", kHeader + "\"ok\"=hex:00\r\n\"a\"=hex:00,1ff\r\n", 5},
        Malformed{"TrailingComma", kHeader + "\"a\"=hex:00,\r\n", 4},
        Malformed{"ContinuesPastTheEnd", kHeader + "\"a\"=hex:00,\\", 4},
        Malformed{"ZeroCharacter", kHeader + std::string("\"a\"=\"b\0\"\r\n", 10), 4},
        Malformed{"StrayText", kHeader + "a=b\r\n", 4}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RegFileParseTest, Utf16LeFilesAreRead) {
  std::vector<uint8_t> wide = Text::ToUtf16LeZ(
      L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\岚]\r\n\"v\"=\"无\"\r\n");
  std::string bytes = "\xFF\xFE" + std::string(wide.begin(), wide.end() - 2);
  std::vector<Reg::RegFileEntry> entries;
  ASSERT_TRUE(Reg::ParseRegFile(bytes, &entries, nullptr));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].path, L"岚");
  EXPECT_EQ(entries[1].line, 4);
  EXPECT_EQ(entries[1].data, Text::ToUtf16LeZ(L"无"));
}

}  // namespace
}  // namespace Vantrel::Testing
