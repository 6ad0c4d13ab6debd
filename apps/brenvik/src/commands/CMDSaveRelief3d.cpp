#include "CMDSaveRelief3d.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "MainFrameWindow.h"
#include "SavePathExtension.h"
#include "ViewSwitchHooks.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/ReliefModel.h"
#include "brenvik/ReliefTriangulation.h"
#include "bv/FileWriter3d.h"
#include "bv/Polyline.h"
#include "bv/dimension.h"
#include "bv/progress.h"
#include "commands/ReliefMeshWork.h"
#include "commands/SaveBehindProgress.h"
#include "commands/TriangulationNotice.h"
#include "dlgButtonDialog.h"
#include "dlgTriangulate.h"
#include "view/GLColor.h"
#include "view/Scene2.h"
#include "../TrText.h"

namespace {

void ShowSaveError(const wxString& message)
{
    wxMessageBox(message, TrWx("Error"), wxOK | wxCENTRE, nullptr);
}

MeshPathPrompt& PathPrompt()
{
    static MeshPathPrompt prompt;
    return prompt;
}

// The chosen path, empty when cancelled. The working folder stays as it is:
// nothing here or elsewhere should depend on where a prompt last looked.
std::wstring AskForMeshPath()
{
    const wxString message = TrWx("Select a file");
    const wxString wildcard =
        TrWx("Stereo Lithography File") + " (*.stl)|*.stl|" + TrWx("DXF File") + " (*.dxf)|*.dxf";
    if (PathPrompt())
        return PathPrompt()(message.ToStdWstring(), wildcard.ToStdWstring());
    wxFileDialog dialog(nullptr, message, wxEmptyString, wxEmptyString, wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return L"";
    return SavePathOf(dialog, dialog.GetPath().ToStdWstring());
}

void FloorTo4Decimals(Dimension& d) { d.SetValue(std::floor(d.GetValue() * 10000.0) / 10000.0); }

// The mesh is written beside the old file on the worker behind a progress
// window and goes in once that window's Cancel is gone: a mesh of millions of
// triangles takes seconds. False after telling the user; a Cancel is no
// failure.
bool WriteMesh(bv::FileWriter3d& writer, const std::wstring& path, DelaunaySubdivision& mesh)
{
    bool opened = true;
    const SavedBehindProgress run = SaveBehindProgress(
        TrWx("Save as 3D").ToStdWstring(),
        [&](const std::shared_ptr<bv::progress>& progress) {
            return WriteMeshOnWorker(mesh, writer, path, *progress, 0.0, opened);
        },
        [&] { return writer.Close(); });
    if (run.saved || run.cancelled)
        return true;
    if (!run.why.empty())
        ShowSaveError(run.why);
    else
        ShowSaveError(opened ? TrWx("Couldn't write the file") : TrWx("Couldn't open file for writing"));
    return false;
}

void YieldToToolkit() { wxTheApp->Yield(true); }

// The live preview: every inner edge as one white polylines object.
class MeshPreview {
public:
    ~MeshPreview() { Remove(); }

    void Show(const std::vector<CPolylinef>& edges)
    {
        Remove();
        id = scene2::object_table::Get().AddPolylines(edges, GLColor(1, 1, 1, 1));
        RefreshViewIfShown();
    }

    // Shows the picture the worker put since the last look, if any.
    void ShowHandedOver(PreviewHandover& handover)
    {
        std::vector<CPolylinef> edges;
        if (handover.Take(edges))
            Show(edges);
    }

    void Remove()
    {
        if (id != scene2::kNoObject)
            scene2::object_table::Get().Remove(id);
        id = scene2::kNoObject;
    }

private:
    std::uint32_t id = scene2::kNoObject;
};

} // namespace

void SetMeshPathPrompt(MeshPathPrompt prompt) { PathPrompt() = std::move(prompt); }

CCMDSaveRelief3d::CCMDSaveRelief3d() { Register(); }

CCMDSaveRelief3d::~CCMDSaveRelief3d() = default;

bool CCMDSaveRelief3d::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    auto relief = doc ? std::dynamic_pointer_cast<bvReliefModel>(doc->GetGeometry()) : nullptr;
    if (!relief || relief->GetWidth() == 0 || relief->GetHeight() == 0)
        return false;

