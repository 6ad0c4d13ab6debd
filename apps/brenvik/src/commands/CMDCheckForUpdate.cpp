/*
 * Fetches the update information over HTTPS, compares it with this build's number and shows an
 * error, an up-to-date message or an HTML page. Fetch builds the request and blocks the GUI thread
 * until the reply is in; Run then turns reply and outcome into a single window. Each of these
 * endings returns true, a failed connection included.
 */
#include "commands/CMDCheckForUpdate.h"

#include <memory>

#include <spdlog/spdlog.h>
#include <wx/app.h>
#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "BuildInfo.h"
#include "HttpsGet.h"
#include "MainFrame.h"
#include "PrintfTranslation.h"
#include "UpdateReply.h"
#include "dlgHtml.h"
#include "../TrText.h"

namespace {

constexpr wxWindowID kUpdatePageId = 10026;

UpdateServerOverride& Override()
{
    static UpdateServerOverride server;
    return server;
}

// The host name is appended directly, so the English text has to end in a space.
void ShowError(const char* english)
{
    wxMessageBox(TrWx(english) + wxString::FromUTF8(kUpdateHost), TrWx("Error"), wxOK | wxCENTRE, nullptr);
}

HttpsReply Fetch()
{
    HttpsRequest request;
    request.host = kUpdateHost;
    request.path = kUpdatePath;
    const UpdateServerOverride& server = Override();
    // An override with an empty connect value is ignored as a whole; otherwise host and path stay
    // as set above.
    if (!server.connect.empty()) {
        request.connect = server.connect;
        request.port = server.port;
        request.caFile = server.caFile;
        request.timeout = server.timeout;
    }
    // The notice lives while the GUI thread waits for the answer.
    wxBusyInfo busy(TrWx("Contacting ") + wxString::FromUTF8(kUpdateHost));
    wxTheApp->Yield(true);
    return HttpsGet(request);
}

}  // namespace

void SetUpdateServerForTests(const UpdateServerOverride& server) { Override() = server; }

bool CCMDCheckForUpdate::Run(CBrenvik*, CBrenvikDoc*, json_value&)
{
    CCommandGuard guard(this);
    const HttpsReply reply = Fetch();
    if (reply.status == HttpsReply::Status::Failed) {
        spdlog::warn("Update check: {}", reply.error);
        ShowError("Couldn't connect to ");
        return true;
    }
    // A reply that is neither Failed nor Ok gets a default outcome, its body unread.
    const UpdateOutcome outcome = reply.status == HttpsReply::Status::Ok ? DecideUpdate(GetBuildNumber(), reply.body)
                                                                         : UpdateOutcome{};
    switch (outcome.kind) {
    case UpdateOutcome::Kind::Unreadable:
        ShowError("Couldn't read the update information from ");
        return true;
    case UpdateOutcome::Kind::Latest:
        wxMessageBox(wxString::Format(TranslatePrintf("You have the latest release of Brenvik V%d"),
                                      kUpdateMajorVersion),
                     TrWx("Check for Updates"), wxOK | wxCENTRE, nullptr);
        return true;
    case UpdateOutcome::Kind::Page: break;
    }
    // wxWidgets windows are to be released through Destroy, hence the custom deleter, which also
    // runs if showing the page throws.
    std::unique_ptr<dlgHtml, void (*)(dlgHtml*)> page(
        new dlgHtml(GetMainFrame(), kUpdatePageId, TrWx("Check for Updates"), wxDefaultPosition, wxSize(400, 300),
                    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
        [](dlgHtml* dialog) { dialog->Destroy(); });
    page->SetPage(outcome.html);
    page->ShowModal();
    return true;
}
