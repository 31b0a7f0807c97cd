// Splitting absolute URLs, with the size limits of the parts.
#include <gtest/gtest.h>

#include <string>

#include "bankassist/engine/http/url_parts.h"

namespace Vantrel::Network {
namespace {

struct SplitCase {
  const char* name;
  std::wstring url;
  bool ok;
  std::wstring host;
  uint16_t port;
  std::wstring path;
  std::wstring extra;
  // Fields after ok are checked only when ok is true.
  bool secure;
};

class SplitUrlTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitUrlTest, SplitsOrRefuses) {
  const SplitCase& c = GetParam();
  UrlParts parts;
  ASSERT_EQ(SplitUrl(c.url, &parts), c.ok);
  if (!c.ok) return;
  EXPECT_EQ(parts.host, c.host);
  EXPECT_EQ(parts.port, c.port);
  EXPECT_EQ(parts.path, c.path);
  EXPECT_EQ(parts.extra, c.extra);
  EXPECT_EQ(parts.secure, c.secure);
}

// 95 'h' characters plus ".com" give 99; one more, as in HostTooLong, makes 100, which is refused.
const std::wstring kHost99 = std::wstring(95, L'h') + L".com";  // 99 characters
// 1 + 510 = 511 characters is accepted; PathTooLong adds one to reach 512, which is refused.
const std::wstring kPath511 = L"/" + std::wstring(510, L'p');

INSTANTIATE_TEST_SUITE_P(
    Url, SplitUrlTest,
    testing::Values(
        SplitCase{"HttpDefaultPort", L"http://bank.example/ocx/item.xml", true, L"bank.example", 80,
                  L"/ocx/item.xml", L"", false},
        SplitCase{"HttpsDefaultPort", L"https://bank.example/a", true, L"bank.example", 443, L"/a",
                  L"", true},
        SplitCase{"SchemeInCapitals", L"HTTPS://bank.example:8443/a", true, L"bank.example", 8443,
                  L"/a", L"", true},
        SplitCase{"HostCaseKept", L"http://Bank.Example/a", true, L"Bank.Example", 80, L"/a", L"",
                  false},
        SplitCase{"QueryIsExtra", L"http://h/a/b.xml?v=1&x=2#top", true, L"h", 80, L"/a/b.xml",
                  L"?v=1&x=2#top", false},
        SplitCase{"NoPath", L"http://h:81", true, L"h", 81, L"/", L"", false},
        SplitCase{"Ipv6", L"http://[::1]:8080/x", true, L"[::1]", 8080, L"/x", L"", false},
        SplitCase{"HostAtLimit", L"http://" + kHost99 + L"/", true, kHost99, 80, L"/", L"", false},
        SplitCase{"HostTooLong", L"http://x" + kHost99 + L"/", false, L"", 0, L"", L"", false},
        SplitCase{"PathAtLimit", L"http://h" + kPath511, true, L"h", 80, kPath511, L"", false},
        SplitCase{"PathTooLong", L"http://h" + kPath511 + L"p", false, L"", 0, L"", L"", false},
        SplitCase{"ExtraTooLong", L"http://h/?" + std::wstring(511, L'q'), false, L"", 0, L"", L"",
                  false},
        SplitCase{"PortZero", L"http://h:0/", false, L"", 0, L"", L"", false},
        SplitCase{"PortTooLarge", L"http://h:70000/", false, L"", 0, L"", L"", false},
        SplitCase{"NoHost", L"http://:80/a", false, L"", 0, L"", L"", false},
        SplitCase{"NotHttp", L"ftp://h/a", false, L"", 0, L"", L"", false}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

TEST(IsAbsoluteHttpUrl, NeedsTheWholePrefixInAnyCase) {
  EXPECT_TRUE(IsAbsoluteHttpUrl(L"HtTp://h/"));
  EXPECT_TRUE(IsAbsoluteHttpUrl(L"https://h/"));
  // A single slash after the colon does not match the prefix, so the whole "://" is needed.
  EXPECT_FALSE(IsAbsoluteHttpUrl(L"http:/h/"));
  EXPECT_FALSE(IsAbsoluteHttpUrl(L"setup.exe"));
  EXPECT_FALSE(IsAbsoluteHttpUrl(L""));
}

}  // namespace
}  // namespace Vantrel::Network
