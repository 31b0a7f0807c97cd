// The vantrel-reg program itself: a .reg file with every value type goes in,
// comes out, and goes in again with nothing changed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/registry.h"
#include "platform/text.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Testing {
namespace {

// Runs the built vantrel-reg program through the shell against a temporary sysroot and checks that
// a .reg file survives import, export, delete and re-import unchanged. RunTool quotes the program
// path, throws away its standard output and returns the shell status, while ReadFile loads whole
// files as raw bytes for comparison. The steps must run in this order. The fixture is imported,
// both trees are exported and then deleted, so the values checked afterwards can only have come
// from the exported files. ExpectValue then reads each value through the registry API, and a
// second export is compared byte for byte with the first.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

int RunTool(const std::string& arguments) {
  // Standard output goes to /dev/null, so the only thing checked is the status std::system
  // returns, where 0 means the command succeeded.
  std::string command = Quoted(VANTREL_REG_PROGRAM) + " " + arguments + " >/dev/null";
  return std::system(command.c_str());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Expected {
  // The function is called when the value is checked, so the root handle is fetched inside the
  // temporary sysroot the test set up.
  Reg::HKEY (*root)();
  std::wstring path;
  std::wstring name;
  uint32_t type;
  std::vector<uint8_t> data;
};

void ExpectValue(const Expected& expected) {
  Reg::Key key;
  // An ASSERT in a void helper returns only from this helper, so a missing key fails the test
  // while later values are still checked.
  ASSERT_EQ(Reg::OpenKey(expected.root(), expected.path, Reg::KEY_READ, key.put()), ERROR_SUCCESS)
      << Text::ToUtf8(expected.path);
  uint32_t type = 0;
  std::vector<uint8_t> data;
  ASSERT_EQ(Reg::QueryValueBytes(key.get(), expected.name, &type, &data), ERROR_SUCCESS)
      << Text::ToUtf8(expected.name);
  EXPECT_EQ(type, expected.type) << Text::ToUtf8(expected.name);
  // The data is the raw stored bytes, so string values include their UTF-16 zero terminator and
  // lengths must match exactly.
  EXPECT_EQ(data, expected.data) << Text::ToUtf8(expected.name);
}

TEST(RegToolProgramTest, RoundTripsAFileOfEveryValueType) {
  TempSysroot sysroot;
  ASSERT_EQ(RunTool("import " + Quoted(EVERY_TYPE_REG)), 0);
  const std::string user = sysroot / "user.reg", classes = sysroot / "classes.reg";
  ASSERT_EQ(RunTool("export 'HKCU\\Software\\Vantrel' " + Quoted(user)), 0);
  // Values exported from HKLM\Software\Classes are read back below through the classes root.
  ASSERT_EQ(RunTool("export 'HKLM\\Software\\Classes' " + Quoted(classes)), 0);
  ASSERT_EQ(RunTool("delete 'HKCU\\Software\\Vantrel' /f"), 0);
  ASSERT_EQ(RunTool("delete 'HKLM\\Software\\Classes' /f"), 0);

  ASSERT_EQ(RunTool("import " + Quoted(user)), 0);
  ASSERT_EQ(RunTool("import " + Quoted(classes)), 0);
  const std::wstring types = L"Software\\Vantrel\\Types";
  const std::wstring settings = L"Software\\Vantrel\\Korvath\\Settings";
  // Several entries are edge cases kept exactly as stored. Empty is a single UTF-16 zero, and
  // Multi is two items plus a closing zero unit, 18 bytes in all. TextWithoutZero lacks its
  // terminator and ShortDword has two bytes instead of four, so the round trip must keep data
  // whose length does not fit its type. Unknown uses a raw type number with no named constant.
  const std::vector<Expected> expected = {
      {&Reg::CurrentUser, settings, L"CloseToTray", Reg::REG_DWORD, {1, 0, 0, 0}},
      {&Reg::CurrentUser, settings, L"LastTime", Reg::REG_SZ,
       Text::ToUtf16LeZ(L"2014年3月5日 星期三 10:32:50")},
      {&Reg::CurrentUser, settings, L"", Reg::REG_SZ,
       Text::ToUtf16LeZ(L"default value")},
      {&Reg::CurrentUser, settings, L"Quoted \"name\"", Reg::REG_SZ,
       Text::ToUtf16LeZ(L"C:\\Program Files\\Vantrel")},
      {&Reg::CurrentUser, settings, L"Empty", Reg::REG_SZ, {0, 0}},
      {&Reg::CurrentUser, types, L"Expand", Reg::REG_EXPAND_SZ, Text::ToUtf16LeZ(L"%AppPath%")},
      {&Reg::CurrentUser, types, L"Multi", Reg::REG_MULTI_SZ,
       {'Q', 0, 'L', 0, '1', 0, 0, 0, 'Q', 0, 'L', 0, '2', 0, 0, 0, 0, 0}},
      {&Reg::CurrentUser, types, L"EmptyBinary", Reg::REG_BINARY, {}},
      {&Reg::CurrentUser, types, L"Qword", Reg::REG_QWORD, {0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa, 0x99, 0x88}},
      {&Reg::CurrentUser, types, L"BigEndian", Reg::REG_DWORD_BIG_ENDIAN, {0, 0, 0, 0x2a}},
      {&Reg::CurrentUser, types, L"None", Reg::REG_NONE, {}},
      {&Reg::CurrentUser, types, L"Link", Reg::REG_LINK, {0x5c, 0, 0x52, 0}},
      {&Reg::CurrentUser, types, L"Unknown", 0x12345678u, {0xde, 0xad, 0xbe, 0xef}},
      {&Reg::CurrentUser, types, L"TextWithoutZero", Reg::REG_SZ, {'A', 0, 'B', 0}},
      {&Reg::CurrentUser, types, L"ShortDword", Reg::REG_DWORD, {7, 0}},
      {&Reg::ClassesRoot, L".vreg", L"", Reg::REG_SZ, Text::ToUtf16LeZ(L"Vantrel.RegFile")},
      {&Reg::ClassesRoot, L"Vantrel.RegFile\\shell\\open\\command", L"", Reg::REG_EXPAND_SZ,
       Text::ToUtf16LeZ(L"\"%1\"")},
  };
  for (const auto& value : expected) ExpectValue(value);
  std::vector<uint8_t> counting(32);
  // This fills bytes 0x00 through 0x1f, each equal to its own index.
  for (size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<uint8_t>(i);
  ExpectValue({&Reg::CurrentUser, types, L"Binary", Reg::REG_BINARY, counting});

  // Exported again, the files are the same to the byte.
  const std::string userAgain = sysroot / "user2.reg", classesAgain = sysroot / "classes2.reg";
  ASSERT_EQ(RunTool("export 'HKCU\\Software\\Vantrel' " + Quoted(userAgain)), 0);
  ASSERT_EQ(RunTool("export 'HKLM\\Software\\Classes' " + Quoted(classesAgain)), 0);
  // Equal bytes mean the exporter writes the same text for the same stored values, including their
  // order.
  EXPECT_EQ(ReadFile(userAgain), ReadFile(user));
  EXPECT_EQ(ReadFile(classesAgain), ReadFile(classes));
}

}  // namespace
}  // namespace Vantrel::Testing
