/*
 * Answers the protection checks by forwarding to the platform security-center queries and copying
 * each product into the header's info structures, returning the platform's HRESULT unchanged.
 * CEasyWMIObject holds a property map with typed readers. The FromObject functions build records
 * from it by security-center version: version 2 decodes productState, and lower versions read
 * named properties.
 */
#include "bankassist/system/security_products.h"

#include "platform/securitycenter.h"

namespace Vantrel::System::Security {

HRESULT IsWindowsFirewallOn(bool* enabled) { return Platform::QuerySystemFirewall(enabled); }

HRESULT QueryFirewallProducts(std::vector<FirewallProductInfo>* products) {
  // The list is emptied first; afterwards it holds whatever the platform put into `found`,
  // whatever the HRESULT.
  products->clear();
  std::vector<Platform::SecurityProduct> found;
  HRESULT result = Platform::QueryFirewallProducts(&found);
  for (const auto& product : found)
    products->push_back({product.enabled, product.company, product.name, product.version});
  return result;
}

HRESULT QueryAntiVirusProducts(std::vector<AntiVirusProductInfo>* products) {
  products->clear();
  std::vector<Platform::SecurityProduct> found;
  HRESULT result = Platform::QueryAntiVirusProducts(&found);
  for (const auto& product : found)
    products->push_back(
        {product.enabled, product.upToDate, product.name, product.company, product.version});
  return result;
}

bool IsAutoUpdateOn() { return Platform::QueryAutomaticUpdates(); }

// The properties are moved into a map ordered by std::less<>, so lookups by wstring_view need no
// temporary string.
CEasyWMIObject::CEasyWMIObject(std::map<std::wstring, WmiProperty> properties,
                               MessageSink showMessage)
    : properties_(properties.begin(), properties.end()), showMessage_(std::move(showMessage)) {}

std::wstring CEasyWMIObject::GetString(std::wstring_view name) const {
  auto found = properties_.find(name);
  return found != properties_.end() && found->second.vt == kVtBstr ? found->second.text : L"";
}

bool CEasyWMIObject::GetBool(std::wstring_view name) const {
  auto found = properties_.find(name);
  // VT_BOOL true is -1; any other integer, including 1, reads as false.
  return found != properties_.end() && found->second.vt == kVtBool && found->second.integer == -1;
}

// Each integer type is narrowed to its width and then extended: a VT_I2 holding 0xFFFF gives -1,
// while a VT_UI2 holding it gives 65535.
int64_t CEasyWMIObject::GetProductState() const {
  auto found = properties_.find(std::wstring_view(L"productState"));
  if (found == properties_.end()) return 0;
  const WmiProperty& p = found->second;
  switch (p.vt) {
    case kVtI1: return static_cast<int8_t>(p.integer);
    case kVtI2: return static_cast<int16_t>(p.integer);
    case kVtI4:
    case kVtInt: return static_cast<int32_t>(p.integer);
    case kVtUi1: return static_cast<uint8_t>(p.integer);
    case kVtUi2: return static_cast<uint16_t>(p.integer);
    case kVtUi4: return static_cast<uint32_t>(p.integer);
    case kVtI8:
    case kVtUi8: return p.integer;
    default:
      // The message appears only when a sink was given; the result is 0 either way.
      if (showMessage_) showMessage_(L"Undesired type found", L"Error type");
      return 0;
  }
}

// Example: 0x61100 has bit 12 set and a low byte of 0, so it is enabled and up to date; 0x60010 is
// neither.
ProductState DecodeProductState(int64_t state) {
  return {(state & 0x1000) != 0, (state & 0xFF) == 0};
}

FirewallProductInfo FirewallProductFromObject(const CEasyWMIObject& object, int centerVersion) {
  FirewallProductInfo info;
  info.name = object.GetString(L"DisplayName");
  // Version 2 records carry only the name and the state, so company and version stay empty; any
  // lower version, 0 included, reads the named properties.
  if (centerVersion >= 2) {
    info.enabled = DecodeProductState(object.GetProductState()).enabled;
  } else {
    info.enabled = object.GetBool(L"Enabled");
    info.company = object.GetString(L"CompanyName");
    info.version = object.GetString(L"VersionNumber");
  }
  return info;
}

AntiVirusProductInfo AntiVirusProductFromObject(const CEasyWMIObject& object, int centerVersion) {
  AntiVirusProductInfo info;
  info.name = object.GetString(L"DisplayName");
  if (centerVersion >= 2) {
    // A single decode feeds both fields, so productState is read once.
    ProductState state = DecodeProductState(object.GetProductState());
    info.enabled = state.enabled;
    info.upToDate = state.upToDate;
  } else {
    info.enabled = object.GetBool(L"onAccessScanningEnabled");
    info.upToDate = object.GetBool(L"productUptoDate");
    info.company = object.GetString(L"CompanyName");
    info.version = object.GetString(L"VersionNumber");
  }
  return info;
}

}  // namespace Vantrel::System::Security
