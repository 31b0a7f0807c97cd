// The bridge's value type: each VARIANT type keeps its type through its JSON
// form, and malformed values from the page are refused.
#include "bankassist/pagehost/variant.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace Vantrel::UI {
namespace {

using nlohmann::json;

// One row of the round-trip table: the value, the exact JSON the bridge must produce for it, and a
// name that becomes the test's suffix.
struct RoundTripCase {
  const char* name;
  Variant value;
  json wire;
};

class VariantRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Checks both directions. The value must serialize to exactly the given JSON, and parsing that
// JSON back must give a value of the same VARIANT type that compares equal. A change that turned
// the VT_INT row into VT_I4 would therefore fail here even though the number matches.
TEST_P(VariantRoundTrip, KeepsTypeAndValue) {
  const auto& c = GetParam();
  EXPECT_EQ(VariantToJson(c.value), c.wire);
  auto back = VariantFromJson(c.wire);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->type(), c.value.type());
  EXPECT_TRUE(*back == c.value);
}

// Covers the ends of the numeric ranges (INT32_MIN, UINT32_MAX) and text with quotes, a newline
// and non-ASCII characters. It also covers the "missing argument" value, which travels as its
// error code DISP_E_PARAMNOTFOUND.
INSTANTIATE_TEST_SUITE_P(
    Types, VariantRoundTrip,
    ::testing::Values(
        RoundTripCase{"Empty", Variant(), json{{"vt", 0}}},
        RoundTripCase{"Null", Variant::Null(), json{{"vt", 1}}},
        RoundTripCase{"I4", Variant::Int(-7), json{{"vt", 3}, {"v", -7}}},
        RoundTripCase{"I4Min", Variant::Int(INT32_MIN), json{{"vt", 3}, {"v", INT32_MIN}}},
        RoundTripCase{"Int", Variant::Int(5, VT_INT), json{{"vt", 22}, {"v", 5}}},
        RoundTripCase{"UI4Max", Variant::UInt(UINT32_MAX), json{{"vt", 19}, {"v", UINT32_MAX}}},
        RoundTripCase{"R8", Variant::Double(1.5), json{{"vt", 5}, {"v", 1.5}}},
        RoundTripCase{"BoolTrue", Variant::Bool(true), json{{"vt", 11}, {"v", true}}},
        RoundTripCase{"BoolFalse", Variant::Bool(false), json{{"vt", 11}, {"v", false}}},
        RoundTripCase{"Text", Variant::Text(L"岚川 \"x\"\n"), json{{"vt", 8}, {"v", "岚川 \"x\"\n"}}},
        RoundTripCase{"Missing", Variant::Missing(), json{{"vt", 10}, {"v", DISP_E_PARAMNOTFOUND}}}),
    [](const auto& info) { return info.param.name; });

// A true Bool holds -1 (all bits set), not 1, while its JSON form is true or false; the BoolTrue
// row above relies on that mapping.
TEST(Variant, BoolIsMinusOneOrZero) {
  EXPECT_EQ(Variant::Bool(true).boolVal(), -1);
  EXPECT_EQ(Variant::Bool(false).boolVal(), 0);
}

struct MalformedCase {
  const char* name;
  json wire;
};

class VariantMalformed : public ::testing::TestWithParam<MalformedCase> {};

// Parsing must return no value at all, not a best-effort conversion, for every row below.
TEST_P(VariantMalformed, IsRefused) { EXPECT_FALSE(VariantFromJson(GetParam().wire).has_value()); }

// The refused inputs are: input that is not an object; a missing "vt" or one given as text; a type
// number the bridge does not take; a value of the wrong JSON kind; a number outside the type's
// range or with a fraction (2147483648 is one past INT32_MAX); an error code other than
// DISP_E_PARAMNOTFOUND; and a dispatch reference when no binder is passed.
INSTANTIATE_TEST_SUITE_P(
    Values, VariantMalformed,
    ::testing::Values(MalformedCase{"NotAnObject", json::array({3, 1})},
                      MalformedCase{"NoType", json{{"v", 1}}},
                      MalformedCase{"TypeAsText", json{{"vt", "3"}, {"v", 1}}},
                      MalformedCase{"UnknownType", json{{"vt", 12}, {"v", 1}}},
                      MalformedCase{"I4FromText", json{{"vt", 3}, {"v", "1"}}},
                      MalformedCase{"I4TooBig", json{{"vt", 3}, {"v", 2147483648LL}}},
                      MalformedCase{"I4Fraction", json{{"vt", 3}, {"v", 1.5}}},
                      MalformedCase{"UI4Negative", json{{"vt", 19}, {"v", -1}}},
                      MalformedCase{"BoolFromNumber", json{{"vt", 11}, {"v", 1}}},
                      MalformedCase{"TextFromNumber", json{{"vt", 8}, {"v", 8}}},
                      MalformedCase{"OtherError", json{{"vt", 10}, {"v", 5}}},
                      MalformedCase{"DispatchWithoutBinder", json{{"vt", 9}, {"v", 1}}}),
    [](const auto& info) { return info.param.name; });

// A dispatch value carries only an object reference number. The binder given to VariantFromJson
// turns that number into a held ScriptObject, and serializing writes back that object's Ref().
TEST(Variant, DispatchValuesBindToHeldObjects) {
  struct Held : ScriptObject {
    explicit Held(uint64_t r) : ref(r) {}
    uint64_t Ref() const override { return ref; }
    uint64_t ref;
  };
  // This binder makes an object for any reference, including 0. The refusal of reference 0 below
  // therefore comes from VariantFromJson itself, not from the binder.
  ObjectBinder binder = [](uint64_t ref) { return std::make_shared<Held>(ref); };
  auto value = VariantFromJson(json{{"vt", 9}, {"v", 42}}, binder);
  ASSERT_TRUE(value.has_value());
  ASSERT_EQ(value->type(), VT_DISPATCH);
  EXPECT_EQ(value->dispVal()->Ref(), 42u);
  EXPECT_EQ(VariantToJson(*value), (json{{"vt", 9}, {"v", 42}}));
  EXPECT_FALSE(VariantFromJson(json{{"vt", 9}, {"v", 0}}, binder).has_value());
}

}  // namespace
}  // namespace Vantrel::UI
