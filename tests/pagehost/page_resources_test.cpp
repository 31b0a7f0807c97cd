// Resource addresses of the page and the shim the served page receives.
#include "bankassist/pagehost/page_resources.h"

#include <gtest/gtest.h>

namespace Vantrel::UI {
namespace {

// type and resource are null for paths that must be rejected.
struct PathCase {
  const char* name;
  const char* path;
  bool valid;
  const wchar_t* type;
  const wchar_t* resource;
};

class ResourcePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ResourcePath, NamesTypeAndResource) {
  const auto& c = GetParam();
  auto resource = ResourceFromPath(c.path);
  ASSERT_EQ(resource.has_value(), c.valid);
  if (!c.valid) return;
  EXPECT_EQ(resource->type, c.type);
  EXPECT_EQ(resource->name, c.resource);
}

// A single segment is an HTML resource, and folder/file gives the folder as type. Escapes are
// decoded. More than two segments, an empty name, "..", an escaped slash or a bad escape are
// rejected.
INSTANTIATE_TEST_SUITE_P(
    Paths, ResourcePath,
    ::testing::Values(PathCase{"PageNumber", "129", true, L"HTML", L"129"},
                      PathCase{"FolderAndFile", "css/main.css", true, L"css", L"main.css"},
                      PathCase{"Escaped", "images/bg%20x.gif", true, L"images", L"bg x.gif"},
                      PathCase{"Deeper", "a/b/c.gif", false, nullptr, nullptr},
                      PathCase{"EmptyName", "css/", false, nullptr, nullptr},
                      PathCase{"DotDot", "css/..", false, nullptr, nullptr},
                      PathCase{"EscapedSlash", "css/a%2Fb", false, nullptr, nullptr},
                      PathCase{"BadEscape", "css/a%zz", false, nullptr, nullptr}),
    [](const auto& info) { return info.param.name; });

// Matching ignores case: CSS and JS choose text types, images follow their extension, and anything
// unknown is served as octet-stream.
TEST(ContentType, FollowsTypeAndExtension) {
  EXPECT_EQ(ContentTypeFor({L"HTML", L"129"}), "text/html; charset=utf-8");
  EXPECT_EQ(ContentTypeFor({L"CSS", L"MAIN.CSS"}), "text/css; charset=utf-8");
  EXPECT_EQ(ContentTypeFor({L"JS", L"VANTREL.JS"}), "application/javascript; charset=utf-8");
  EXPECT_EQ(ContentTypeFor({L"IMAGES", L"BG0.JPG"}), "image/jpeg");
  EXPECT_EQ(ContentTypeFor({L"IMAGES", L"ICO.GIF"}), "image/gif");
  EXPECT_EQ(ContentTypeFor({L"CER", L"CFCA_OCA2"}), "application/octet-stream");
}

// The shim goes right after the <HEAD ...> opening tag, even in capitals and with attributes. It
// comes before the page's own scripts, and the byte order mark stays first.
TEST(InjectShim, ComesFirstInTheHeadAfterTheByteOrderMark) {
  std::string page = "\xef\xbb\xbf<!DOCTYPE html><html><HEAD profile=\"x\"><script src=\"a.js\"></script></head></html>";
  std::string out = InjectShim(page, "var s = 1;");
  EXPECT_EQ(out.rfind("\xef\xbb\xbf<!DOCTYPE html><html><HEAD profile=\"x\"><script type=\"text/javascript\">var s = 1;</script><script src=\"a.js\">", 0), 0u) << out;
}

// Without a head the shim follows the <html ...> opening tag, and without that it goes first;
// <header> is not taken for <head>.
TEST(InjectShim, WithoutHeadGoesAfterHtmlOrFirst) {
  EXPECT_EQ(InjectShim("<html lang=\"zh\"><body/></html>", "x"),
            "<html lang=\"zh\"><script type=\"text/javascript\">x</script><body/></html>");
  EXPECT_EQ(InjectShim("<p>hi</p>", "x"), "<script type=\"text/javascript\">x</script><p>hi</p>");
  // <header> is not <head>.
  EXPECT_EQ(InjectShim("<header>t</header>", "x"), "<script type=\"text/javascript\">x</script><header>t</header>");
}

// "</script>" inside the shim becomes "<\/script>", so the element cannot be closed early.
TEST(InjectShim, ScriptCannotEndItsElementEarly) {
  std::string out = InjectShim("<head></head>", "a = '</script>';");
  EXPECT_EQ(out, "<head><script type=\"text/javascript\">a = '<\\/script>';</script></head>");
}

TEST(InjectShim, ShimSourceIsEmbedded) {
  EXPECT_NE(BridgeShimSource().find("asyncallc"), std::string_view::npos);
}

}  // namespace
}  // namespace Vantrel::UI
