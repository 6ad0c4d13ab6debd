/*
 * Reads the server's JSON reply and decides whether the running build is the latest or which newer
 * builds the page lists. DecideUpdate reads a stable and a beta release, compares their builds
 * with the running one, and has Section write the HTML for each one to show. Text from the reply
 * is escaped on its way into that HTML, and a link appears only if IsDownloadLink accepts it.
 */
#include "UpdateReply.h"

#include <wx/intl.h>
#include <wx/string.h>

#include "PrintfTranslation.h"
#include "bv/json.h"
#include "TrText.h"

namespace {

// Works in a single pass, so the ampersands it writes are not escaped again. Both quote characters
// are covered because the link is placed inside a quoted attribute.
std::wstring EscapeHtml(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'"': out += L"&quot;"; break;
        case L'\'': out += L"&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string_view TrimLineBreaks(std::string_view text)
{
    const auto first = text.find_first_not_of("\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of("\r\n");
    return text.substr(first, last - first + 1);
}

struct Release {
    int build = 0;
    std::wstring link, date;
};

// False when the build or the link is missing or of a kind that is not accepted.
bool ReadRelease(const json_value& reply, const std::string& suffix, Release& out)
{
    if (!reply.Get(UpdateKey(suffix)).GetLong(out.build, true))
        return false;
    if (!reply.Get(UpdateKey(suffix + "_LINK")).GetString(out.link))
        return false;
    // A failed read does not reject the release; the date stays empty and Section leaves out its
    // line.
    reply.Get(UpdateKey(suffix + "_DATE")).GetString(out.date);  // optional
    return true;
}

// `linkEnd` closes the link and the section; `plainEnd` closes a section without a link.
std::wstring Section(const char* heading, const Release& release, const char* linkEnd, const wchar_t* plainEnd)
{
    // The build is widened to long because the headings print it with %ld.
    std::wstring html = wxString::Format(TranslatePrintf(heading), kUpdateMajorVersion, long(release.build))
                            .ToStdWstring();
    if (!release.date.empty())
        html += Tr("<br>Released on: ") + EscapeHtml(release.date);
    if (IsDownloadLink(wxString(release.link).utf8_string()))
        html += Tr("<br>Download it <a href=") + L"\"" + EscapeHtml(release.link) + L"\"" + Tr(linkEnd);
    else
        html += plainEnd;  // not a link we vouch for: the build number stands alone
    return html;
}

}  // namespace

// With platform tag LINUX and major version 9, "_BETA_LINK" gives "LINUX_V9_BETA_LINK".
std::string UpdateKey(std::string_view suffix)
{
    return std::string(kUpdatePlatformTag) + "_V" + std::to_string(kUpdateMajorVersion) + std::string(suffix);
}

bool IsDownloadLink(std::string_view address)
{
    constexpr std::string_view scheme = "https://";
    if (address.size() < scheme.size())
        return false;
    // Folds ASCII letters only, so the comparison does not depend on the locale.
    auto lower = [](std::string_view s) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return out;
    };
    if (lower(address.substr(0, scheme.size())) != scheme)
        return false;
    const std::string_view rest = address.substr(scheme.size());
    const std::string_view host = kDownloadHost;
    if (rest.size() < host.size() || lower(rest.substr(0, host.size())) != host)
        return false;
    if (rest.size() > host.size() && rest[host.size()] != '/')
        return false;  // a port, user part or longer host name
    // These characters could end the attribute or be read differently by a browser; a backslash,
    // for one, is often treated as a slash.
    for (unsigned char c : rest)
        if (c <= ' ' || c == 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\')
            return false;
    return true;
}

UpdateOutcome DecideUpdate(long runningBuild, std::string_view reply)
{
    UpdateOutcome outcome;
    json_value json;
    if (!json.Parse(std::string(TrimLineBreaks(reply))) || !json.IsObject())
        return outcome;
    Release stable, beta;
    // Both releases are required: a reply without a usable beta entry stays Unreadable even if its
    // stable entry is complete.
    if (!ReadRelease(json, "", stable) || !ReadRelease(json, "_BETA", beta))
        return outcome;

    const long b = runningBuild, s = stable.build, t = beta.build;
    if (b >= s && b >= t) {
        outcome.kind = UpdateOutcome::Kind::Latest;
        return outcome;
    }
    outcome.kind = UpdateOutcome::Kind::Page;
    if (b < s)
        outcome.html += Section("<center><h3>Brenvik V%d Build %ld Stable</h3>", stable, "> here </a><br><br></center>",
                                L"<br><br></center>");
    // When beta and stable carry the same build, only the stable section is shown. Running 100
    // with both at 120 gives one section; running 110 with stable 100 and beta 120 gives the beta
    // alone.
    if (b < t && t != s)
        outcome.html += Section("<center><h3>Brenvik V%d Build %ld Beta</h3>", beta, "> here </a></center>", L"</center>");
    return outcome;
}
