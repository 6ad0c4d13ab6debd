#include "CMDMoveSupports.h"

#include <algorithm>

#include <wx/busyinfo.h>
#include <wx/intl.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include "Brenvik.h"
#include "CommandView.h"
#include "MainFrame.h"
#include "PreferenceStore.h"
#include "SupportPointing.h"
#include "SupportWindows.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "bv/Matrix.h"
#include "bv/PolygonObjectUtils.h"
#include "camlib/Stock.h"
#include "commands/PolledWorker.h"
#include "view/GLEngine.h"
#include "../TrText.h"

namespace {

// Cells along the longer side of the objects' box when tracing the outlines.
constexpr int kOutlineResolution = 8000;
// Closer than this, a click's two ends give a bar without a direction.
constexpr double kSameEndsMM = 1e-6;
// The outlines lie up to a raster cell off the part's true edge, so a bar
// shorter than two cells spans no real gap between the part and the stock.
constexpr double kShortestBarCells = 2.0;

bool RefuseSupports(const char* message, const char* title)
{
    GetPlatform()->MessageBox(Tr(message), Tr(title));
    return false;
}

CJob* DocumentJob()
{
    CBrenvikDoc* doc = GetController().GetDoc();
    return doc ? doc->GetJob().get() : nullptr;
}

void SayNoRoomForSupport()
{
    GetPlatform()->MessageBox(Tr("No support can be placed here: the stock leaves no room around the part.\n"
                                 "Give the stock margins around the part to make room for supports."),
                              Tr("Warning"));
}

void RedrawView()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->RefreshView();
    RedrawCommandView();
}

// The three preferences in the unit the interface shows.
Dimension StoredLength(const char* key, bool displayMM)
{
    Dimension value = Dimension::FromInch(0);
    CBrenvik::GetPrefs().GetDimension(key, value);
    value.ToUnit(displayMM ? Dimension::kMM : Dimension::kInch);
    return value;
}

// Removes the view hook, the preview and the model pointer however placing ends.
class PlacingScope {
public:
    PlacingScope(UICallback* hook, CPolygonModel2*& model, bv::scene_handle& preview)
        : hook(hook), model(model), preview(preview)
    {
        if (CGLEngine* engine = GetCommandViewEngine())
            engine->SetUICallback(hook);
    }
    ~PlacingScope()
    {
        if (CGLEngine* engine = GetCommandViewEngine(); engine && engine->GetUICallback() == hook)
            engine->SetUICallback(nullptr);
        model = nullptr;
        preview.reset();
        RedrawView();
    }
    PlacingScope(const PlacingScope&) = delete;
    PlacingScope& operator=(const PlacingScope&) = delete;

private:
    UICallback* hook;
    CPolygonModel2*& model;
    bv::scene_handle& preview;
};

}  // namespace

bool CCMDMoveSupports::Run(CBrenvik* app, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    CPreferenceStore& prefs = CBrenvik::GetPrefs();
    for (const char* key : {"SupportWidth", "SupportHeight", "SupportZ"})
        prefs.SetDefaultDimension(key, Dimension::FromInch(0));

    const std::shared_ptr<CGeometry> geometry = doc->GetGeometry();
    if (!geometry)
        return false;
    if (geometry->IsEmpty())
        return RefuseSupports("No file loaded", "Warning");
    const auto polygons = std::dynamic_pointer_cast<CPolygonModel2>(geometry);
    const std::shared_ptr<CStock> stock = doc->GetJob() ? doc->GetJob()->GetStock() : nullptr;
    if (!polygons)
        return RefuseSupports("Supports can only be added to a polygon job", "Error");
    if (!stock)
        return RefuseSupports("The job has no stock to place supports in", "Error");
    stockBoxAtStart = stock->GetBoundingBox();

    {
        // Seconds on a part of millions of triangles: traced on a worker
        // behind a progress window, whose Cancel ends the command with
        // nothing changed.
        std::vector<CPolyline2d> traced;
        const std::vector<std::shared_ptr<bvPolygonObject>> objects = polygons->GetObjects();
        PolledRun run = RunBehindPopupProgress(wxGetTranslation("Calculating outlines...").ToStdWstring(),
                                               [&](const std::shared_ptr<bv::progress>& progress) {
                                                   traced = ComputeModelOutlines(objects, kOutlineResolution,
                                                                                 progress.get());
                                               });
        if (run.failure && !run.cancelled) {
            GetPlatform()->Error(FailureText(run.failure));
            return false;
        }
        if (run.cancelled || !run.Take([&] { outlines = std::move(traced); }))
            return false;
    }
    if (outlines.empty())
        return RefuseSupports("No outlines found", "Error");
    units = doc->GetUnits();
    {
        // The raster cell the outlines were traced on (their box is widened by 0.2 on each side).
        const BoundingBox objects = geometry->GetBoundingBox(CoordFrame(), true);
        const Point size = objects.IsValid() ? objects.GetSize() : Point();
        shortestBar = std::max(kShortestBarCells * (std::max(size.x, size.y) + 0.4) / kOutlineResolution, kSameEndsMM);
    }

    // Asked now, carried out only once the dimensions are confirmed, so that
    // Cancel leaves the supports where they are.
    const bool clearOld =
        polygons->GetSupportCount() > 0 && GetPlatform()->YesNo(Tr("Do you want to delete existing supports?"), L"");

    if (CGLEngine* engine = GetCommandViewEngine())
        engine->ResetView();
    if (CMainFrame* frame = GetMainFrame())
        frame->ZoomAll();
    RedrawView();

    const bool displayMM = app->GetDisplayMM();
    SupportDimensionsValues asked;
    asked.width = StoredLength("SupportWidth", displayMM);
    asked.height = StoredLength("SupportHeight", displayMM);
    asked.z = StoredLength("SupportZ", displayMM);
    const BoundingBox parts = geometry->GetBoundingBox(CoordFrame(), true);
    asked.geometryTop = Dimension(units, parts.max.z);
    asked.geometryBottom = Dimension(units, parts.min.z);
    if (!AskSupportDimensions(asked))
        return false;

    width = asked.width;
    height = asked.height;
    z = asked.z;
    prefs.SetDimension("SupportWidth", width);
    prefs.SetDimension("SupportHeight", height);
    prefs.SetDimension("SupportZ", z);
    zMM = z.GetValue(units);
    stockBox = stock->GetBoundingBox();
    pickPlane = Plane(Point(0, 0, (stockBox.min.z + stockBox.max.z) / 2.0), Point(0, 0, 1));
    if (clearOld) {
        polygons->ClearSupports();
        Invalidate();
        RedrawView();
    }
    model = polygons.get();
    return PlaceSupports();
}

