// vantrel-reg's commands, run in process: what they print, what they store,
// what they refuse, and that they ask before replacing or removing.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "tests/support/sysroot.h"
#include "tools/vantrel-reg/reg_tool.h"

namespace Vantrel::Testing {
namespace {

// Runs the vantrel-reg commands in process through RegTool::Run and checks the results both in the
// printed text and directly in the registry. String streams stand in for standard output, standard
// error and standard input. Each test gets a fresh TempSysroot from the fixture. Run feeds the
// answers string as input so confirmation prompts read it, while Value and KeyExists open HKCU
// keys through the registry API. The tests cover query formatting, subkey listing, a parameterised
// set of refused commands, confirmation before replacing, deleting and overwriting, all-or-nothing
// import and a damaged hive.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class RegToolTest : public ::testing::Test {
 protected:
  TempSysroot sysroot_;

  // An empty answers string leaves the input at end of file at once, and the prompt tests treat
  // that as declining.
  static Outcome Run(std::vector<std::string> args, const std::string& answers = "") {
    std::ostringstream out, err;
    std::istringstream in(answers);
    int status = RegTool::Run(args, out, err, in);
    return {status, out.str(), err.str()};
  }
  static std::optional<std::vector<uint8_t>> Value(const std::wstring& path,
                                                   const std::wstring& name) {
    Reg::Key key;
    if (Reg::OpenKey(Reg::CurrentUser(), path, Reg::KEY_READ, key.put()) != ERROR_SUCCESS)
      return std::nullopt;
    std::vector<uint8_t> data;
    // No type is asked for, so only the bytes are compared, and nullopt means the key or the value
    // is absent.
    if (Reg::QueryValueBytes(key.get(), name, nullptr, &data) != ERROR_SUCCESS) return std::nullopt;
    return data;
  }
  static bool KeyExists(const std::wstring& path) {
    Reg::Key key;
    return Reg::OpenKey(Reg::CurrentUser(), path, Reg::KEY_READ, key.put()) == ERROR_SUCCESS;
  }
};

TEST_F(RegToolTest, AddThenQueryShowsEachTypeAsTheRegToolDoes) {
  const std::string key = "HKCU\\Software\\Vantrel\\Korvath\\Settings";
  // Hex input with a 0x prefix is accepted, and query prints the DWORD back in hex, here 0x1e,
  // which is 30.
  ASSERT_EQ(Run({"add", key, "/v", "ScanRound", "/t", "REG_DWORD", "/d", "0x1e"}).status, 0);
  // Without /t the value is stored as REG_SZ, as the query output below shows.
  ASSERT_EQ(Run({"add", key, "/v", "UserType", "/d", "QL2"}).status, 0);
  // Type names match without regard to case, and binary data is printed back in upper-case hex, so
  // 00ff shows as 00FF.
  ASSERT_EQ(Run({"add", key, "/v", "Blob", "/t", "reg_binary", "/d", "00ff"}).status, 0);
  // /s sets the item separator to ';', so a;b becomes two items.
  ASSERT_EQ(Run({"add", key, "/v", "List", "/t", "REG_MULTI_SZ", "/s", ";", "/d", "a;b"}).status, 0);
  ASSERT_EQ(Run({"add", key, "/ve", "/d", "默认"}).status, 0);
  Outcome shown = Run({"query", key});
  EXPECT_EQ(shown.status, 0);
  // The output starts with a blank line and names the root in full even though HKCU was given.
  // Each value is indented by four spaces with four-space separators, values appear in the order
  // they were added, multi-string items are joined by a literal \0, and the output ends with a
  // blank line.
  EXPECT_EQ(shown.out,
            "\nHKEY_CURRENT_USER\\Software\\Vantrel\\Korvath\\Settings\n"
            "    ScanRound    REG_DWORD    0x1e\n"
            "    UserType    REG_SZ    QL2\n"
            "    Blob    REG_BINARY    00FF\n"
            "    List    REG_MULTI_SZ    a\\0b\n"
            "    (Default)    REG_SZ    默认\n\n");
  // Each item is stored as UTF-16 ending in a zero unit, plus one more zero unit that closes the
  // list, which gives 10 bytes for a;b.
  EXPECT_EQ(Value(L"Software\\Vantrel\\Korvath\\Settings", L"List"),
            (std::vector<uint8_t>{'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}));
  // The full root name is accepted and the value name matches without regard to case, while the
  // printed line keeps the stored case.
  Outcome one = Run({"query", "HKEY_CURRENT_USER\\Software\\Vantrel\\Korvath\\Settings", "/v",
                     "scanround"});
  EXPECT_NE(one.out.find("    ScanRound    REG_DWORD    0x1e\n"), std::string::npos);
}

TEST_F(RegToolTest, QueryListsSubkeysAndWithSWalksThem) {
  ASSERT_EQ(Run({"add", "HKCU\\A\\B\\C", "/v", "x", "/t", "REG_DWORD", "/d", "5"}).status, 0);
  // Without /s only the direct subkey B is listed, as a header followed by a blank line, and
  // neither A nor B holds any values.
  EXPECT_EQ(Run({"query", "HKCU\\A"}).out, "\nHKEY_CURRENT_USER\\A\n\nHKEY_CURRENT_USER\\A\\B\n\n");
  // With /s every level down to C is shown, with C's value under its header.
  EXPECT_EQ(Run({"query", "HKCU\\A", "/s"}).out,
            "\nHKEY_CURRENT_USER\\A\n\nHKEY_CURRENT_USER\\A\\B\n\nHKEY_CURRENT_USER\\A\\B\\C\n"
            "    x    REG_DWORD    0x5\n\n");
}

struct Refused {
  const char* label;
  std::vector<std::string> args;
  // This is a piece of text that must appear somewhere in standard error.
  std::string message;
};

class RegToolRefusalTest : public RegToolTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RegToolRefusalTest, FailsWithAMessageAndStoresNothing) {
  Outcome outcome = Run(GetParam().args);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find(GetParam().message), std::string::npos) << outcome.err;
  // Even a refused read must not create the user hive file, which shows that nothing was stored.
  EXPECT_FALSE(std::filesystem::exists(Paths::UserHivePath()));
}

// 4294967296 is 2^32, one past the largest DWORD. In a\0\0b the two separators in a row make an
// empty item, and HKU is not an accepted root. Each label becomes the name of its test instance.
INSTANTIATE_TEST_SUITE_P(
    Commands, RegToolRefusalTest,
    ::testing::Values(
        Refused{"NoCommand", {}, "Usage"},
        Refused{"UnknownCommand", {"copy", "HKCU\\A"}, "Invalid syntax"},
        Refused{"MissingKey", {"query"}, "Invalid syntax"},
        Refused{"OptionWithoutValue", {"add", "HKCU\\A", "/v"}, "Invalid syntax"},
        Refused{"NameAndDefault", {"add", "HKCU\\A", "/v", "x", "/ve"}, "Invalid syntax"},
        Refused{"UnknownRoot", {"add", "HKU\\A"}, "Invalid key name"},
        Refused{"UnknownType", {"add", "HKCU\\A", "/v", "x", "/t", "REG_TEXT"}, "Invalid type"},
        Refused{"DwordTooLarge", {"add", "HKCU\\A", "/v", "x", "/t", "REG_DWORD", "/d", "4294967296"},
                "Invalid data"},
        Refused{"DwordNegative", {"add", "HKCU\\A", "/v", "x", "/t", "REG_DWORD", "/d", "-1"},
                "Invalid data"},
        Refused{"BinaryOddDigits", {"add", "HKCU\\A", "/v", "x", "/t", "REG_BINARY", "/d", "abc"},
                "Invalid data"},
        Refused{"BinaryNotHex", {"add", "HKCU\\A", "/v", "x", "/t", "REG_BINARY", "/d", "zz"},
                "Invalid data"},
        Refused{"MultiWithEmptyItem",
                {"add", "HKCU\\A", "/v", "x", "/t", "REG_MULTI_SZ", "/d", "a\\0\\0b"},
                "Invalid data"},
        Refused{"QueryMissingKey", {"query", "HKCU\\Missing"}, "unable to find"},
        Refused{"DeleteMissingKey", {"delete", "HKCU\\Missing", "/f"}, "unable to find"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegToolTest, ReplacingAValueAsksUnlessForced) {
  ASSERT_EQ(Run({"add", "HKCU\\A", "/v", "v", "/d", "one"}).status, 0);
  // Answering n declines the replacement, so the status is 1 and the old text stays.
  EXPECT_EQ(Run({"add", "HKCU\\A", "/v", "v", "/d", "two"}, "n\n").status, 1);
  EXPECT_EQ(Value(L"A", L"v"), Text::ToUtf16LeZ(L"one"));
  // Giving no answer at all also counts as declining.
  EXPECT_EQ(Run({"add", "HKCU\\A", "/v", "v", "/d", "two"}, "").status, 1);
  // The full word yes is accepted as well as y.
  EXPECT_EQ(Run({"add", "HKCU\\A", "/v", "v", "/d", "two"}, "yes\n").status, 0);
  EXPECT_EQ(Value(L"A", L"v"), Text::ToUtf16LeZ(L"two"));
  // /f replaces the value without reading any input.
  EXPECT_EQ(Run({"add", "HKCU\\A", "/v", "v", "/d", "three", "/f"}).status, 0);
  EXPECT_EQ(Value(L"A", L"v"), Text::ToUtf16LeZ(L"three"));
}

TEST_F(RegToolTest, DeleteRemovesAValueTheDefaultAllValuesOrTheKey) {
  for (const char* name : {"a", "b"})
    ASSERT_EQ(Run({"add", "HKCU\\K\\Sub", "/v", name, "/d", "x"}).status, 0);
  ASSERT_EQ(Run({"add", "HKCU\\K\\Sub", "/ve", "/d", "x"}).status, 0);
  // Without /f, deleting a value asks first, and declining keeps it.
  EXPECT_EQ(Run({"delete", "HKCU\\K\\Sub", "/v", "a"}, "n\n").status, 1);
  EXPECT_TRUE(Value(L"K\\Sub", L"a"));
  EXPECT_EQ(Run({"delete", "HKCU\\K\\Sub", "/v", "a", "/f"}).status, 0);
  EXPECT_FALSE(Value(L"K\\Sub", L"a"));
  // Deleting a value that is already gone fails with status 1.
  EXPECT_EQ(Run({"delete", "HKCU\\K\\Sub", "/v", "a", "/f"}).status, 1);
  // /ve removes only the default value, so b remains.
  EXPECT_EQ(Run({"delete", "HKCU\\K\\Sub", "/ve", "/f"}).status, 0);
  EXPECT_FALSE(Value(L"K\\Sub", L""));
  EXPECT_TRUE(Value(L"K\\Sub", L"b"));
  // /va removes every value but keeps the key itself.
  EXPECT_EQ(Run({"delete", "HKCU\\K\\Sub", "/va"}, "y\n").status, 0);
  EXPECT_FALSE(Value(L"K\\Sub", L"b"));
  EXPECT_TRUE(KeyExists(L"K\\Sub"));
  // Without /v, /ve or /va the key is removed together with its subkey Sub.
  EXPECT_EQ(Run({"delete", "HKCU\\K"}, "y\n").status, 0);
  EXPECT_FALSE(KeyExists(L"K"));
  // A bare root is refused even with /f.
  EXPECT_EQ(Run({"delete", "HKCU", "/f"}).status, 1);
}

TEST_F(RegToolTest, AMalformedImportNamesTheLineAndImportsNothing) {
  sysroot_.WriteFile("bad.reg",
                     "Windows Registry Editor Version 5.00\r\n"
                     "\r\n"
                     "[HKEY_CURRENT_USER\\Software\\Vantrel]\r\n"
                     "\"Good\"=dword:00000001\r\n"
                     "\r\n"
                     "\"Bad\"=dword:xyz\r\n");
  Outcome outcome = Run({"import", sysroot_ / "bad.reg"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("bad.reg, line 6: "), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("nothing was imported"), std::string::npos) << outcome.err;
  EXPECT_FALSE(KeyExists(L"Software\\Vantrel"));
  // A file that does not exist also makes the import fail.
  EXPECT_EQ(Run({"import", sysroot_ / "missing.reg"}).status, 1);
}

TEST_F(RegToolTest, ExportAsksBeforeReplacingAFile) {
  ASSERT_EQ(Run({"add", "HKCU\\E", "/v", "v", "/d", "x"}).status, 0);
  sysroot_.WriteFile("out.reg", "keep");
  // An existing target file triggers a prompt, and declining leaves its contents as they were.
  EXPECT_EQ(Run({"export", "HKCU\\E", sysroot_ / "out.reg"}, "no\n").status, 1);
  EXPECT_EQ(sysroot_.ReadFile("out.reg"), "keep");
  EXPECT_EQ(Run({"export", "HKCU\\E", sysroot_ / "out.reg", "/y"}).status, 0);
  // /y overwrites without asking, and the new file starts with the UTF-16 little-endian byte order
  // mark FF FE.
  EXPECT_EQ(sysroot_.ReadFile("out.reg").substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Run({"export", "HKCU\\Missing", sysroot_ / "none.reg"}).status, 1);
  // Exporting a missing key fails before any file is created.
  EXPECT_FALSE(std::filesystem::exists(sysroot_ / "none.reg"));
}

TEST_F(RegToolTest, AnUnreadableHiveIsReportedAndLeftAlone) {
  // The hive path is filled with 4096 bytes of 'x', which the registry layer cannot read as a
  // hive.
  sysroot_.WriteFile("home/user/.local/share/vantrel/registry/HKCU.db", std::string(4096, 'x'));
  ::testing::internal::CaptureStderr();
  Outcome query = Run({"query", "HKCU\\Software"});
  Outcome add = Run({"add", "HKCU\\Software", "/v", "v", "/d", "x"});
  // The hive's path is reported on the process's own standard error, separate from the tool's err
  // stream, so it is captured there.
  std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(query.status, 1);
  EXPECT_NE(query.err.find("registry database is corrupt"), std::string::npos);
  EXPECT_EQ(add.status, 1);
  EXPECT_NE(message.find("HKCU.db"), std::string::npos);
  // Neither the query nor the failed add may rewrite or replace the damaged file.
  EXPECT_EQ(sysroot_.ReadFile("home/user/.local/share/vantrel/registry/HKCU.db"),
            std::string(4096, 'x'));
}

}  // namespace
}  // namespace Vantrel::Testing
