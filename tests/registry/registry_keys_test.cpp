// Keys: the same behaviour below each of the three roots.
#include <string>

#include "tests/registry/registry_fixture.h"

namespace Vantrel::Testing {
namespace {

// get is a function pointer, so the root handle is fetched when the test runs, not when the suite
// is instantiated.
struct Root {
  const char* label;
  Reg::HKEY (*get)();
};

class RegistryKeysTest : public RegistryTest, public ::testing::WithParamInterface<Root> {
 protected:
  Reg::HKEY root() const { return GetParam().get(); }
};

// A new three-level path reports created = true. The same path in other case and with a trailing
// backslash opens the existing key and reports false.
TEST_P(RegistryKeysTest, CreateReportsNewKeysAndOpenIgnoresCase) {
  bool created = false;
  Reg::Key first;
  ASSERT_EQ(Reg::CreateKey(root(), L"Vantrel\\Korvath\\Settings", Reg::KEY_ALL_ACCESS, first.put(),
                           &created),
            ERROR_SUCCESS);
  EXPECT_TRUE(created);
  Reg::Key again;
  ASSERT_EQ(Reg::CreateKey(root(), L"VANTREL\\korvath\\SETTINGS\\", Reg::KEY_ALL_ACCESS,
                           again.put(), &created),
            ERROR_SUCCESS);
  EXPECT_FALSE(created);

  Reg::Key opened;
  // The middle level is opened with yet another case.
  EXPECT_EQ(Open(root(), L"vantrel\\KORVATH", &opened), ERROR_SUCCESS);
  // Names keep the case they were created with.
  EXPECT_EQ(SubkeyNames(opened.get()), std::vector<std::wstring>{L"Settings"});
}

// A failed Open leaves the Key empty. Below an existing parent, a missing child still fails, and
// that failure adds no subkey.
TEST_P(RegistryKeysTest, OpeningAMissingKeyFailsAndCreatesNothing) {
  Reg::Key key;
  EXPECT_EQ(Open(root(), L"Missing\\Deeper", &key), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(key);
  Create(root(), L"Present");
  EXPECT_EQ(Open(root(), L"Present\\Missing", &key), ERROR_FILE_NOT_FOUND);
  Reg::Key present;
  ASSERT_EQ(Open(root(), L"Present", &present), ERROR_SUCCESS);
  EXPECT_TRUE(SubkeyNames(present.get()).empty());
}

// Subkeys are listed in creation order, zeta, Alpha, mid, not alphabetically. Index 3, one past
// the last, answers ERROR_NO_MORE_ITEMS.
TEST_P(RegistryKeysTest, EnumeratesSubkeysInCreationOrder) {
  Reg::Key parent = Create(root(), L"Order");
  for (const wchar_t* name : {L"zeta", L"Alpha", L"mid"}) Create(parent.get(), name);
  EXPECT_EQ(SubkeyNames(parent.get()), (std::vector<std::wstring>{L"zeta", L"Alpha", L"mid"}));
  std::wstring name;
  EXPECT_EQ(Reg::EnumKey(parent.get(), 3, &name), ERROR_NO_MORE_ITEMS);
}

// DeleteKey refuses Tree with ERROR_ACCESS_DENIED because it still has subkeys. A leaf holding a
// value can be deleted, and deleting it again gives not found. DeleteTree matches "tree"
// regardless of case and removes Branch together with Other.
TEST_P(RegistryKeysTest, DeleteKeyRefusesAKeyWithSubkeysAndDeleteTreeTakesAll) {
  Reg::Key leaf = Create(root(), L"Tree\\Branch\\Leaf");
  ASSERT_EQ(Reg::SetDword(leaf.get(), L"v", 1), ERROR_SUCCESS);
  EXPECT_EQ(Reg::DeleteKey(root(), L"Tree"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Reg::DeleteKey(root(), L"Tree\\Branch\\Leaf"), ERROR_SUCCESS);
  EXPECT_EQ(Reg::DeleteKey(root(), L"Tree\\Branch\\Leaf"), ERROR_FILE_NOT_FOUND);
  Create(root(), L"Tree\\Branch\\Other");
  EXPECT_EQ(Reg::DeleteTree(root(), L"tree"), ERROR_SUCCESS);
  Reg::Key gone;
  EXPECT_EQ(Open(root(), L"Tree", &gone), ERROR_FILE_NOT_FOUND);
  // A key made again under the same name starts empty.
  Reg::Key fresh = Create(root(), L"Tree\\Branch\\Leaf");
  uint32_t size = 0;
  EXPECT_EQ(Reg::QueryValue(fresh.get(), L"v", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

// An empty path makes DeleteTree clear the key's subkeys and values. The key itself and its handle
// stay usable, which the final SetDword shows.
TEST_P(RegistryKeysTest, DeleteTreeWithoutPathEmptiesTheKeyButKeepsIt) {
  Reg::Key key = Create(root(), L"Box");
  Create(key.get(), L"Inner");
  ASSERT_EQ(Reg::SetDword(key.get(), L"v", 1), ERROR_SUCCESS);
  EXPECT_EQ(Reg::DeleteTree(key.get(), L""), ERROR_SUCCESS);
  EXPECT_TRUE(SubkeyNames(key.get()).empty());
  EXPECT_TRUE(ValueNames(key.get()).empty());
  EXPECT_EQ(Reg::SetDword(key.get(), L"v", 2), ERROR_SUCCESS);
}

// The handle is kept after DeleteKey. Writes, reads, enumeration and creating a child through it
// all answer ERROR_KEY_DELETED.
TEST_P(RegistryKeysTest, AHandleToADeletedKeyAnswersKeyDeleted) {
  Reg::Key key = Create(root(), L"Doomed");
  ASSERT_EQ(Reg::DeleteKey(root(), L"Doomed"), ERROR_SUCCESS);
  uint32_t size = 0;
  std::wstring name;
  Reg::Key child;
  EXPECT_EQ(Reg::SetDword(key.get(), L"v", 1), ERROR_KEY_DELETED);
  EXPECT_EQ(Reg::QueryValue(key.get(), L"v", nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(Reg::EnumKey(key.get(), 0, &name), ERROR_KEY_DELETED);
  EXPECT_EQ(Reg::CreateKey(key.get(), L"Child", Reg::KEY_ALL_ACCESS, child.put()),
            ERROR_KEY_DELETED);
  // The same name made anew is another key; the old handle stays deleted.
  Create(root(), L"Doomed");
  EXPECT_EQ(Reg::SetDword(key.get(), L"v", 1), ERROR_KEY_DELETED);
}

TEST_P(RegistryKeysTest, RootsCannotBeDeleted) {
  // An empty path names the root itself.
  EXPECT_EQ(Reg::DeleteKey(root(), L""), ERROR_ACCESS_DENIED);
}

INSTANTIATE_TEST_SUITE_P(Roots, RegistryKeysTest,
                         ::testing::Values(Root{"CurrentUser", &Reg::CurrentUser},
                                           Root{"LocalMachine", &Reg::LocalMachine},
                                           Root{"ClassesRoot", &Reg::ClassesRoot}),
                         [](const auto& info) { return std::string(info.param.label); });

struct BadPath {
  const char* label;
  std::wstring path;
  // The status that both CreateKey and OpenKey must return for path.
  LSTATUS expected;
};

class RegistryBadPathTest : public RegistryTest, public ::testing::WithParamInterface<BadPath> {};

TEST_P(RegistryBadPathTest, IsRefusedByOpenAndCreate) {
  Reg::Key key;
  EXPECT_EQ(Reg::CreateKey(Reg::CurrentUser(), GetParam().path, Reg::KEY_ALL_ACCESS, key.put()),
            GetParam().expected);
  EXPECT_EQ(Open(Reg::CurrentUser(), GetParam().path, &key), GetParam().expected);
  // Neither failed call may leave a handle in key.
  EXPECT_FALSE(key);
}

// A leading backslash and an empty segment between two backslashes give ERROR_BAD_PATHNAME. A
// single 256-character segment gives ERROR_INVALID_PARAMETER.
INSTANTIATE_TEST_SUITE_P(
    Paths, RegistryBadPathTest,
    ::testing::Values(BadPath{"LeadingBackslash", L"\\Software", ERROR_BAD_PATHNAME},
                      BadPath{"EmptyName", L"Software\\\\Vantrel", ERROR_BAD_PATHNAME},
                      BadPath{"NameOver255", L"Software\\" + std::wstring(256, L'k'),
                              ERROR_INVALID_PARAMETER}),
    [](const auto& info) { return std::string(info.param.label); });

// A key made below ClassesRoot is opened below LocalMachine at SOFTWARE\classes, with case changed
// at every level. Its default value comes back as raw UTF-16LE bytes, which FromUtf16Le decodes.
TEST_F(RegistryTest, ClassesRootIsLocalMachineSoftwareClasses) {
  Reg::Key viaClasses = Create(Reg::ClassesRoot(), L".vreg\\shell");
  ASSERT_EQ(Reg::SetString(viaClasses.get(), L"", L"open"), ERROR_SUCCESS);
  Reg::Key viaMachine;
  ASSERT_EQ(Open(Reg::LocalMachine(), L"SOFTWARE\\classes\\.vreg\\Shell", &viaMachine),
            ERROR_SUCCESS);
  std::vector<uint8_t> data;
  ASSERT_EQ(Reg::QueryValueBytes(viaMachine.get(), L"", nullptr, &data), ERROR_SUCCESS);
  EXPECT_EQ(Text::FromUtf16Le(data.data(), data.size()), L"open");
  EXPECT_EQ(SubkeyNames(Reg::ClassesRoot()), std::vector<std::wstring>{L".vreg"});
  // The user's hive was not involved.
  EXPECT_TRUE(SubkeyNames(Reg::CurrentUser()).empty());
}

// The handle is taken as a raw HKEY so it can be closed by hand. The second close, later use of
// that handle and closing nullptr each answer ERROR_INVALID_HANDLE.
TEST_F(RegistryTest, HandlesAreCheckedNotFollowed) {
  Reg::HKEY raw = nullptr;
  ASSERT_EQ(Reg::CreateKey(Reg::CurrentUser(), L"Once", Reg::KEY_ALL_ACCESS, &raw), ERROR_SUCCESS);
  EXPECT_EQ(Reg::CloseKey(raw), ERROR_SUCCESS);
  EXPECT_EQ(Reg::CloseKey(raw), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Reg::SetDword(raw, L"v", 1), ERROR_INVALID_HANDLE);
  EXPECT_EQ(Reg::CloseKey(nullptr), ERROR_INVALID_HANDLE);
  // Predefined roots survive being closed.
  EXPECT_EQ(Reg::CloseKey(Reg::CurrentUser()), ERROR_SUCCESS);
  EXPECT_EQ(Reg::SetDword(Reg::CurrentUser(), L"v", 1), ERROR_SUCCESS);
}

// Long and short names match in any case. An unknown root such as HKEY_USERS, or an empty name,
// gives nullptr.
TEST_F(RegistryTest, RootByNameKnowsLongAndShortNamesInAnyCase) {
  EXPECT_EQ(Reg::RootByName(L"HKEY_CURRENT_USER"), Reg::CurrentUser());
  EXPECT_EQ(Reg::RootByName(L"hkcu"), Reg::CurrentUser());
  EXPECT_EQ(Reg::RootByName(L"HKLM"), Reg::LocalMachine());
  EXPECT_EQ(Reg::RootByName(L"hkey_classes_root"), Reg::ClassesRoot());
  EXPECT_EQ(Reg::RootByName(L"HKEY_USERS"), nullptr);
  EXPECT_EQ(Reg::RootByName(L""), nullptr);
}

}  // namespace
}  // namespace Vantrel::Testing
