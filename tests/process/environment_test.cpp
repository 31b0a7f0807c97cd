// %NAME% expansion and the process environment.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/environment.h"

namespace Vantrel::Platform {
namespace {

// A text and what it must expand to with the fixed lookup table of the test below.
struct ExpandCase {
  const char* name;
  std::wstring text;
  std::wstring expanded;
};

class ExpandVariablesTest : public ::testing::TestWithParam<ExpandCase> {};

// The lookup returns nullopt for an unknown name, and ExpandVariables must then leave the
// reference as written instead of replacing it with nothing.
TEST_P(ExpandVariablesTest, ReplacesKnownReferencesOnly) {
  const std::map<std::wstring, std::wstring> variables = {
      {L"CommonProgramFiles", L"/opt/common"}, {L"A", L"1"}, {L"EMPTY", L""}};
  auto lookup = [&](std::wstring_view name) -> std::optional<std::wstring> {
    auto found = variables.find(std::wstring(name));
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
  EXPECT_EQ(ExpandVariables(GetParam().text, lookup), GetParam().expanded);
}

// In "UnknownThenKnown", %NOPE% is kept, but its closing % is reused to open "%A%", which becomes
// 1: the result is "%NOPE1". A "%%" has an empty name and is kept unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, ExpandVariablesTest,
    ::testing::Values(
        ExpandCase{"NoReference", L"plain\\text", L"plain\\text"},
        ExpandCase{"Known", L"%CommonProgramFiles%\\Vantrel", L"/opt/common\\Vantrel"},
        ExpandCase{"Several", L"%A%%A%-%A%", L"11-1"},
        ExpandCase{"EmptyValue", L"x%EMPTY%y", L"xy"},
        ExpandCase{"UnknownKept", L"%NOPE%\\x", L"%NOPE%\\x"},
        ExpandCase{"UnknownThenKnown", L"%NOPE%A%", L"%NOPE1"},
        ExpandCase{"DoublePercentKept", L"100%%", L"100%%"},
        ExpandCase{"LonePercentKept", L"50% off", L"50% off"}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the real process environment. The last two checks show that SetVariable rejects an empty
// name and a name containing "=".
TEST(EnvironmentTest, SetVariableIsSeenByLookupAndExpansion) {
  ASSERT_TRUE(SetVariable(L"VantrelTestVar", L"岚川"));
  EXPECT_EQ(GetVariable(L"VantrelTestVar"), L"岚川");
  // Windows names ignore case.
  EXPECT_EQ(GetVariable(L"VANTRELTESTVAR"), L"岚川");
  EXPECT_EQ(ExpandVariables(L"[%vantreltestvar%]"), L"[岚川]");
  EXPECT_FALSE(SetVariable(L"", L"x"));
  EXPECT_FALSE(SetVariable(L"A=B", L"x"));
}

}  // namespace
}  // namespace Vantrel::Platform
