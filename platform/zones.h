// The browser's URL security zones: mapping a URL to its zone, the site
// mappings of the zones (the zone manager's SetZoneMapping) and the zones'
// attribute flags. Results are HRESULTs as the security manager gives them.
//
// Threads: any.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/winerror.h"

namespace Vantrel::Zones {

inline constexpr uint32_t URLZONE_LOCAL_MACHINE = 0;
inline constexpr uint32_t URLZONE_INTRANET = 1;
inline constexpr uint32_t URLZONE_TRUSTED = 2;
inline constexpr uint32_t URLZONE_INTERNET = 3;
inline constexpr uint32_t URLZONE_UNTRUSTED = 4;

inline constexpr uint32_t ZAFLAGS_REQUIRE_VERIFICATION = 0x4;

inline constexpr uint32_t SZM_CREATE = 0;
inline constexpr uint32_t SZM_DELETE = 1;

// The pattern is already mapped (to this or another zone).
inline constexpr HRESULT E_ALREADY_MAPPED = static_cast<HRESULT>(0x80070050u);

// The zone of a URL ("https://www.bank.example/path"). A text without a
// scheme is taken as a host or domain pattern of any scheme. Sites without
// a mapping are in the Internet zone, "file:" URLs on the local machine.
HRESULT MapUrlToZone(std::wstring_view url, uint32_t* zone);

// Maps (SZM_CREATE) or unmaps (SZM_DELETE) a site pattern: an optional
// scheme ("https://"), a host or "*." and a domain, optionally a port or path
// that is ignored. Creating answers E_ALREADY_MAPPED when the pattern is
// mapped already, E_ACCESSDENIED when the zone requires server verification
// and the pattern's scheme is not https, E_INVALIDARG for a pattern that
// names no host; deleting answers HresultFromWin32(ERROR_FILE_NOT_FOUND)
// when the pattern is not mapped to that zone.
HRESULT SetZoneMapping(uint32_t zone, std::wstring_view pattern, uint32_t flags);

// The zone's attribute flags (ZAFLAGS_*).
HRESULT GetZoneFlags(uint32_t zone, uint32_t* flags);
HRESULT SetZoneFlags(uint32_t zone, uint32_t flags);

}  // namespace Vantrel::Zones
