// The resource archive, its lookups, and the resources the build puts into
// the main program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/resources.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Platform {
namespace {

// Checks the resource archive format and the ResourceModule lookups built on it, then the
// resources carried in the main program's file. SampleEntries supplies one shared set of entries:
// a string, a numbered HTML page, text-named types and ids, binary data with an embedded zero byte
// and an empty payload. These entries are packed, unpacked and looked up, or handed straight to a
// module. Damaged archives, made by editing the packed bytes, must be refused as a whole.
// ResourceModule::Open must yield nothing for files without resources, and
// MainProgramResourcesTest compares the main program's strings, icon group and page files.
std::vector<ResourceEntry> SampleEntries() {
  return {{RT_STRING, 102, "岚川银行网银助手"},
          {RT_HTML, 129, "<html/>"},
          {L"CSS", L"MAIN.CSS", "body{}"},
          {L"IMAGES", L"ICO_TRUE.GIF", std::string("GIF89a\0\1", 8)},
          {RT_GROUP_ICON, 128, ""}};
}

TEST(ResourceArchiveTest, UnpacksWhatWasPacked) {
  // UnpackResources gives an empty result on failure, so the result is checked before it is moved
  // into the module.
  auto entries = UnpackResources(PackResources(SampleEntries()));
  ASSERT_TRUE(entries);
  ResourceModule module(std::move(*entries));
  EXPECT_EQ(module.LoadString(102), L"岚川银行网银助手");
  // An id with no string gives a false result rather than an empty text.
  EXPECT_FALSE(module.LoadString(103));
  ASSERT_TRUE(module.Find(L"IMAGES", L"ICO_TRUE.GIF"));
  // The string is built with an explicit length of 8, so the zero and \1 bytes are part of the
  // expected data.
  EXPECT_EQ(*module.Find(L"IMAGES", L"ICO_TRUE.GIF"), std::string("GIF89a\0\1", 8));
  ASSERT_TRUE(module.Find(RT_GROUP_ICON, 128));
  // An entry with empty data is still found, unlike a missing one.
  EXPECT_EQ(*module.Find(RT_GROUP_ICON, 128), "");
}

struct LookupCase {
  const char* name;
  ResourceId type;
  ResourceId id;
  bool found;
};

class ResourceLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ResourceLookupTest, FindsByNumberOrTextWithoutRegardToCase) {
  ResourceModule module(SampleEntries());
  // The cases show that #129 as text matches the number 129 but plain 129 as text does not. Text
  // names match regardless of case, and the text type HTML never matches the numbered RT_HTML.
  EXPECT_EQ(module.Find(GetParam().type, GetParam().id) != nullptr, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, ResourceLookupTest,
    ::testing::Values(LookupCase{"NumberAndNumber", RT_HTML, 129, true},
                      LookupCase{"HashTextIsNumber", RT_HTML, L"#129", true},
                      LookupCase{"TextDigitsAreNotANumber", RT_HTML, L"129", false},
                      LookupCase{"LowerCaseText", L"css", L"main.css", true},
                      LookupCase{"MixedCaseText", L"Images", L"ico_True.gif", true},
                      LookupCase{"WrongType", L"JS", L"MAIN.CSS", false},
                      LookupCase{"TextTypeIsNotNumericType", L"HTML", 129, false},
                      LookupCase{"UnknownNumber", RT_HTML, 130, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DamagedCase {
  const char* name;
  std::string (*damage)(std::string archive);
};

class DamagedArchiveTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedArchiveTest, IsRefusedWhole) {
  // The edits change byte 0 for WrongMagic and byte 4 for WrongVersion, and set byte 8 to 6, one
  // entry more than the five packed. Cutting the bytes short or adding one trailing byte must also
  // fail, so a partial list is never returned.
  EXPECT_FALSE(UnpackResources(GetParam().damage(PackResources(SampleEntries()))));
}

INSTANTIATE_TEST_SUITE_P(
    Archives, DamagedArchiveTest,
    ::testing::Values(
        DamagedCase{"Empty", [](std::string) { return std::string(); }},
        DamagedCase{"WrongMagic", [](std::string a) { return a.replace(0, 1, "X"); }},
        DamagedCase{"WrongVersion", [](std::string a) { return a.replace(4, 1, "\x02"); }},
        DamagedCase{"HeaderOnly", [](std::string a) { return a.substr(0, 12); }},
        DamagedCase{"CutInAnEntry", [](std::string a) { return a.substr(0, 20); }},
        DamagedCase{"CutAtTheEnd", [](std::string a) { return a.substr(0, a.size() - 1); }},
        DamagedCase{"MoreEntriesCounted", [](std::string a) { return a.replace(8, 1, "\x06"); }},
        DamagedCase{"TrailingBytes", [](std::string a) { return a + "x"; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResourceModuleTest, FilesWithoutResourcesOpenAsNothing) {
  Testing::TempSysroot sysroot;
  sysroot.WriteFile("not-elf", "plain text, not a program");
  // The literal is split after \x7f because E is a hex digit and would otherwise become part of
  // the escape.
  sysroot.WriteFile("truncated-elf", "\x7f" "ELF\2\1\1");
  EXPECT_FALSE(ResourceModule::Open(sysroot / "not-elf"));
  EXPECT_FALSE(ResourceModule::Open(sysroot / "truncated-elf"));
  EXPECT_FALSE(ResourceModule::Open(sysroot / "missing"));
  // This test program carries no resource section.
  EXPECT_FALSE(ResourceModule::Self());
}

// The main program's own resources, read from its file as the tray
// companion reads them.
class MainProgramResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = ResourceModule::Open(BANKASSIST_PATH);
    // A failed ASSERT in SetUp stops the test before its body uses module_.
    ASSERT_TRUE(module_) << BANKASSIST_PATH;
  }
  std::unique_ptr<ResourceModule> module_;
};

TEST_F(MainProgramResourcesTest, StringTable) {
  const std::pair<uint16_t, std::wstring> kStrings[] = {
      {101, L"关于..."},
      {102, L"岚川银行网银助手"},
      {103, L"启动岚川银行网银助手"},
      {104, L"应用程序有更新发布\n是否立即应用"},
      {105, L"应用程序有重要更新\n需要立即应用"},
      {106, L"发现更新"},
      {107, L"立即更新"},
      {108, L"稍后更新"},
      {109, L"您的网银助手已是最新版本"}};
  for (const auto& [id, text] : kStrings) EXPECT_EQ(module_->LoadString(id), text) << id;
}

TEST_F(MainProgramResourcesTest, IconGroupIsAnIconFile) {
  const std::string* icon = module_->Find(RT_GROUP_ICON, 128);
  ASSERT_TRUE(icon);
  // At least six bytes are required so that bytes 0 to 4 can be read below.
  ASSERT_GE(icon->size(), 6u);
  EXPECT_EQ(icon->substr(0, 4), std::string("\0\0\1\0", 4));  // ICO header
  EXPECT_GT(static_cast<uint8_t>((*icon)[4]), 1);              // several sizes
}

TEST_F(MainProgramResourcesTest, EveryPageFileIsAResource) {
  namespace fs = std::filesystem;
  const fs::path pageFolder = PAGE_FOLDER;
  // The test is skipped rather than failed when the build has no page folder.
  if (!fs::is_directory(pageFolder)) GTEST_SKIP() << "no page folder";
  for (const auto& item : fs::recursive_directory_iterator(pageFolder)) {
    // Only regular files are compared, and names starting with a dot are skipped.
    if (!item.is_regular_file() || item.path().filename().string()[0] == '.') continue;
    std::ifstream in(item.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string* found;
    if (item.path().parent_path() == pageFolder) {
      // Top-level files are HTML resources named by their file name, except main.html, which is
      // the numbered RT_HTML 129.
      found = item.path().filename() == "main.html"
                  ? module_->Find(RT_HTML, 129)
                  : module_->Find(RT_HTML, item.path().filename().wstring());
    } else {
      // Files in subfolders use the name of their own folder as the type and the file name as the
      // id, and only the nearest folder counts.
      found = module_->Find(item.path().parent_path().filename().wstring(),
                            item.path().filename().wstring());
    }
    ASSERT_TRUE(found) << item.path();
    // The resource bytes must match the file exactly.
    EXPECT_EQ(*found, bytes) << item.path();
  }
}

}  // namespace
}  // namespace Vantrel::Platform
