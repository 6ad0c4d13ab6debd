// Which addresses the HTML and web-page dialogs may follow or hand on.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "WebAddressRules.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(WebAddressRules, OnlyHttpAndHttpsAreWebAddresses)
{
    const struct {
        const char* address;
        bool web;
    } cases[] = {
        {"https://example.org/download", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/", true},
        {"https://", false},
        {"https://a b.org", false},
        {"https://x.org/\n-y", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"brenvik-update://run", false},
        {"ftp://example.org/f", false},
        {"mailto:a@b.c", false},
        {"download.html", false},
        {"/usr/bin/xterm", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(c.address), c.web) << c.address;
}

// A file address is judged by where it leads after decoding and link resolution, not by its text.
// A missing file is no ground for refusal: help/close/ is never created here, yet it is allowed.
TEST(WebAddressRules, FileAddressesMustStayInTheOwnPagesFolder)
{
    TempDir dir;
    const fs::path web = dir.path() / "web";
    fs::create_directories(web / "help");
    std::ofstream(web / "help" / "start.html") << "<p>start</p>";
    // This file really exists beside the web folder, so the refusals below cannot be put down to a
    // missing target.
    std::ofstream(dir.path() / "secret.txt") << "secret";
    // The link points at the parent of web, so web/out/secret.txt begins with the allowed folder
    // as text but resolves to the secret file outside it.
    fs::create_directory_symlink(dir.path(), web / "out");
    const std::string root = "file://" + web.string();

    // The escaped case decodes to web/help/../../secret.txt, two steps up from help and so outside
    // web. An encoded dot in "start%2Ehtml" is harmless and passes, but a zero byte (%00) or a
    // malformed escape (%zz) refuses the whole address.
    const struct {
        std::string address;
        bool allowed;
    } cases[] = {
        {"about:blank", true},
        {"https://example.org/page", true},
        {root + "/help/start.html", true},
        {root + "/help/start.html?tab=2#top", true},
        {root + "/help/close/", true},  // a page that ends the dialog
        {"file://localhost" + web.string() + "/help/start.html", true},
        {root + "/help/start%2Ehtml", true},
        {root + "/../secret.txt", false},
        {root + "/help/%2e%2e/%2e%2e/secret.txt", false},
        {root + "/out/secret.txt", false},  // a link leading outside
        {root + "/help/start.html%00.png", false},
        {root + "/help/start.html%zz", false},
        {"file:///etc/passwd", false},
        {"file://otherhost" + web.string() + "/help/start.html", false},
        {"file:" + web.string() + "/help/start.html", false},
        {"file://" + web.string() + "x/help/start.html", false},  // a sibling whose name begins the same
        {"javascript:alert(1)", false},
        {"about:config", false},
        {"data:text/html,<p>x</p>", false},
        {"brenvik-update://run", false},
        {"help/start.html", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAllowedNavigation(c.address, web), c.allowed) << c.address;
    // Written with its trailing separator, the folder is the same folder.
    EXPECT_TRUE(IsAllowedNavigation(root + "/help/start.html", web.string() + "/"));
    // With an empty folder no file address can be inside it, so the address accepted just above is
    // now refused.
    EXPECT_FALSE(IsAllowedNavigation(root + "/help/start.html", fs::path()));
}

// The match is on the exact final characters "/close/", case included. "close/" fails for want of
// the leading slash, and a query or fragment after it means the address no longer ends that way.
TEST(WebAddressRules, OnlyATrailingCloseEndsTheDialog)
{
    const struct {
        const char* address;
        bool close;
    } cases[] = {
        {"https://example.org/close/", true}, {"file:///opt/brenvik/web/close/", true}, {"/close/", true},
        {"https://example.org/close", false}, {"https://example.org/CLOSE/", false},
        {"https://example.org/close/?q=1", false}, {"https://example.org/close/#x", false},
        {"close/", false},                     {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsCloseAddress(c.address), c.close) << c.address;
}

}  // namespace
