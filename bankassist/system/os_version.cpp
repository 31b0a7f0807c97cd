/*
 * Builds a readable name for the operating system from a Platform::OsVersion. DescribeOsVersion
 * takes the Windows path when the version carries Windows fields and the generic name otherwise.
 * DescribeWindows picks the product name by major version through Version6Name or Version5Name,
 * which uses Server2003Edition for servers. It then shortens and appends the service pack, adds
 * the build and, above major 5, the bit width. GetOSVersionString queries the running system
 * before describing it.
 */
#include "bankassist/system/os_version.h"

#include <map>

#include "platform/sysinfo.h"
#include "platform/webview_version.h"

namespace Vantrel::System {
namespace {

using Platform::PROCESSOR_ARCHITECTURE_AMD64;
using Platform::PROCESSOR_ARCHITECTURE_IA64;
using Platform::PROCESSOR_ARCHITECTURE_INTEL;

constexpr uint32_t kPlatformNT = 2;
constexpr uint8_t kWorkstation = 1;
// Suite bits are tested one by one against suiteMask, so several can be set at once and the order
// of the tests decides which name wins.
constexpr uint16_t kSuiteEnterprise = 0x2, kSuiteDatacenter = 0x80, kSuitePersonal = 0x200,
                   kSuiteBlade = 0x400, kSuiteStorageServer = 0x2000,
                   kSuiteComputeServer = 0x4000, kSuiteHomeServer = 0x8000;

// Maps a product-info type to an edition suffix; a type absent from the table, such as 5 or 16,
// gives an empty text, so the name ends without an edition.
const wchar_t* ProductEdition(uint32_t type) {
  static const std::map<uint32_t, const wchar_t*> kEditions = {
      {1, L"旗舰版"},
      {2, L"家庭普通版"},
      {3, L"家庭高级版"},
      {4, L"企业版"},
      {6, L"商用版"},
      {7, L"Standard Edition"},
      {8, L"数据中心版"},
      {9, L"Small Business Server"},
      {10, L"企业版"},
      {11, L"初级版"},
      {12, L"Datacenter Edition (core installation)"},
      {13, L"Standard Edition (core installation)"},
      {14, L"Enterprise Edition (core installation)"},
      {15, L"Enterprise Edition for Itanium-based Systems"},
      {17, L"Web Server Edition"},
      {18, L"Cluster Server Edition"},
      {25, L"Small Business Server Premium Edition"},
      {48, L"专业版"},
  };
  auto found = kEditions.find(type);
  return found == kEditions.end() ? L"" : found->second;
}

// Names the 6.x family from the minor version and whether the product type is workstation, then
// appends the edition when productInfo is present; a minor above 3 leaves only the edition text.
std::wstring Version6Name(const Platform::WindowsVersion& v) {
  const bool workstation = v.productType == kWorkstation;
  std::wstring text;
  switch (v.minor) {
    case 0: text = workstation ? L"Windows Vista " : L"Windows Server 2008 "; break;
    case 1: text = workstation ? L"Windows 7 " : L"Windows Server 2008 R2 "; break;
    case 2: text = workstation ? L"Windows 8 " : L"Windows Server 2012 "; break;
    case 3: text = workstation ? L"Windows 8.1" : L""; break;
    default: break;
  }
  if (v.productInfo) text += ProductEdition(*v.productInfo);
  return text;
}

// Architecture is checked before the suite bits. On IA64 and AMD64 only datacenter and enterprise
// count: IA64 with neither gives an empty edition, while AMD64 falls back to Standard. Elsewhere,
// compute cluster wins over datacenter, then enterprise, then blade.
std::wstring Server2003Edition(const Platform::WindowsVersion& v, uint16_t architecture) {
  const bool datacenter = v.suiteMask & kSuiteDatacenter;
  const bool enterprise = v.suiteMask & kSuiteEnterprise;
  if (architecture == PROCESSOR_ARCHITECTURE_IA64) {
    if (datacenter) return L"Datacenter Edition for Itanium-based Systems";
    if (enterprise) return L"Enterprise Edition for Itanium-based Systems";
    return L"";
  }
  if (architecture == PROCESSOR_ARCHITECTURE_AMD64) {
    if (datacenter) return L"Datacenter x64 Edition";
    if (enterprise) return L"Enterprise x64 Edition";
    return L"Standard x64 Edition";
  }
  if (v.suiteMask & kSuiteComputeServer) return L"Compute Cluster Edition";
  if (datacenter) return L"Datacenter Edition";
  if (enterprise) return L"Enterprise Edition";
  if (v.suiteMask & kSuiteBlade) return L"Web Edition";
  return L"Standard Edition";
}

// Covers minors 0, 1 and 2, and any other minor gives an empty name. For minor 2 a base name is
// chosen first, in the order R2, storage, home server, XP x64 workstation, and the server edition
// is appended after it.
std::wstring Version5Name(const Platform::WindowsVersion& v, uint16_t architecture) {
  const bool workstation = v.productType == kWorkstation;
  switch (v.minor) {
    case 0:
      if (workstation) return L"Windows 2000 专业版";
      if (v.suiteMask & kSuiteDatacenter) return L"Windows 2000 数据中心版";
      if (v.suiteMask & kSuiteEnterprise) return L"Windows 2000 高级服务器版";
      return L"Windows 2000 服务器版";
    case 1:
      return v.suiteMask & kSuitePersonal ? L"Windows XP 家庭版" : L"Windows XP 专业版";
    case 2: {
      std::wstring text;
      if (v.serverR2) text = L"Windows Server 2003 R2, ";
      else if (v.suiteMask & kSuiteStorageServer) text = L"Windows Storage Server 2003";
      else if (v.suiteMask & kSuiteHomeServer) text = L"Windows Home Server";
      else if (workstation && architecture == PROCESSOR_ARCHITECTURE_AMD64)
        text = L"Windows XP Professional x64 Edition";
      else text = L"Windows Server 2003, ";
      // Only non-workstation product types get an edition, so the XP x64 name stands alone.
      if (!workstation) text += Server2003Edition(v, architecture);
      return text;
    }
    default:
      return L"";
  }
}

// Searching resumes after the inserted text, so a replacement is never scanned again; " Service
// Pack 3" becomes " SP3".
void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::wstring BitWidth(uint16_t architecture) {
  if (architecture == PROCESSOR_ARCHITECTURE_AMD64) return L" 64位";
  if (architecture == PROCESSOR_ARCHITECTURE_INTEL) return L" 32位";
  return L"";
}

// Example: major 5, minor 1, no personal bit, service pack "Service Pack 3", build 2600 gives
// "Microsoft Windows XP 专业版 SP3 (build 2600)", with no bit width because the major is not above 5.
std::wstring DescribeWindows(const Platform::WindowsVersion& v, uint16_t architecture) {
  if (v.platformId != kPlatformNT || v.major <= 4) return L"未知版本的Windows";
  std::wstring text = L"Microsoft ";
  if (v.major == 6) text += Version6Name(v);
  else if (v.major == 5) text += Version5Name(v, architecture);
  else if (v.productInfo) text += ProductEdition(*v.productInfo);  // newer than the names known
  // The replacement runs over the whole text, only after the service pack has been appended.
  if (!v.servicePack.empty()) {
    text += L" " + v.servicePack;
    ReplaceAll(text, L"Service Pack ", L"SP");
  }
  text += L" (build " + std::to_wstring(v.build) + L")";
  // Bit width is added only for majors above 5; a 5.x name shows the architecture only where its
  // edition text names it.
  if (v.major > 5) text += BitWidth(architecture);
  return text;
}

// Another system is named by itself, in the same shape: name, kernel build,
// bit width. Nothing in it claims to be Windows.
std::wstring DescribeOther(const Platform::OsVersion& version) {
  // When the kernel release is empty, the result is just the system name followed by the bit
  // width.
  std::wstring text = version.systemName;
  if (!version.kernelRelease.empty()) text += L" (kernel " + version.kernelRelease + L")";
  return text + BitWidth(version.architecture);
}

}  // namespace

std::wstring DescribeOsVersion(const Platform::OsVersion& version) {
  if (version.windows) return DescribeWindows(*version.windows, version.architecture);
  return DescribeOther(version);
}

std::wstring GetOSVersionString() {
  Platform::OsVersion version;
  // The version is described only when the query succeeded; otherwise the fixed text "Error" is
  // returned.
  if (!Platform::QueryOsVersion(&version)) return L"Error";
  return DescribeOsVersion(version);
}

std::wstring GetIEVersion() { return Platform::WebViewEngineVersion(); }

}  // namespace Vantrel::System
