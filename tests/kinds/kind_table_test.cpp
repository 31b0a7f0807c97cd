/*
 * Checks that FindCheckFix maps each of eleven lowercase type names to a distinct, stable,
 * non-null kind and returns null for other spellings, such as a capitalised name or "hosts".
 */
#include <gtest/gtest.h>

#include <set>

#include "bankassist/engine/checkfix/checkfix_factory.h"

namespace Vantrel::Assistant {
namespace {

TEST(KindTableTest, EveryTypeNameHasItsOwnKind) {
  std::set<ICheckFix*> kinds;
  for (const char* name : {"registry", "clsid", "file", "host", "dns", "trust", "cfca", "url", "iehomepage",
                           "compatibility", "install"}) {
    ICheckFix* kind = FindCheckFix(name);
    ASSERT_NE(kind, nullptr) << name;
    EXPECT_EQ(FindCheckFix(name), kind) << name;
    kinds.insert(kind);
  }
  // Eleven distinct pointers means no two names share a kind object.
  EXPECT_EQ(kinds.size(), 11u);
  EXPECT_EQ(FindCheckFix("Registry"), nullptr);
  EXPECT_EQ(FindCheckFix("hosts"), nullptr);
}

}  // namespace
}  // namespace Vantrel::Assistant
