// The version texts: Windows versions and editions by table, and the running
// system named by itself.
#include <gtest/gtest.h>

#include "bankassist/system/os_version.h"
#include "platform/sysinfo.h"
#include "tests/support/sysroot.h"

namespace Vantrel::System {
namespace {

using Platform::PROCESSOR_ARCHITECTURE_AMD64;
using Platform::PROCESSOR_ARCHITECTURE_IA64;
using Platform::PROCESSOR_ARCHITECTURE_INTEL;

struct VersionCase {
  const char* name;
  Platform::WindowsVersion windows;
  uint16_t architecture;
  const wchar_t* text;
};

// Builds an NT-platform version (platformId 2) from the fields that choose the text. Leaving
// productInfo empty matches the NoProductInfoFunction case, and serverR2 marks the R2 release.
Platform::WindowsVersion Nt(uint32_t major, uint32_t minor, uint32_t build, uint8_t productType,
                            std::wstring servicePack = L"", uint16_t suite = 0,
                            std::optional<uint32_t> productInfo = std::nullopt,
                            bool serverR2 = false) {
  Platform::WindowsVersion v;
  v.platformId = 2;
  v.major = major;
  v.minor = minor;
  v.build = build;
  v.productType = productType;
  v.servicePack = std::move(servicePack);
  v.suiteMask = suite;
  v.productInfo = productInfo;
  v.serverR2 = serverR2;
  return v;
}

class WindowsVersionText : public testing::TestWithParam<VersionCase> {};

// Only the windows and architecture fields are set here; the other-system tests below set
// systemName and kernelRelease instead.
TEST_P(WindowsVersionText, NamesProductEditionServicePackBuildAndWidth) {
  Platform::OsVersion version;
  version.windows = GetParam().windows;
  version.architecture = GetParam().architecture;
  EXPECT_EQ(DescribeOsVersion(version), GetParam().text);
}

// These are productType values for a workstation and a server; server cases take other product
// names and editions from the same version numbers.
constexpr uint8_t kWorkstation = 1, kServer = 3;

// The cases fix the text's shape: Microsoft, product name, edition, SP plus the service pack
// number, then the build in parentheses. A width suffix follows, 64位 for AMD64 and 32位 for Intel,
// only on version 6 and later; IA64 and all version 5 cases carry none. An edition missing from
// the table leaves its slot empty, so two spaces remain. A 6.3 server, or a major version past the
// known ones, drops the product name and keeps only the edition. Version 4.0 gives only the
// unknown-version text.
INSTANTIATE_TEST_SUITE_P(
    Versions, WindowsVersionText,
    testing::Values(
        VersionCase{"Seven64UltimateSp1", Nt(6, 1, 7601, kWorkstation, L"Service Pack 1", 0, 1),
                    PROCESSOR_ARCHITECTURE_AMD64, L"Microsoft Windows 7 旗舰版 SP1 (build 7601) 64位"},
        VersionCase{"XpProfessionalSp3", Nt(5, 1, 2600, kWorkstation, L"Service Pack 3"),
                    PROCESSOR_ARCHITECTURE_INTEL, L"Microsoft Windows XP 专业版 SP3 (build 2600)"},
        VersionCase{"XpHome", Nt(5, 1, 2600, kWorkstation, L"", 0x200),
                    PROCESSOR_ARCHITECTURE_INTEL, L"Microsoft Windows XP 家庭版 (build 2600)"},
        VersionCase{"VistaHomePremium32", Nt(6, 0, 6002, kWorkstation, L"Service Pack 2", 0, 3),
                    PROCESSOR_ARCHITECTURE_INTEL,
                    L"Microsoft Windows Vista 家庭高级版 SP2 (build 6002) 32位"},
        VersionCase{"EightOnePro", Nt(6, 3, 9600, kWorkstation, L"", 0, 48),
                    PROCESSOR_ARCHITECTURE_AMD64, L"Microsoft Windows 8.1专业版 (build 9600) 64位"},
        VersionCase{"EightOneServerHasOnlyItsEdition", Nt(6, 3, 9600, kServer, L"", 0, 7),
                    PROCESSOR_ARCHITECTURE_AMD64, L"Microsoft Standard Edition (build 9600) 64位"},
        VersionCase{"Server2008R2Datacenter", Nt(6, 1, 7601, kServer, L"Service Pack 1", 0, 8),
                    PROCESSOR_ARCHITECTURE_AMD64,
                    L"Microsoft Windows Server 2008 R2 数据中心版 SP1 (build 7601) 64位"},
        VersionCase{"UnknownProductTypeAddsNothing", Nt(6, 2, 9200, kWorkstation, L"", 0, 99),
                    PROCESSOR_ARCHITECTURE_AMD64, L"Microsoft Windows 8  (build 9200) 64位"},
        VersionCase{"NoProductInfoFunction", Nt(6, 1, 7600, kWorkstation),
                    PROCESSOR_ARCHITECTURE_IA64, L"Microsoft Windows 7  (build 7600)"},
        VersionCase{"Server2000Datacenter", Nt(5, 0, 2195, kServer, L"Service Pack 4", 0x80),
                    PROCESSOR_ARCHITECTURE_INTEL,
                    L"Microsoft Windows 2000 数据中心版 SP4 (build 2195)"},
        VersionCase{"Server2000Advanced", Nt(5, 0, 2195, kServer, L"", 0x2),
                    PROCESSOR_ARCHITECTURE_INTEL, L"Microsoft Windows 2000 高级服务器版 (build 2195)"},
        VersionCase{"Professional2000", Nt(5, 0, 2195, kWorkstation),
                    PROCESSOR_ARCHITECTURE_INTEL, L"Microsoft Windows 2000 专业版 (build 2195)"},
        VersionCase{"Server2003R2EnterpriseX64",
                    Nt(5, 2, 3790, kServer, L"Service Pack 2", 0x2, std::nullopt, true),
                    PROCESSOR_ARCHITECTURE_AMD64,
                    L"Microsoft Windows Server 2003 R2, Enterprise x64 Edition SP2 (build 3790)"},
        VersionCase{"Server2003Web", Nt(5, 2, 3790, kServer, L"", 0x400),
                    PROCESSOR_ARCHITECTURE_INTEL,
                    L"Microsoft Windows Server 2003, Web Edition (build 3790)"},
        VersionCase{"Server2003ItaniumDatacenter", Nt(5, 2, 3790, kServer, L"", 0x80),
                    PROCESSOR_ARCHITECTURE_IA64,
                    L"Microsoft Windows Server 2003, Datacenter Edition for Itanium-based Systems (build 3790)"},
        VersionCase{"XpProfessionalX64", Nt(5, 2, 3790, kWorkstation, L"Service Pack 2"),
                    PROCESSOR_ARCHITECTURE_AMD64,
                    L"Microsoft Windows XP Professional x64 Edition SP2 (build 3790)"},
        VersionCase{"StorageServer2003", Nt(5, 2, 3790, kServer, L"", 0x2000),
                    PROCESSOR_ARCHITECTURE_INTEL,
                    L"Microsoft Windows Storage Server 2003Standard Edition (build 3790)"},
        VersionCase{"NewerThanKnownKeepsEdition", Nt(10, 0, 19045, kWorkstation, L"", 0, 48),
                    PROCESSOR_ARCHITECTURE_AMD64, L"Microsoft 专业版 (build 19045) 64位"},
        VersionCase{"NtFourIsUnknown", Nt(4, 0, 1381, kWorkstation, L"Service Pack 6"),
                    PROCESSOR_ARCHITECTURE_INTEL, L"未知版本的Windows"}),
    [](const auto& info) { return std::string(info.param.name); });

// A system with a systemName is described by that name, the kernel release in parentheses and the
// width, with no Microsoft or Windows wording.
TEST(OtherSystemText, NamesTheSystemItsKernelAndWidthWithoutClaimingWindows) {
  Platform::OsVersion version;
  version.systemName = L"Debian GNU/Linux 12 (bookworm)";
  version.kernelRelease = L"6.1.0-18-amd64";
  version.architecture = PROCESSOR_ARCHITECTURE_AMD64;
  EXPECT_EQ(DescribeOsVersion(version), L"Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64) 64位");
}

// GetOSVersionString takes PRETTY_NAME, not NAME, from the sysroot's etc/os-release. Only the
// prefix is checked, since the test does not set the kernel release.
TEST(OtherSystemText, RunningSystemIsNamedFromItsOsRelease) {
  Testing::TempSysroot root;
  root.WriteFile("etc/os-release", "NAME=\"Testix\"\nPRETTY_NAME=\"Testix 7 (lab)\"\nID=testix\n");
  std::wstring text = GetOSVersionString();
  EXPECT_EQ(text.rfind(L"Testix 7 (lab) (kernel ", 0), 0u) ;
  EXPECT_EQ(text.find(L"Windows"), std::wstring::npos);
}

// GetIEVersion reports the engine that draws the page, and the test expects it to begin with
// WebKitGTK.
TEST(BrowserVersion, NamesTheEngineThatShowsThePage) {
  std::wstring version = GetIEVersion();
  EXPECT_EQ(version.rfind(L"WebKitGTK ", 0), 0u);
  // The page shows a leading number of 4 to 11 as an Internet Explorer; the
  // engine's text must never read as one.
  EXPECT_FALSE(iswdigit(version[0]));
}

}  // namespace
}  // namespace Vantrel::System
