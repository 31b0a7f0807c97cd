// The automation value that crosses the script bridge in both directions,
// with the VARIANT type of each value kept, and its JSON form on the wire.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/winerror.h"

namespace Vantrel::UI {

// Type numbers as automation numbers them.
enum VarType : uint16_t {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_UI4 = 19,
  VT_INT = 22,
};

inline constexpr int16_t VARIANT_TRUE = -1;
inline constexpr int16_t VARIANT_FALSE = 0;

// A script object held by the program (a callback function, or an object made
// by CreateScriptObject). The page keeps the object alive while any copy of
// the reference lives; the last copy tells the page to let it go.
class ScriptObject {
 public:
  virtual ~ScriptObject() = default;
  virtual uint64_t Ref() const = 0;
};

class Variant {
 public:
  Variant() = default;  // VT_EMPTY
  static Variant Null();
  static Variant Int(int32_t value);          // VT_I4
  static Variant Int(int32_t value, VarType type);  // VT_I4, VT_INT
  static Variant UInt(uint32_t value);        // VT_UI4
  static Variant Double(double value);        // VT_R8
  static Variant Bool(bool value);            // VT_BOOL, -1 or 0
  static Variant Text(std::wstring value);    // VT_BSTR
  static Variant Dispatch(std::shared_ptr<ScriptObject> object);  // VT_DISPATCH
  // A parameter the caller left out: VT_ERROR holding DISP_E_PARAMNOTFOUND.
  static Variant Missing();

  VarType type() const { return type_; }
  bool IsEmpty() const { return type_ == VT_EMPTY; }
  bool IsText() const { return type_ == VT_BSTR; }
  bool IsI4() const { return type_ == VT_I4; }
  bool IsMissing() const;

  // Typed reads; each is meaningful only for its own type.
  int32_t intVal() const { return int_; }       // VT_I4, VT_INT, VT_ERROR
  uint32_t uintVal() const { return static_cast<uint32_t>(int_); }  // VT_UI4
  int16_t boolVal() const { return static_cast<int16_t>(int_); }    // VT_BOOL
  double dblVal() const { return double_; }     // VT_R8
  const std::wstring& bstrVal() const { return text_; }
  const std::shared_ptr<ScriptObject>& dispVal() const { return object_; }

  void Clear() { *this = Variant(); }
  bool operator==(const Variant& other) const;

 private:
  VarType type_ = VT_EMPTY;
  int32_t int_ = 0;
  double double_ = 0;
  std::wstring text_;
  std::shared_ptr<ScriptObject> object_;
};

// JSON form: {"vt": <type number>, "v": <value>} with "v" a string for
// VT_BSTR, a number for the numeric types and VT_ERROR, a boolean for
// VT_BOOL, the page's object number for VT_DISPATCH, absent otherwise.
nlohmann::json VariantToJson(const Variant& value);

// Makes a page object number into a held script object; supplied by the
// side that keeps the page's objects.
using ObjectBinder = std::function<std::shared_ptr<ScriptObject>(uint64_t ref)>;

// Reads a value the page sent; nullopt for anything malformed (unknown
// type, wrong JSON kind for the type, an integer out of its range). Without a
// binder a VT_DISPATCH value is malformed.
std::optional<Variant> VariantFromJson(const nlohmann::json& json, const ObjectBinder& binder = {});

}  // namespace Vantrel::UI
