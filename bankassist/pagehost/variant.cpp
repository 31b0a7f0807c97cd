/*
 * Builds automation values, compares them, and turns them into and out of the JSON objects
 * exchanged with the page. Each factory sets type_ and the one field its type uses; int_ holds the
 * I4, INT, UI4, BOOL and ERROR values alike. VariantToJson and VariantFromJson write and read the
 * same {"vt","v"} shape. An object goes out as the page's number for it and comes back through the
 * caller's binder.
 */
#include "bankassist/pagehost/variant.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/text.h"

namespace Vantrel::UI {

Variant Variant::Null() {
  Variant v;
  v.type_ = VT_NULL;
  return v;
}

Variant Variant::Int(int32_t value) { return Int(value, VT_I4); }

Variant Variant::Int(int32_t value, VarType type) {
  Variant v;
  // Any type other than VT_INT gives VT_I4, so passing VT_UI4 here still yields VT_I4.
  v.type_ = type == VT_INT ? VT_INT : VT_I4;
  v.int_ = value;
  return v;
}

Variant Variant::UInt(uint32_t value) {
  Variant v;
  v.type_ = VT_UI4;
  // The bits are kept: 4294967295 is stored as -1, and uintVal casts it back.
  v.int_ = static_cast<int32_t>(value);
  return v;
}

Variant Variant::Double(double value) {
  Variant v;
  v.type_ = VT_R8;
  v.double_ = value;
  return v;
}

Variant Variant::Bool(bool value) {
  Variant v;
  v.type_ = VT_BOOL;
  v.int_ = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

Variant Variant::Text(std::wstring value) {
  Variant v;
  v.type_ = VT_BSTR;
  v.text_ = std::move(value);
  return v;
}

Variant Variant::Dispatch(std::shared_ptr<ScriptObject> object) {
  // A null object gives VT_NULL, so every VT_DISPATCH value these factories build holds an object
  // that VariantToJson can call Ref on.
  if (!object) return Null();
  Variant v;
  v.type_ = VT_DISPATCH;
  v.object_ = std::move(object);
  return v;
}

Variant Variant::Missing() {
  Variant v;
  v.type_ = VT_ERROR;
  v.int_ = DISP_E_PARAMNOTFOUND;
  return v;
}

bool Variant::IsMissing() const { return type_ == VT_ERROR && int_ == DISP_E_PARAMNOTFOUND; }

bool Variant::operator==(const Variant& other) const {
  if (type_ != other.type_) return false;
  switch (type_) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_R8: return double_ == other.double_;
    case VT_BSTR: return text_ == other.text_;
    // Objects are equal only when they are the same object, not when they are alike.
    case VT_DISPATCH: return object_ == other.object_;
    // I4, INT, UI4, BOOL and ERROR all compare the shared int_ field.
    default: return int_ == other.int_;
  }
}

nlohmann::json VariantToJson(const Variant& value) {
  // VT_EMPTY and VT_NULL get only "vt" and no "v".
  nlohmann::json json = {{"vt", static_cast<int>(value.type())}};
  switch (value.type()) {
    case VT_EMPTY:
    case VT_NULL: break;
    case VT_I4:
    case VT_INT:
    case VT_ERROR: json["v"] = value.intVal(); break;
    case VT_UI4: json["v"] = value.uintVal(); break;
    case VT_R8:
      // JSON has no NaN or infinities; the page receives null for them.
      if (std::isfinite(value.dblVal())) json["v"] = value.dblVal();
      else json["v"] = nullptr;
      break;
    case VT_BOOL: json["v"] = value.boolVal() != VARIANT_FALSE; break;
    case VT_BSTR: json["v"] = Text::ToUtf8(value.bstrVal()); break;
    case VT_DISPATCH: json["v"] = value.dispVal()->Ref(); break;
  }
  return json;
}

namespace {

template <typename T>
std::optional<T> IntegerIn(const nlohmann::json& v) {
  if (!v.is_number_integer()) return std::nullopt;
  // Unsigned JSON integers are checked only against the upper bound and signed ones against both
  // ends, so -1 fails for uint32_t and 2147483648 fails for int32_t.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(u);
  }
  auto i = v.get<int64_t>();
  if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
      i > static_cast<int64_t>(std::numeric_limits<T>::max()))
    return std::nullopt;
  return static_cast<T>(i);
}

}  // namespace

std::optional<Variant> VariantFromJson(const nlohmann::json& json, const ObjectBinder& binder) {
  if (!json.is_object() || !json.contains("vt") || !json["vt"].is_number_integer())
    return std::nullopt;
  const auto vt = json["vt"].get<int64_t>();
  // A missing "v" is read as a JSON null, which every typed case below refuses; VT_EMPTY and
  // VT_NULL never look at it.
  static const nlohmann::json kNone;
  const nlohmann::json& v = json.contains("v") ? json["v"] : kNone;
  switch (vt) {
    case VT_EMPTY: return Variant();
    case VT_NULL: return Variant::Null();
    case VT_I4:
    case VT_INT:
      // The page's vt is passed on, so a VT_INT value comes back as VT_INT and not as VT_I4.
      if (auto i = IntegerIn<int32_t>(v)) return Variant::Int(*i, static_cast<VarType>(vt));
      return std::nullopt;
    case VT_UI4:
      if (auto u = IntegerIn<uint32_t>(v)) return Variant::UInt(*u);
      return std::nullopt;
    case VT_R8:
      // is_number also accepts integers, so {"vt":5,"v":3} gives the double 3.0.
      if (v.is_number()) return Variant::Double(v.get<double>());
      return std::nullopt;
    case VT_BOOL:
      if (v.is_boolean()) return Variant::Bool(v.get<bool>());
      return std::nullopt;
    case VT_BSTR:
      if (v.is_string()) return Variant::Text(Text::FromUtf8(v.get<std::string>()));
      return std::nullopt;
    case VT_ERROR:
      // The only error value a page sends is the left-out parameter.
      if (IntegerIn<int32_t>(v) == DISP_E_PARAMNOTFOUND) return Variant::Missing();
      return std::nullopt;
    case VT_DISPATCH:
      if (binder) {
        // Object number 0 is refused; a binder that returns null gives a VT_NULL value rather than
        // a failure.
        if (auto ref = IntegerIn<uint32_t>(v); ref && *ref > 0) return Variant::Dispatch(binder(*ref));
      }
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace Vantrel::UI
