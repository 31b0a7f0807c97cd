// The machine's protection as the built-in checks ask for it: the system
// firewall, the firewall and antivirus products, automatic updates. Also the
// reading of security-center product records (productState and the record
// fields by security-center version), for systems that keep such records.
//
// Threads: the UI thread or the job thread; nothing is shared between calls.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winerror.h"

namespace Vantrel::System::Security {

struct FirewallProductInfo {
  bool enabled = false;
  std::wstring company;  // empty for security-center version 2
  std::wstring name;
  std::wstring version;  // empty for version 2
};

struct AntiVirusProductInfo {
  bool enabled = false;   // on-access scanning on
  bool upToDate = false;  // signatures up to date
  std::wstring name;
  std::wstring company;   // empty for version 2
  std::wstring version;   // empty for version 2
};

// HRESULT of the query; `enabled` is written only on success.
HRESULT IsWindowsFirewallOn(bool* enabled);
// The product lists; each query empties the list first. S_FALSE (success)
// when there are none.
HRESULT QueryFirewallProducts(std::vector<FirewallProductInfo>* products);
HRESULT QueryAntiVirusProducts(std::vector<AntiVirusProductInfo>* products);
bool IsAutoUpdateOn();

// ---- Security-center records ----

// A property value as the management interface hands it over: its VARIANT
// type number and the value of that type.
struct WmiProperty {
  uint16_t vt = 0;  // VT_EMPTY
  int64_t integer = 0;     // the integer types, VT_BOOL (-1 true)
  std::wstring text;       // VT_BSTR
};
inline constexpr uint16_t kVtI2 = 2, kVtI4 = 3, kVtBstr = 8, kVtBool = 11, kVtI1 = 16,
                          kVtUi1 = 17, kVtUi2 = 18, kVtUi4 = 19, kVtI8 = 20, kVtUi8 = 21,
                          kVtInt = 22;

// Shows a message (text, title) to the user.
using MessageSink = std::function<void(std::wstring_view text, std::wstring_view title)>;

// One product object with typed property readers.
class CEasyWMIObject {
 public:
  CEasyWMIObject(std::map<std::wstring, WmiProperty> properties, MessageSink showMessage = {});
  // Empty when missing or not a text.
  std::wstring GetString(std::wstring_view name) const;
  // True only for a VT_BOOL property that is true.
  bool GetBool(std::wstring_view name) const;
  // "productState" as a 64-bit number (integers sign- or zero-extended by
  // type); 0 when missing; another type shows "Undesired type found" and
  // gives 0.
  int64_t GetProductState() const;

 private:
  std::map<std::wstring, WmiProperty, std::less<>> properties_;
  MessageSink showMessage_;
};

struct ProductState {
  bool enabled = false;   // bit 12: the state word's second byte holds 0x10
  bool upToDate = false;  // the low byte is 0
};
ProductState DecodeProductState(int64_t state);

// A record from a security-center object of version 2 (productState) or 1
// (named properties).
FirewallProductInfo FirewallProductFromObject(const CEasyWMIObject& object, int centerVersion);
AntiVirusProductInfo AntiVirusProductFromObject(const CEasyWMIObject& object, int centerVersion);

}  // namespace Vantrel::System::Security
