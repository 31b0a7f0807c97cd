// Values: types and data kept byte for byte, the buffer rules of reads, and
// names compared without regard to case.
#include <cstring>
#include <string>

#include "tests/registry/registry_fixture.h"

namespace Vantrel::Testing {
namespace {

// A value type and the exact bytes handed to SetValue.
struct StoredValue {
  const char* label;
  uint32_t type;
  std::vector<uint8_t> data;
};

class RegistryValueTypeTest : public RegistryTest,
                              public ::testing::WithParamInterface<StoredValue> {};

// A value written with SetValue is read back two ways, by name with QueryValueBytes and as index 0
// with EnumValue. Index 0 is the only value in the key.
TEST_P(RegistryValueTypeTest, ComesBackWithItsTypeAndExactBytes) {
  Reg::Key key = Create(Reg::CurrentUser(), L"Types");
  const auto& value = GetParam();
  ASSERT_EQ(Reg::SetValue(key.get(), L"v", value.type, value.data.data(),
                          static_cast<uint32_t>(value.data.size())),
            ERROR_SUCCESS);
  uint32_t type = 0xFFFF;
  std::vector<uint8_t> data;
  ASSERT_EQ(Reg::QueryValueBytes(key.get(), L"v", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, value.type);
  EXPECT_EQ(data, value.data);
  std::wstring name;
  ASSERT_EQ(Reg::EnumValue(key.get(), 0, &name, &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, value.type);
  EXPECT_EQ(data, value.data);
}

// The cases include a REG_SZ without a terminator, an empty binary and an unrecognised type
// number. Each must come back exactly as given, with no terminator added and no type checked.
INSTANTIATE_TEST_SUITE_P(
    Types, RegistryValueTypeTest,
    ::testing::Values(StoredValue{"Dword", Reg::REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
                      StoredValue{"Sz", Reg::REG_SZ, {'Q', 0, 'L', 0, '1', 0, 0, 0}},
                      StoredValue{"SzWithoutTerminator", Reg::REG_SZ, {'Q', 0, 'L', 0}},
                      StoredValue{"ExpandSz", Reg::REG_EXPAND_SZ, {'%', 0, 'A', 0, '%', 0, 0, 0}},
                      StoredValue{"Binary", Reg::REG_BINARY, {0x00, 0xFF, 0x00, 0x10}},
                      StoredValue{"EmptyBinary", Reg::REG_BINARY, {}},
                      StoredValue{"MultiSz", Reg::REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}},
                      StoredValue{"Qword", Reg::REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
                      StoredValue{"None", Reg::REG_NONE, {9}},
                      StoredValue{"UnknownTypeNumber", 0x12345678u, {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.label); });

// 无 is one UTF-16 unit, so the data is 2 bytes for it plus a 2-byte zero terminator, 4 in all. The
// read uses a lower-case name.
TEST_F(RegistryTest, StringsAreKeptAsUtf16LeWithTheirTerminatingZero) {
  Reg::Key key = Create(Reg::CurrentUser(), L"Text");
  ASSERT_EQ(Reg::SetString(key.get(), L"UserType", L"无"), ERROR_SUCCESS);
  uint32_t type = 0;
  std::vector<uint8_t> data;
  ASSERT_EQ(Reg::QueryValueBytes(key.get(), L"usertype", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, Reg::REG_SZ);
  EXPECT_EQ(data, (std::vector<uint8_t>{0xE0, 0x65, 0x00, 0x00}));
}

class RegistryQueryTest : public RegistryTest {
 protected:
  // Each test starts with the 6-byte Blob stored as REG_BINARY under Query.
  void SetUp() override {
    key_ = Create(Reg::CurrentUser(), L"Query");
    ASSERT_EQ(Reg::SetValue(key_.get(), L"Blob", Reg::REG_BINARY, kBlob, sizeof kBlob),
              ERROR_SUCCESS);
  }
  static constexpr uint8_t kBlob[6] = {1, 2, 3, 4, 5, 6};
  Reg::Key key_;
};

TEST_F(RegistryQueryTest, WithoutABufferReportsTheSizeNeeded) {
  uint32_t type = 0, size = 0;
  // With null data, size receives the 6 bytes needed.
  EXPECT_EQ(Reg::QueryValue(key_.get(), L"Blob", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, sizeof kBlob);
  EXPECT_EQ(type, Reg::REG_BINARY);
}

TEST_F(RegistryQueryTest, ABufferTooSmallAnswersMoreDataAndIsLeftAlone) {
  uint8_t buffer[5];
  std::memset(buffer, 0xEE, sizeof buffer);
  uint32_t type = 0, size = sizeof buffer;
  // A 5-byte buffer is one byte short. Size becomes 6, type is still filled in, and every buffer
  // byte keeps its 0xEE fill.
  EXPECT_EQ(Reg::QueryValue(key_.get(), L"Blob", &type, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof kBlob);
  EXPECT_EQ(type, Reg::REG_BINARY);
  for (uint8_t b : buffer) EXPECT_EQ(b, 0xEE);
}

TEST_F(RegistryQueryTest, ALargerBufferReceivesTheDataAndItsSize) {
  uint8_t buffer[16] = {};
  uint32_t size = sizeof buffer;
  // Size goes in as 16 and comes back as the 6 bytes actually written.
  EXPECT_EQ(Reg::QueryValue(key_.get(), L"Blob", nullptr, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, sizeof kBlob);
  EXPECT_EQ(std::memcmp(buffer, kBlob, sizeof kBlob), 0);
}

TEST_F(RegistryQueryTest, DataWithoutASizeIsAnInvalidParameter) {
  // Data without a size pointer is refused with ERROR_INVALID_PARAMETER.
  uint8_t buffer[16];
  EXPECT_EQ(Reg::QueryValue(key_.get(), L"Blob", nullptr, buffer, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryQueryTest, AMissingValueIsFileNotFound) {
  uint32_t size = 0;
  // Both reading and deleting a missing value report ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(Reg::QueryValue(key_.get(), L"Other", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Reg::DeleteValue(key_.get(), L"Other"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ValueNamesIgnoreCaseAndAnOverwriteKeepsNameAndPlace) {
  Reg::Key key = Create(Reg::CurrentUser(), L"Names");
  ASSERT_EQ(Reg::SetDword(key.get(), L"AutoScan", 1), ERROR_SUCCESS);
  ASSERT_EQ(Reg::SetDword(key.get(), L"ScanRound", 7), ERROR_SUCCESS);
  // Writing AUTOSCAN replaces the value, changing its type from DWORD to string. It keeps the
  // original spelling AutoScan and its first place in the list.
  ASSERT_EQ(Reg::SetString(key.get(), L"AUTOSCAN", L"text"), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(key.get()), (std::vector<std::wstring>{L"AutoScan", L"ScanRound"}));
  uint32_t type = 0;
  ASSERT_EQ(Reg::QueryValueBytes(key.get(), L"autoscan", &type, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(type, Reg::REG_SZ);
  // Deleting under yet another case removes the value. With one value left, index 1 is past the
  // end.
  EXPECT_EQ(Reg::DeleteValue(key.get(), L"autoSCAN"), ERROR_SUCCESS);
  EXPECT_EQ(ValueNames(key.get()), std::vector<std::wstring>{L"ScanRound"});
  std::wstring name;
  EXPECT_EQ(Reg::EnumValue(key.get(), 1, &name, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

// Case folding reaches Latin-1, Greek and Cyrillic letters, both in key paths and in value names.
TEST_F(RegistryTest, NonLatinNamesCompareWithoutCase) {
  Reg::Key key = Create(Reg::CurrentUser(), L"ÄRGER\\Ωmega");
  Reg::Key same;
  EXPECT_EQ(Open(Reg::CurrentUser(), L"ärger\\ωMEGA", &same), ERROR_SUCCESS);
  ASSERT_EQ(Reg::SetDword(key.get(), L"ПРИВЕТ", 5), ERROR_SUCCESS);
  uint32_t size = 0;
  EXPECT_EQ(Reg::QueryValue(same.get(), L"привет", nullptr, nullptr, &size), ERROR_SUCCESS);
}

TEST_F(RegistryTest, TheEmptyNameIsTheDefaultValue) {
  Reg::Key key = Create(Reg::CurrentUser(), L"Default");
  ASSERT_EQ(Reg::SetString(key.get(), L"", L"value"), ERROR_SUCCESS);
  // The default value is listed under the empty name.
  EXPECT_EQ(ValueNames(key.get()), std::vector<std::wstring>{L""});
}

// Null data is refused when the size is nonzero and accepted when the size is zero.
TEST_F(RegistryTest, SetValueRefusesMissingData) {
  Reg::Key key = Create(Reg::CurrentUser(), L"Bad");
  EXPECT_EQ(Reg::SetValue(key.get(), L"v", Reg::REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Reg::SetValue(key.get(), L"v", Reg::REG_BINARY, nullptr, 0), ERROR_SUCCESS);
}

}  // namespace
}  // namespace Vantrel::Testing