bool CCMDMoveSupports::PlaceSupports()
{
    closing = false;
    const std::unique_ptr<SupportNotice> notice = ShowSupportNotice();
    PlacingScope placing(this, model, previewLine);
    // The view's events reach OnMouse from this loop; every 10 ms it looks
    // whether the notice was hidden. A loop of its own rather than repeated
    // yields, which may not be nested inside the handling of queued calls.
    wxGUIEventLoop loop;
    wxTimer check;
    check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if ((closing || !notice->IsShown()) && loop.IsRunning())
            loop.Exit();
    });
    check.Start(10);
    if (notice->IsShown())
        loop.Run();
    check.Stop();
    notice->Hide();
    return true;
}

void CCMDMoveSupports::Invalidate()
{
    if (CJob* job = DocumentJob())
        job->InvalidateToolpaths();
}

bool CCMDMoveSupports::OnMouse(ViewMouseEvent event)
{
    if (!model)
        return true;
    CGLEngine* engine = GetCommandViewEngine();
    Point p;
    // A ray that misses the plane gives no point: nothing to build from.
    if (!engine || !engine->ScreenPointOnPlane(static_cast<int>(event.x), static_cast<int>(event.y), pickPlane, p))
        return false;
    const auto nearest = NearestOutlinePoint(outlines, p);
    if (!nearest)
        return false;
    Point q = nearest->point;
    // The part reaches the stock's edge there: nothing to hold it by.
    if (!stockBox.ContainsXY(q)) {
        if (event.leftDown)
            SayNoRoomForSupport();
        return true;
    }
    const Point clicked = p;
    if (nearest->distance > 0) {
        p = ClipToStock(p, q, stockBox);
        CPolylinef line;
        line.Add(Pointf(p));
        line.Add(Pointf(q));
        previewLine = bv::scene::Get().AddPolyline(line, GLColor(1, 0, 0, 1));
        previewLine->SetDepthTest(false);
    }
    if (event.leftDown) {
        p.z = q.z = zMM;
        // Pulled back onto a stock edge that runs along the part: no gap to bridge.
        // (A click on the outline itself adds nothing either, and needs no word.)
        const bool pulledBack = p.x != clicked.x || p.y != clicked.y;
        if (!SpansAGap(p, q) && pulledBack)
            SayNoRoomForSupport();
        else
            BuildSupport(p, q);
        RedrawView();
        return true;
    }
    if (event.rightDown && model->GetSupportCount() > 0) {
        model->RemoveSupport(model->GetSupportCount() - 1);
        Invalidate();
        RedrawView();
        return true;
    }
    return false;
}

bool CCMDMoveSupports::SpansAGap(const Point& start, const Point& end) const
{
    return Point(end.x - start.x, end.y - start.y, 0).Length() > shortestBar;
}

void CCMDMoveSupports::BuildSupport(const Point& start, const Point& end)
{
    // A click on the outline itself, or where the stock ends at the part, gives
    // a bar of no length: it would be counted but hold nothing.
    if (!model || !SpansAGap(start, end))
        return;
    wxBusyInfo busy(wxGetTranslation("Building Support"));
    PolygonSupport support;
    support.SetFixed(start, end);
    support.SetSize(width.GetValue(units), height.GetValue(units));
    model->AddSupport(support, stockBoxAtStart);
    Invalidate();
}
