// The Windows command-line rules: how a line splits into arguments, and
// that a quoted argument always comes back as exactly itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace Vantrel::Platform {
namespace {

// One splitting case: the raw command line and the argument list it must give.
struct SplitCase {
  const char* name;
  std::wstring line;
  std::vector<std::wstring> arguments;
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, GivesTheArguments) {
  EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().arguments);
}

// Blanks and tabs separate arguments. The first argument takes backslashes literally and is ended
// only by its closing quote. In later arguments, 2n backslashes before a quote give n backslashes
// and the quote opens or closes quoting, while 2n+1 give n backslashes and a literal quote.
// Backslashes not followed by a quote stay as written. Inside quotes, "" gives one quote, and an
// unclosed quote runs to the end of the line.
INSTANTIATE_TEST_SUITE_P(
    Rules, SplitCommandLineTest,
    ::testing::Values(
        SplitCase{"Empty", L"", {}},
        SplitCase{"OnlyBlanks", L" \t ", {}},
        SplitCase{"ProgramAlone", L"prog", {L"prog"}},
        SplitCase{"BlanksBetween", L"  prog \t a   b ", {L"prog", L"a", L"b"}},
        SplitCase{"QuotedProgramWithBlank", L"\"/opt/my app/bin\" x", {L"/opt/my app/bin", L"x"}},
        SplitCase{"ProgramBackslashesAreLiteral", L"C:\\dir\\\"a b\" x", {L"C:\\dir\\a b", L"x"}},
        SplitCase{"QuotedArgument", L"p \"a b\" c", {L"p", L"a b", L"c"}},
        SplitCase{"QuoteInsideWord", L"p a\"b c\"d", {L"p", L"ab cd"}},
        SplitCase{"EscapedQuote", L"p a\\\"b", {L"p", L"a\"b"}},
        SplitCase{"EvenBackslashesBeforeQuote", L"p a\\\\\"b c\"", {L"p", L"a\\b c"}},
        SplitCase{"OddBackslashesBeforeQuote", L"p a\\\\\\\"b", {L"p", L"a\\\"b"}},
        SplitCase{"BackslashesWithoutQuoteLiteral", L"p a\\\\b\\", {L"p", L"a\\\\b\\"}},
        SplitCase{"DoubledQuoteInsideQuotes", L"p \"a\"\"b\" c", {L"p", L"a\"b", L"c"}},
        SplitCase{"EmptyQuotedArgument", L"p \"\" x", {L"p", L"", L"x"}},
        SplitCase{"UnclosedQuoteRunsToEnd", L"p \"a b", {L"p", L"a b"}},
        SplitCase{"TrayCompanionLine", L"\"/opt/bank/traywatch\" bankassist 103 102 128 1",
                  {L"/opt/bank/traywatch", L"bankassist", L"103", L"102", L"128", L"1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An argument that QuoteArgument must protect so that it splits back as itself.
struct QuoteCase {
  const char* name;
  std::wstring argument;
};

class QuoteArgumentTest : public ::testing::TestWithParam<QuoteCase> {};

// The quoted form sits between two plain arguments. A quote or a trailing backslash leaking out of
// it would merge with, or split off, " next" and fail the comparison.
TEST_P(QuoteArgumentTest, ComesBackAsOneArgument) {
  std::wstring line = L"prog " + QuoteArgument(GetParam().argument) + L" next";
  EXPECT_EQ(SplitCommandLine(line),
            (std::vector<std::wstring>{L"prog", GetParam().argument, L"next"}));
}

// The hard cases are a trailing backslash, which must not escape the closing quote, and runs of
// backslashes before a quote. These come back intact only if QuoteArgument's output follows the
// splitting rules above. An empty argument must still yield one empty argument.
INSTANTIATE_TEST_SUITE_P(
    Arguments, QuoteArgumentTest,
    ::testing::Values(QuoteCase{"Plain", L"abc"}, QuoteCase{"Empty", L""},
                      QuoteCase{"Blanks", L"http://bank.example/a b?c=d e"},
                      QuoteCase{"Quotes", L"x\" --new-window \"y"},
                      QuoteCase{"TrailingBackslash", L"C:\\dir\\"},
                      QuoteCase{"BackslashBeforeQuote", L"a\\\"b"},
                      QuoteCase{"ManyBackslashes", L"\\\\\\\" \\\\"},
                      QuoteCase{"Chinese", L"岚川 银行"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Vantrel::Platform
