// Reading configuration documents into the model: the merging rules, the
// text and attribute rules, and documents that must be refused.
#include <gtest/gtest.h>

#include <string>

#include "bankassist/engine/config/config_model.h"
#include "tests/support/http_server.h"
#include "tests/support/sysroot.h"

namespace Vantrel::Assistant {
namespace {

// Wraps a body in the XML declaration and a checkitems root whose base attribute becomes the
// model's base URL; passing "" gives an empty base.
std::string Doc(const std::string& body, const std::string& base = "https://b.example/dl/") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<checkitems base=\"" + base + "\">" + body +
         "</checkitems>";
}

std::vector<std::string> Texts(const std::vector<ConfigEntry>& entries) {
  std::vector<std::string> texts;
  for (const ConfigEntry& entry : entries) texts.push_back(entry.text);
  return texts;
}

TEST(ConfigModel, ReadsEveryPartOfADocument) {
  ConfigModel model;
  ASSERT_TRUE(model.Read(Doc(
      "<config type=\"registry\"><entry type=\"reg_sz\" name=\"v\" value=\"1\">HKCU\\Software\\X"
      "</entry></config>"
      "<data name=\"var_url\">https://b.example/var.js</data>"
      "<item name=\"Control\" type=\"ocx\" keyid=\"k1\" flag=\"1\">"
      "<detect dtype=\"clsid\">{0000}</detect><installer md5=\"abc\">ctl.exe</installer></item>"
      "<appinfo imperative=\"false\"><detect dtype=\"file\" version=\"1.0\">app</detect></appinfo>")));

  EXPECT_EQ(model.BaseUrl(), "https://b.example/dl/");
  ConfigGroup* registry = model.FindGroup("registry");
  ASSERT_NE(registry, nullptr);
  ASSERT_EQ(registry->entries.size(), 1u);
  EXPECT_EQ(registry->entries[0].text, "HKCU\\Software\\X");
  EXPECT_EQ(GetAttribute(registry->entries[0], "name"), "v");
  // A freshly read entry has status 0.
  EXPECT_EQ(registry->entries[0].status, 0);
  EXPECT_EQ(model.GetDataValue("var_url"), "https://b.example/var.js");
  EXPECT_EQ(model.GetDataValue("missing"), "");
  ASSERT_EQ(model.ItemCount(), 1u);
  ConfigItem* item = model.GetItem(0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(GetAttribute(*item, "keyid"), "k1");
  EXPECT_EQ(GetAttribute(*item, "absent"), "");
  EXPECT_EQ(Texts(item->detects), std::vector<std::string>{"{0000}"});
  EXPECT_EQ(GetAttribute(item->installers[0], "md5"), "abc");
  // Index 1 is past the only item, so GetItem answers null.
  EXPECT_EQ(model.GetItem(1), nullptr);
  EXPECT_EQ(GetAttribute(model.GetAppInfo(), "imperative"), "false");
  EXPECT_EQ(Texts(model.GetAppInfo().detects), std::vector<std::string>{"app"});
}

TEST(ConfigModel, GroupsOfOneTypeMergeInDocumentOrder) {
  ConfigModel model;
  ASSERT_TRUE(model.Read(Doc("<config type=\"host\"><entry>a</entry></config>"
                             "<config type=\"dns\"><entry>x</entry></config>"
                             "<config type=\"host\"><entry>b</entry><entry>c</entry></config>"
                             "<config type=\"url\"/>")));
  // The second host element merges into the first group, which keeps its first position. A config
  // element with no entries still makes a group, so four elements give three groups.
  ASSERT_EQ(model.Groups().size(), 3u);
  EXPECT_EQ(model.Groups()[0].type, "host");
  EXPECT_EQ(Texts(model.Groups()[0].entries), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(model.Groups()[2].type, "url");
  EXPECT_TRUE(model.Groups()[2].entries.empty());
  // Group types match exactly, so "Host" finds nothing.
  EXPECT_EQ(model.FindGroup("Host"), nullptr);
}

TEST(ConfigModel, AttributeNamesAreLowerCasedAndValuesDecoded) {
  ConfigModel model;
  ASSERT_TRUE(model.Read(Doc("<item NAME=\"A&amp;B\"><detect DTYPE=\"file\" Md5=\"&#x41;\">p</detect>"
                             "</item>")));
  ConfigItem* item = model.GetItem(0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(GetAttribute(*item, "name"), "A&B");
  EXPECT_EQ(GetAttribute(item->detects[0], "dtype"), "file");
  EXPECT_EQ(GetAttribute(item->detects[0], "md5"), "A");
  // Names are stored lower-cased, so a lookup in capitals finds nothing; values have &amp; and
  // &#x41; decoded.
  EXPECT_EQ(GetAttribute(item->detects[0], "DTYPE"), "");
}

TEST(ConfigModel, TextIsUntrimmedCharacterDataWithReferencesDecoded) {
  ConfigModel model;
  ASSERT_TRUE(model.Read(Doc("<config type=\"host\"><entry>  a &amp; b  </entry>"
                             "<entry>x<![CDATA[<y>]]>z<!-- note -->&#20013;</entry></config>")));
  const auto& entries = model.FindGroup("host")->entries;
  EXPECT_EQ(entries[0].text, "  a & b  ");
  // Surrounding spaces are kept, CDATA adds its characters literally, the comment adds nothing,
  // and &#20013; becomes its three UTF-8 bytes.
  EXPECT_EQ(entries[1].text, "x<y>z\xE4\xB8\xAD");
}

TEST(ConfigModel, ItemsBeforeTheLastDataElementAreNotRead) {
  ConfigModel model;
  ASSERT_TRUE(model.Read(Doc("<item name=\"early\"/><data name=\"d\">1</data>"
                             "<item name=\"middle\"/><data name=\"d\">2</data>"
                             "<item name=\"late1\"/><item name=\"late2\"/>")));
  // Only late1 and late2, which follow the last data element, are kept; early and middle are
  // dropped, and the later data value, 2, wins.
  ASSERT_EQ(model.ItemCount(), 2u);
  EXPECT_EQ(GetAttribute(*model.GetItem(0), "name"), "late1");
  EXPECT_EQ(GetAttribute(*model.GetItem(1), "name"), "late2");
  EXPECT_EQ(model.GetDataValue("d"), "2");
}

TEST(ConfigModel, AppInfoElementsMerge) {
  ConfigModel model;
  ASSERT_TRUE(model.Read(Doc("<appinfo imperative=\"false\" v=\"1\"><detect dtype=\"file\">a</detect>"
                             "</appinfo><appinfo imperative=\"true\"><detect dtype=\"file\">b"
                             "</detect><installer>up.exe</installer></appinfo>")));
  ConfigItem& info = model.GetAppInfo();
  // A later appinfo overwrites the attributes it repeats (imperative), keeps the rest (v) and
  // appends its detect and installer entries.
  EXPECT_EQ(GetAttribute(info, "imperative"), "true");
  EXPECT_EQ(GetAttribute(info, "v"), "1");
  EXPECT_EQ(Texts(info.detects), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Texts(info.installers), std::vector<std::string>{"up.exe"});
}

TEST(ConfigModel, EachLoadAddsToTheModel) {
  ConfigModel model;
  std::string first = Doc("<config type=\"host\"><entry>a</entry></config><data name=\"d\">1</data>"
                          "<item name=\"i0\"/><item name=\"i1\"/>");
  ASSERT_TRUE(model.Read(first));
  ConfigItem* itemZero = model.GetItem(0);
  // The second document is appended: its items follow the first two, host entries merge, d is
  // overwritten, and its empty base attribute replaces the base URL.
  ASSERT_TRUE(model.Read(Doc("<config type=\"host\"><entry>b</entry></config>"
                             "<data name=\"d\">2</data><item name=\"i0\"/><item name=\"i1\"/>",
                             "")));
  ASSERT_EQ(model.ItemCount(), 4u);
  EXPECT_EQ(GetAttribute(*model.GetItem(2), "name"), "i0");
  // Reading again keeps pointers to earlier items valid.
  EXPECT_EQ(model.GetItem(0), itemZero);  // earlier items stay where they were
  EXPECT_EQ(Texts(model.FindGroup("host")->entries), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(model.GetDataValue("d"), "2");
  EXPECT_EQ(model.BaseUrl(), "");
}

TEST(ConfigModel, DocumentIsUtf8WhateverItDeclares) {
  ConfigModel model;
  ASSERT_TRUE(model.Read("<?xml version=\"1.0\" encoding=\"GB2312\"?><checkitems>"
                         "<data name=\"n\">\xE5\xB2\x9A\xE5\xB7\x9D</data></checkitems>"));
  // The GB2312 declaration is ignored, and the bytes are taken as UTF-8 and kept as they are.
  EXPECT_EQ(model.GetDataValue("n"), "\xE5\xB2\x9A\xE5\xB7\x9D");
}

// Documents the reader refuses, leaving the model as it was.
struct RejectCase {
  const char* name;
  std::string document;
};

class RejectedDocumentTest : public testing::TestWithParam<RejectCase> {};

// The model is filled first, so a refusal that cleared or replaced anything would show here.
TEST_P(RejectedDocumentTest, LeavesTheModelUnchanged) {
  ConfigModel model;
  ASSERT_TRUE(model.Read(Doc("<data name=\"d\">kept</data><item name=\"i\"/>")));
  EXPECT_FALSE(model.Read(GetParam().document));
  EXPECT_EQ(model.GetDataValue("d"), "kept");
  EXPECT_EQ(model.ItemCount(), 1u);
  EXPECT_EQ(model.BaseUrl(), "https://b.example/dl/");
}

// Each entity refers to the one before it ten times, so a is 10 characters, b is 100, and i is
// 10^9. Expanding &i; would build about a gigabyte of text.
const std::string kLaughs =
    "<!DOCTYPE checkitems [<!ENTITY a \"aaaaaaaaaa\">"
    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
    "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
    "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
    "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>";

// Refused: malformed input, an empty string, a root other than checkitems in exactly that case,
// two roots, and the expanding entities whether used in text or in an attribute.
INSTANTIATE_TEST_SUITE_P(
    Reader, RejectedDocumentTest,
    testing::Values(
        RejectCase{"NotWellFormed", "<checkitems><data name=\"d\">x</checkitems>"},
        RejectCase{"Empty", ""},
        RejectCase{"RootNameInOtherCase", "<CheckItems><data name=\"d\">new</data></CheckItems>"},
        RejectCase{"OtherRoot", "<config><data name=\"d\">new</data></config>"},
        RejectCase{"TwoRoots", "<checkitems/><checkitems/>"},
        RejectCase{"ExponentialEntitiesInText",
                   kLaughs + "<checkitems><data name=\"d\">&i;</data></checkitems>"},
        RejectCase{"ExponentialEntitiesInAttribute",
                   kLaughs + "<checkitems><item name=\"&i;\"/></checkitems>"}),
    [](const testing::TestParamInfo<RejectCase>& info) { return info.param.name; });

// Small internal entities, including one built from another, are expanded in both text and
// attributes.
TEST(ConfigModel, InternalEntitiesOfModestSizeAreExpanded) {
  ConfigModel model;
  ASSERT_TRUE(model.Read("<!DOCTYPE checkitems [<!ENTITY bank \"Lanchuan\">"
                         "<!ENTITY full \"&bank; Bank\">]>"
                         "<checkitems><data name=\"d\">[&full;]</data><item name=\"&full;\"/>"
                         "</checkitems>"));
  EXPECT_EQ(model.GetDataValue("d"), "[Lanchuan Bank]");
  EXPECT_EQ(GetAttribute(*model.GetItem(0), "name"), "Lanchuan Bank");
}

// External entities and DTDs are never fetched; a document that needs one
// to be read is refused.
class ExternalEntityTest : public testing::Test {
 protected:
  // A temporary file and a loopback server give external entities something to reach, so any read
  // or fetch would show in the data value or in the server's request list.
  Testing::TempSysroot sysroot;
  Testing::LoopbackHttpServer server;
  void SetUp() override {
    sysroot.WriteFile("secret.txt", "TOPSECRET");
    server.ServeBytes("/evil.dtd", "<!ENTITY leak \"FETCHED\">");
    server.ServeBytes("/leak.txt", "FETCHED");
  }
};

TEST_F(ExternalEntityTest, FileEntityIsRefusedUnread) {
  ConfigModel model;
  std::string document = "<!DOCTYPE checkitems [<!ENTITY x SYSTEM \"file://" +
                         (sysroot / "secret.txt") +
                         "\">]><checkitems><data name=\"d\">&x;</data></checkitems>";
  // The file entity makes Read return false, and d stays empty rather than holding the file's
  // text.
  EXPECT_FALSE(model.Read(document));
  EXPECT_EQ(model.GetDataValue("d"), "");
}

TEST_F(ExternalEntityTest, NetworkEntitiesAndDtdsAreNeverFetched) {
  ConfigModel model;
  // Three forms are tried: an external general entity, an external parameter entity pulled into
  // the internal subset, and an external DTD subset. Read's answers are not checked, only that no
  // request reached the server and d stayed empty.
  model.Read("<!DOCTYPE checkitems [<!ENTITY x SYSTEM \"" + server.Url("/leak.txt") +
             "\">]><checkitems><data name=\"d\">&x;</data></checkitems>");
  model.Read("<!DOCTYPE checkitems [<!ENTITY % p SYSTEM \"" + server.Url("/evil.dtd") +
             "\"> %p;]><checkitems><data name=\"d\">&leak;</data></checkitems>");
  model.Read("<!DOCTYPE checkitems SYSTEM \"" + server.Url("/evil.dtd") +
             "\"><checkitems><data name=\"d\">&leak;</data></checkitems>");
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(model.GetDataValue("d"), "");
}

}  // namespace
}  // namespace Vantrel::Assistant
