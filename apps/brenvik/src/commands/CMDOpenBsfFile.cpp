/*
 * Builds a polygon model from a BSF file away from the document and installs it only when
 * complete. Run settles the filename and unsaved changes, a worker fills the vertex and group
 * lists and turns them into objects through MakeBsfModel, and run.Take then carries out the
 * install step. A model without objects goes through Take too, but installs nothing and ends in a
 * message.
 */
#include "CMDOpenBsfFile.h"

#include <wx/intl.h>

#include "OpenedModel.h"
#include "PolledWorker.h"
#include "UnsavedChanges.h"
#include "brenvik/BsfReader.h"
#include "brenvik/PolygonModel.h"
#include "bv/PolygonObject.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/GuiPlatform.h"

namespace {

constexpr int kBsfPart = 0;
// Faces between two looks at the cancel.
constexpr std::size_t kFacesPerPoll = 4096;

CFace2 MakeFace(const Point& a, const Point& b, const Point& c)
{
    // Counter-clockwise corners give a normal towards the viewer: (0,0,0), (1,0,0), (0,1,0) give
    // (0,0,1).
    Point normal = (c - b).Cross(a - b);
    const double length = normal.Length();
    // A face without area keeps its zero normal, since dividing by its length would spoil it.
    if (length > 0)
        normal = normal / length;
    return CFace2(a, b, c, normal);
}

}  // namespace

std::shared_ptr<CPolygonModel2> MakeBsfModel(const BsfData& data, bv::progress* progress)
{
    auto model = std::make_shared<CPolygonModel2>();
    const std::vector<Point>& v = data.vertices;
    for (const BsfGroup& group : data.groups) {
        // Polylines of a group without faces are dropped with it.
        if (group.faces.empty())
            continue;
        std::vector<CFace2> faces;
        faces.reserve(group.faces.size());
        for (const IndexedFace& f : group.faces) {
            // The count restarts with each group, so even a one-face group looks at the cancel
            // once.
            if (progress && faces.size() % kFacesPerPoll == 0)
                progress->CheckCancel();
            faces.push_back(MakeFace(v[f.i0], v[f.i1], v[f.i2]));
        }
        std::vector<CPolylinef> open, closed;
        for (const std::vector<int>& indices : group.polylines) {
            CPolylinef polyline;
            // Closed means the first index is repeated last: 4,7,9,4 is closed, 4,7,9 open.
            // Indices are compared, not coordinates, and the list must not be empty.
            for (int i : indices)
                polyline.Add(v[i]);
            (indices.front() == indices.back() ? closed : open).push_back(std::move(polyline));
        }
        model->AddObject(MakePolygonObject(kBsfPart, std::move(faces), std::move(open), std::move(closed)));
    }
    return model;
}

bool CCMDOpenBsfFile::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    CCommandGuard guard(this);
    std::wstring filename;
    args.Get("filename").GetString(filename);
    if (filename.empty())
        filename = AskForModelFile("BSF files (*.bsf)|*.bsf");
    if (filename.empty() || !MayDiscardDocument(doc))
        return false;

    // Read and built aside on a worker: a Cancel, or the memory watch, leaves
    // the document as it was.
    BsfData data;
    std::shared_ptr<CPolygonModel2> model;
    const std::wstring title = wxGetTranslation("Opening the BSF file").ToStdWstring();
    PolledRun run = RunBehindPopupProgress(title, [&](const std::shared_ptr<bv::progress>& progress) {
        ReadBsfFile(data, ToUtf8(filename), progress.get());
        model = MakeBsfModel(data, progress.get());
    }, kModelWorkShare);
    // Tested before the failure, so a cancelled run ends without a message.
    if (run.cancelled)
        return false;
    if (run.failure) {
        GetPlatform()->MessageBox(FailureText(run.failure) + L"\n" + filename,
                                  wxGetTranslation("BSF Load Error").ToStdWstring());
        return false;
    }
    const bool empty = model->GetObjectCount() == 0;
    OpenedView view;
    if (!run.Take(
            [&] {
                if (empty)
                    return;
                view.Offer();
                InstallOpenedModel(*doc, model, false, filename);
            },
            view.Step(empty ? nullptr : model)))
        return false;
    if (empty) {
        // Silence here would leave the user guessing why nothing appeared.
        const bool opened = !data.groups.empty();
        // Groups that all lack faces give the "no triangles" text; no groups at all gives "could
        // not open".
        GetPlatform()->MessageBox(
            (opened ? wxGetTranslation("The file contained no triangles:") : wxGetTranslation("Could not open the file:"))
                    .ToStdWstring() + L"\n" + filename,
            wxGetTranslation("BSF Load Error").ToStdWstring());
        return false;
    }
    return true;
}
