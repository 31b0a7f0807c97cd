// A private sysroot, so every test starts with no hives, and small helpers
// for reading what the store holds.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Testing {

// Gtest builds a new fixture for each test, so sysroot_ is created before and removed after every
// test body.
class RegistryTest : public ::testing::Test {
 protected:
  TempSysroot sysroot_;

  // CreateKey makes every missing level of a multi-part path. A failure is recorded without
  // stopping the test, with the path in UTF-8, and an empty Key is returned.
  static Reg::Key Create(Reg::HKEY parent, std::wstring_view path) {
    Reg::Key key;
    EXPECT_EQ(Reg::CreateKey(parent, path, Reg::KEY_ALL_ACCESS, key.put()), ERROR_SUCCESS)
        << Text::ToUtf8(path);
    return key;
  }
  // Returns the status instead of asserting, so tests can expect failure codes. Access is
  // read-only.
  static LSTATUS Open(Reg::HKEY parent, std::wstring_view path, Reg::Key* key) {
    return Reg::OpenKey(parent, path, Reg::KEY_READ, key->put());
  }
  // Walks indexes from 0 until EnumKey returns anything but success. An error such as ERROR_BADDB
  // therefore ends the list silently, just as ERROR_NO_MORE_ITEMS does.
  static std::vector<std::wstring> SubkeyNames(Reg::HKEY key) {
    std::vector<std::wstring> names;
    std::wstring name;
    for (uint32_t i = 0; Reg::EnumKey(key, i, &name) == ERROR_SUCCESS; ++i) names.push_back(name);
    return names;
  }
  static std::vector<std::wstring> ValueNames(Reg::HKEY key) {
    std::vector<std::wstring> names;
    std::wstring name;
    // Type and data are passed as null, so only names are fetched.
    for (uint32_t i = 0; Reg::EnumValue(key, i, &name, nullptr, nullptr) == ERROR_SUCCESS; ++i)
      names.push_back(name);
    return names;
  }
};

}  // namespace Vantrel::Testing
