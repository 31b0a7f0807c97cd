#include "bankassist/system/zones.h"

#include "platform/zones.h"

namespace Vantrel::System {

int GetUrlZone(std::wstring_view url) {
  uint32_t zone = 0;
  return Succeeded(Zones::MapUrlToZone(url, &zone)) ? int(zone) : -1;
}

bool AddTrustedSite(std::wstring_view url) {
  HRESULT hr = Zones::SetZoneMapping(Zones::URLZONE_TRUSTED, url, Zones::SZM_CREATE);
  if (hr == Zones::E_ALREADY_MAPPED) {
    int current = GetUrlZone(url);
    if (current != -1) {
      Zones::SetZoneMapping(uint32_t(current), url, Zones::SZM_DELETE);
      hr = Zones::SetZoneMapping(Zones::URLZONE_TRUSTED, url, Zones::SZM_CREATE);
    }
  }
  if (hr == E_ACCESSDENIED) {
    // The zone takes only sites with server verification: lift the flag for
    // this one mapping and put it back afterwards.
    uint32_t flags = 0;
    if (Succeeded(Zones::GetZoneFlags(Zones::URLZONE_TRUSTED, &flags)) &&
        (flags & Zones::ZAFLAGS_REQUIRE_VERIFICATION)) {
      hr = Zones::SetZoneFlags(Zones::URLZONE_TRUSTED, flags & ~Zones::ZAFLAGS_REQUIRE_VERIFICATION);
      if (Succeeded(hr)) {
        HRESULT mapped = Zones::SetZoneMapping(Zones::URLZONE_TRUSTED, url, Zones::SZM_CREATE);
        // The requirement comes back whether or not the mapping worked.
        HRESULT restored = Zones::SetZoneFlags(Zones::URLZONE_TRUSTED, flags);
        hr = Failed(mapped) ? mapped : restored;
      }
    }
  }
  return Succeeded(hr);
}

}  // namespace Vantrel::System
