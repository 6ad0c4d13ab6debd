// What the update server's reply means: the four outcomes of the build
// comparison, the kinds of value accepted, and what of the reply may reach the
// page.

#include <gtest/gtest.h>

#include <string>

#include <wx/string.h>

#include "UpdateReply.h"

namespace {

using Kind = UpdateOutcome::Kind;
// The builds in the tables are chosen around this number: 50 and 54 are older, 56 and 57 newer.
constexpr long kRunning = 55;

// A reply with the platform's keys; the values are JSON texts as sent.
std::string Reply(const std::string& stable, const std::string& beta, const std::string& stableDate = "\"2026-01-02\"",
                  const std::string& betaLink = "\"https://www.brenvik.com/beta.deb\"")
{
    // The object is put together as text, so a caller can send a token of the wrong type, such as
    // null, true or 56.9. A text value must therefore bring its own quotes.
    std::string r = "{";
    r += "\"" + UpdateKey("") + "\":" + stable + ",";
    r += "\"" + UpdateKey("_LINK") + "\":\"https://www.brenvik.com/stable.deb\",";
    r += "\"" + UpdateKey("_DATE") + "\":" + stableDate + ",";
    r += "\"" + UpdateKey("_BETA") + "\":" + beta + ",";
    // An empty betaLink leaves the key out of the reply, which is a different case from sending an
    // empty text.
    if (!betaLink.empty())
        r += "\"" + UpdateKey("_BETA_LINK") + "\":" + betaLink + ",";
    // This member is written in every reply and has no comma after it, so the object stays well
    // formed with or without the beta link.
    r += "\"" + UpdateKey("_BETA_DATE") + "\":\"2026-02-03\"}";
    return r;
}

// The page is wide text, so the needle is converted from UTF-8 first; the search for accented
// letters depends on it.
bool Has(const std::wstring& html, const char* text) { return html.find(wxString::FromUTF8(text).ToStdWstring()) != std::wstring::npos; }

// Reply() builds its keys through UpdateKey, so a wrong tag would go unnoticed there. The literal
// names are pinned here.
TEST(UpdateReply, KeysUseTheLinuxTag)
{
    EXPECT_EQ(UpdateKey(""), "LINUX_V9");
    EXPECT_EQ(UpdateKey("_BETA_LINK"), "LINUX_V9_BETA_LINK");
}

// With build 55 running, 55/57 offers the beta alone, while 56/56 offers only the stable build,
// since a beta must also be newer than the stable one to be shown.
TEST(UpdateReply, DecidesFromTheRunningBuildAndTheReply)
{
    struct Case {
        const char* what;
        std::string reply;
        Kind kind;
        const char* shown;      // in the page
        const char* notShown;   // not in the page
    };
    // Digits at the start of a text count, so "56abc" is 56, and a fraction is cut, so 56.9 is 56.
    // A text without digits, or true, counts as nothing newer than 55. The value 2147483648 is one
    // more than a 32-bit int holds. A missing or mistyped beta link makes the whole reply
    // unreadable, even where the beta would not be shown.
    const Case cases[] = {
        {"both equal to the running build", Reply("55", "55"), Kind::Latest, "", ""},
        {"both older", Reply("50", "54"), Kind::Latest, "", ""},
        {"beta equal to a newer stable", Reply("56", "56"), Kind::Page, "Brenvik V9 Build 56 Stable", "Beta"},
        {"newer beta alone", Reply("55", "57"), Kind::Page, "Brenvik V9 Build 57 Beta", "Stable"},
        {"newer stable, older beta", Reply("56", "54"), Kind::Page, "Build 56 Stable", "Beta"},
        {"blank lines before, a break after", "\r\n\n\r\n" + Reply("56", "56") + "\n", Kind::Page,
         "Build 56 Stable", ""},
        {"empty stable date", Reply("56", "56", "\"\""), Kind::Page, "Build 56 Stable", "Released on"},
        {"date not a text", Reply("56", "56", "12"), Kind::Page, "Build 56 Stable", "Released on"},
        {"build as text with digits", Reply("\"56abc\"", "0"), Kind::Page, "Build 56 Stable", ""},
        {"build as text without digits", Reply("\"abc\"", "\"abc\""), Kind::Latest, "", ""},
        {"build as true", Reply("true", "true"), Kind::Latest, "", ""},
        {"build as a fraction", Reply("56.9", "0"), Kind::Page, "Build 56 Stable", ""},
        {"no beta link, newer stable", Reply("56", "56", "\"d\"", ""), Kind::Unreadable, "", ""},
        {"beta link not a text", Reply("56", "56", "\"d\"", "7"), Kind::Unreadable, "", ""},
        {"build null", Reply("null", "56"), Kind::Unreadable, "", ""},
        {"build beyond an int", Reply("2147483648", "56"), Kind::Unreadable, "", ""},
        {"not JSON", "<html>Bad gateway</html>", Kind::Unreadable, "", ""},
        {"empty", "\r\n", Kind::Unreadable, "", ""},
        {"JSON but not an object", "[1,2]", Kind::Unreadable, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UpdateOutcome outcome = DecideUpdate(kRunning, c.reply);
        EXPECT_EQ(outcome.kind, c.kind);
        if (*c.shown) {
            EXPECT_TRUE(Has(outcome.html, c.shown)) << outcome.html;
        }
        // An empty text is found in any string, so without this test each row that leaves notShown
        // empty would fail.
        if (*c.notShown) {
            EXPECT_FALSE(Has(outcome.html, c.notShown)) << outcome.html;
        }
    }
}

TEST(UpdateReply, NewerStableAndBetaShowBothSectionsWithTheirLinksAndDates)
{
    const std::wstring html = DecideUpdate(kRunning, Reply("56", "57")).html;
    const auto stable = html.find(L"Build 56 Stable"), beta = html.find(L"Build 57 Beta");
    // npos is the largest value of its type, so a missing beta section would pass the order check
    // below unless both finds are asserted first.
    ASSERT_NE(stable, std::wstring::npos);
    ASSERT_NE(beta, std::wstring::npos);
    EXPECT_LT(stable, beta);
    EXPECT_TRUE(Has(html, "Released on: 2026-01-02"));
    EXPECT_TRUE(Has(html, "<a href=\"https://www.brenvik.com/stable.deb\"> here </a>"));
    EXPECT_TRUE(Has(html, "<a href=\"https://www.brenvik.com/beta.deb\"> here </a>"));
}

TEST(UpdateReply, ValuesFromTheReplyAreEscapedAndForeignLinksDropped)
{
    const std::string reply = "{\"LINUX_V9\":56,\"LINUX_V9_LINK\":\"https://evil.example/x.exe\","
                              "\"LINUX_V9_DATE\":\"<script>alert(1)</script> & \\u00e9t\\u00e9\","
                              "\"LINUX_V9_BETA\":57,\"LINUX_V9_BETA_LINK\":\"https://www.brenvik.com/a\\\"b\","
                              "\"WIN_V9\":99,\"WIN_V9_LINK\":\"https://www.brenvik.com/setup.exe\"}";
    const UpdateOutcome outcome = DecideUpdate(kRunning, reply);
    // The kind is asserted first because the searches for absent text would also succeed on an
    // empty page.
    ASSERT_EQ(outcome.kind, Kind::Page);
    EXPECT_TRUE(Has(outcome.html, "&lt;script&gt;alert(1)&lt;/script&gt; &amp; été")) << outcome.html;
    EXPECT_FALSE(Has(outcome.html, "<script>"));
    EXPECT_FALSE(Has(outcome.html, "evil.example"));
    // The stable link names a foreign host. The beta link has the right host but holds a quote,
    // which would end the href attribute early. Both builds are still announced, without a link.
    EXPECT_FALSE(Has(outcome.html, "href")) << "neither link is one we vouch for";
    EXPECT_FALSE(Has(outcome.html, "99")) << "another platform's build is not read";
    EXPECT_TRUE(Has(outcome.html, "Build 56 Stable"));
    EXPECT_TRUE(Has(outcome.html, "Build 57 Beta"));
}

TEST(UpdateReply, OnlyHttpsLinksOnTheDownloadHostAreOffered)
{
    struct Case {
        const char* address;
        bool offered;
    };
    // The scheme and host match in either case, but the host must match as a whole: a longer name,
    // a port, or an @ that turns the expected name into user information is refused. So is an
    // address with a space or an angle bracket.
    const Case cases[] = {
        {"https://www.brenvik.com/stable.deb", true},
        {"HTTPS://WWW.Brenvik.com/x", true},
        {"https://www.brenvik.com", true},
        {"http://www.brenvik.com/stable.deb", false},
        {"https://www.brenvik.com.evil.example/x", false},
        {"https://www.brenvik.com@evil.example/x", false},
        {"https://www.brenvik.com:8443/x", false},
        {"https://evil.example/www.brenvik.com", false},
        {"https://www.brenvik.com/a b", false},
        {"https://www.brenvik.com/a>b", false},
        {"file:///usr/bin/xterm", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDownloadLink(c.address), c.offered) << c.address;
}

}  // namespace
