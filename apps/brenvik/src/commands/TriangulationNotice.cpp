#include "commands/TriangulationNotice.h"

#include <memory>

#include <wx/app.h>

#include "bv/InternalCheck.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "commands/PolledWorker.h"
#include "commands/ReliefMeshWork.h"
#include "dlgButtonDialog.h"
#include "../TrText.h"

namespace triangulation_notice {

// How long the GUI thread waits for the worker between two turns of the
// toolkit: short enough that the notice and the view feel live.
constexpr int kPollMs = 25;

// The notice as the display the poll updates: it has no bar, it lets the
// toolkit handle what is pending, and it says stop once one of its buttons
// has hidden it.
class NoticeDisplay : public bvProgressBar {
public:
    explicit NoticeDisplay(wxDialog& notice) : notice(notice) {}

    bool Update(unsigned) override
    {
        wxTheApp->Yield(true);
        return notice.IsShown();
    }
    void Done() override {}
    void Show() override {}
    void Hide() override {}
    // The notice keeps its one message.
    void SetMessage(std::wstring) override {}
    bool IsShown() override { return notice.IsShown(); }
    void SetRange(int, int, std::wstring) override {}
    void StartMulti(int, std::wstring) override {}
    std::shared_ptr<bvProgressBar> GetNextProgress() override { return nullptr; }

private:
    wxDialog& notice;
};

}  // namespace triangulation_notice

NoticedTriangulation TriangulateBehindNotice(wxWindow* parent, const bvReliefModel& relief, double tolerance,
                                             PreviewHandover& previews, const std::function<void()>& eachPoll)
{
    auto* notice = new dlgButtonDialog(parent, dlgButtonDialog::kDefaultId, TrWx("Generic Dialog"),
                                       wxDefaultPosition, wxSize(400, 300), dlgButtonDialog::kDefaultStyle);
    const int saveNowId = notice->AddButton(TrWx("Save Now"));
    const int stopId = notice->AddButton(TrWx("Stop"));
    notice->SetText(TrWx("Save as 3D"), TrWx("Triangulating Geometry..."));
    notice->EnableCloseBox(false);
    notice->Show();

    NoticedTriangulation result;
    const std::shared_ptr<bv::progress> progress = bv::progress::Create();
    triangulation_notice::NoticeDisplay display(*notice);
    const PolledRun run = RunPolled(
        display, progress, triangulation_notice::kPollMs,
        [&] { result.made = TriangulateOnWorker(relief, tolerance, *progress, 0.0, 1.0, previews); },
        ToUtf8(TrWx("Save as 3D").ToStdWstring()), eachPoll);
    result.why = FailureText(run.failure);
    // A press closed the notice, so the user saw it heard: it is honoured
    // whenever it came, after the refinement's last pass included, up to the
    // notice's last answer (no event is handled after that).
    if (run.cancelled && !notice->IsShown()) {
        const int pressed = notice->GetReturnCode();
        BV_VERIFY(pressed == saveNowId || pressed == stopId, "a button of the notice ended the triangulation");
        result.stopped = true;
        result.saveNow = pressed == saveNowId;
    }
    notice->Hide();
    notice->Destroy();
    return result;
}
