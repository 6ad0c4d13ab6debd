/*
 * Decides from the text of an address whether a dialog may follow it. IsAllowedNavigation accepts
 * the blank page, web addresses and files under the program's own folder. For the last, FilePath
 * unescapes the address and IsPageInFolder resolves both paths on disk before comparing them part
 * by part, so the file system is consulted as well.
 */
#include "WebAddressRules.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <system_error>

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // The casts matter: tolower is undefined for negative char values, which UTF-8
               // bytes can be.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The path of a file address, unescaped; nothing for a malformed one or one
// naming another host.
std::optional<std::string> FilePath(std::string_view address)
{
    std::string_view rest;
    if (StartsWithNoCase(address, "file:///"))
        rest = address.substr(7);
    else if (StartsWithNoCase(address, "file://localhost/"))
        rest = address.substr(16);
    else
        return std::nullopt;
    // The query and fragment are cut before unescaping, so an escaped "%23" remains a "#" in the
    // file name.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Both digits must exist, so a trailing "%4" is malformed. "%20" gives 2 and 0, hence
        // character 32; "%00" is refused because a zero byte would end the path early in system
        // calls.
        const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? HexValue(rest[i + 2]) : -1;
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

}  // namespace

bool IsWebAddress(std::string_view address)
{
    const size_t prefix = StartsWithNoCase(address, "https://") ? 8 : StartsWithNoCase(address, "http://") ? 7 : 0;
    if (prefix == 0 || address.size() == prefix)
        return false;
    return std::none_of(address.begin(), address.end(), [](char ch) {
        const unsigned char c = static_cast<unsigned char>(ch);
        return c <= 0x20 || c == 0x7F;
    });
}

bool IsPageInFolder(std::string_view address, const std::filesystem::path& folder)
{
    const std::optional<std::string> path = FilePath(address);
    if (!path || folder.empty())
        return false;
    std::error_code error;
    // Unescaping has already turned "%2e%2e" into "..", so it is resolved here too. The weak form
    // also accepts a page that does not exist.
    const std::filesystem::path page = std::filesystem::weakly_canonical(*path, error);
    if (error)
        return false;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return false;
    // Comparing whole parts instead of characters keeps "/app/pages2/x" out of "/app/pages": the
    // parts "pages2" and "pages" differ. The folder itself counts as inside.
    const auto [rootEnd, pageAt] = std::mismatch(root.begin(), root.end(), page.begin(), page.end());
    // Every part of the folder must lead the page's path; an empty last part
    // comes from a folder written with its trailing separator.
    return rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty());
}

bool IsAllowedNavigation(std::string_view address, const std::filesystem::path& ownPages)
{
    return address == "about:blank" || IsWebAddress(address) || IsPageInFolder(address, ownPages);
}

// The match is case-sensitive and at the very end, so a query after "/close/" prevents it.
bool IsCloseAddress(std::string_view address)
{
    constexpr std::string_view close = "/close/";
    return address.size() >= close.size() && address.substr(address.size() - close.size()) == close;
}