    const Dimension minimum = Dimension::FromMM(0.01);
    const Dimension maximum = minimum * 1000.0;
    Dimension value = minimum * 20.0;
    // Unset until the first triangulation, so the first Preview or Save always computes one.
    Dimension last = Dimension::FromMM(0);
    last.SetValue(BV_UNSET_VALUE);
    triangulation.reset();

    dlgButtonDialog question;
    question.SetText(TrWx("Save as 3D"), TrWx("Select type of file:"));
    const int fastId = question.AddButton(TrWx("Faster but Larger"));
    const int slowId = question.AddButton(TrWx("Slower but Smaller"));
    const int choice = question.ShowModal();
    if (choice == fastId) {
        const std::wstring path = AskForMeshPath();
        return path.empty() || relief->SaveGrid(path);
    }
    if (choice != slowId)
        return true;

    wxWindow* mainWindow = GetMainFrameWindow();
    auto* dialog = new dlgTriangulate(mainWindow, dlgTriangulate::kDialogId, TrWx("Save As 3D"), wxDefaultPosition,
                                      wxSize(400, 300), wxDEFAULT_DIALOG_STYLE);
    MeshPreview preview;
    PreviewHandover handover;
    bool result = true;
    for (;;) {
        SetExclusiveView(triangulation != nullptr);

        dialog->ShowWithLimits(minimum, maximum, value);
        while (dialog->IsShown()) {
            wxMilliSleep(10);
            YieldToToolkit();
        }
        const int code = dialog->GetReturnCode();
        if (code == wxID_CANCEL)
            break;
        bool save = code == wxID_OK;
        const Dimension tolerance = dialog->GetTolerance();

        bool stopped = false;
        double largest = -1.0;
        if (!last.IsSet() || tolerance != last) {
            triangulation.reset();
            SetExclusiveView(true);
            // A large relief takes seconds to minutes: the refinement runs on
            // the worker while the notice answers, and the preview is shown
            // as the worker hands it over.
            NoticedTriangulation noticed = TriangulateBehindNotice(
                mainWindow, *relief, tolerance.GetMM(), handover, [&] { preview.ShowHandedOver(handover); });
            if (!noticed.why.empty()) {
                // Stopped short of memory: said, and the next Preview or Save
                // computes again.
                ShowSaveError(noticed.why);
                preview.Remove();
                last.SetValue(BV_UNSET_VALUE);
                continue;
            }
            triangulation = std::move(noticed.made.triangulation);
            stopped = noticed.stopped;
            largest = noticed.made.largestError;
            if (stopped)
                save = noticed.saveNow;
        }

        if (stopped) {
            if (largest > 0) {
                value = Dimension::FromMM(largest);
            } else {
                Point low, high;
                relief->GetExtents(low, high);
                value = Dimension::FromMM(high.z - low.z);
            }
            last = value;
        } else {
            last = tolerance;
            value = last;
        }
        FloorTo4Decimals(value);
        FloorTo4Decimals(last);
        if (!save)
            continue;

        const std::wstring path = AskForMeshPath();
        if (path.empty())
            break;
        auto writer = bv::CreateFileWriter3d(path);
        if (!writer) {
            ShowSaveError(TrWx("Invalid file extension"));
            continue;
        }
        if (triangulation)
            result = WriteMesh(*writer, path, *triangulation);
        break;
    }
    dialog->Destroy();
    preview.Remove();
    SetExclusiveView(false);
    RefreshViewIfShown();
    triangulation.reset();
    return result;
}
