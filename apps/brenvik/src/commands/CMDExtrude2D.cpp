/*
 * Turns the closed outlines of a DXF or SVG drawing into a flat part of a chosen thickness and
 * installs it in the document. Reading the file and making the part run on worker threads behind a
 * progress display; the questions about left-out content, units and thickness come between the
 * two. Outlines stay in drawing units until the scale is settled and are in millimetres from then
 * on. The document is changed only in the install step after the part is made, so every earlier
 * exit leaves it as it was.
 */
#include "CMDExtrude2D.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include <functional>

#include <wx/app.h>
#include <wx/intl.h>

#include "Brenvik.h"
#include "DrawingOutlines.h"
#include "DrawingUnitsQuestion.h"
#include "PreferenceStore.h"
#include "commands/FilePrompt.h"
#include "commands/ImportWindow.h"
#include "commands/OpenedModel.h"
#include "commands/PolledWorker.h"
#include "commands/UnsavedChanges.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/DrawingPart.h"
#include "brenvik/DocEdits.h"
#include "brenvik/EventWatcher.h"
#include "brenvik/Job.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/SvgImport.h"
#include "brenvik/SvgUnits.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "bv/progress.h"
#include "bv/platform/FsPath.h"
#include "bv/str.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Translate.h"
#include "../TrText.h"

namespace {

// How many of the reader's messages the no-outline box lists.
constexpr std::size_t kErrorsShown = 5;

// What either reader hands to Run. The closed outlines become the part; of the open ones only the
// number is used, for the notice of what was left out. An SVG never sets `unitsKnown`, so its unit
// is always asked for.
struct Drawing {
    std::vector<CPolyline> closed, open;
    bool unitsKnown = false;
    double unitScale = 1.0;  // millimetres per drawing unit, when known
    // What the unit question starts on when the file says its unit but the
    // user still chooses (SVG).
    bool preferInches = false;
    std::vector<std::wstring> errors;
    DrawingLeftOut leftOut;
};

// The outlines come in inches. A drawing that states millimetres gets its own
// numbers back, so the millimetre choice is the one showing its true size.
bool ReadSvgDrawing(const std::wstring& path, Drawing& drawing, std::wstring& refusal,
                    const std::shared_ptr<bv::progress>& progress)
{
    SvgLeftOut leftOut;
    if (!ReadSvgFile(ToUtf8(path), drawing.closed, drawing.open, &refusal, &leftOut, progress))
        return false;
    const SvgUnit stated = StatedSvgUnitOfFile(ToUtf8(path));
    // An outline 100 mm wide arrives as about 3.937 and becomes 100 again. Choosing millimetres
    // then scales by 1 and keeps 100. A drawing that states inches is left alone: 2 stays 2, and
    // choosing inches makes it 50.8 mm.
    if (stated == SvgUnit::kMillimetre)
        for (CPolyline& outline : drawing.closed)
            outline.Scale(25.4);
    drawing.preferInches = stated == SvgUnit::kInch;
    drawing.leftOut.unreadablePaths = leftOut.paths;
    drawing.leftOut.unreadablePathLines = std::move(leftOut.pathLines);
    drawing.leftOut.repeatedOutlines = leftOut.repeats;
    drawing.leftOut.flatOutlines = leftOut.flat;
    drawing.leftOut.unread = std::move(leftOut.unread);
    drawing.leftOut.openPieces = drawing.open.size();
    return true;
}

bool ReadDxfDrawing(const std::wstring& path, Drawing& drawing, const std::shared_ptr<bv::progress>& progress)
{
    bool metric = false;
    DxfLoadDetails details;
    // Takes the open outlines before the closed ones, the reverse of ReadSvgFile. Both have the
    // same type, so the compiler would not notice a swap.
    if (!LoadDxfOutlines(path, drawing.open, drawing.closed, metric, drawing.unitsKnown, &details, progress))
        return false;
    drawing.unitScale = details.unitScale;
    drawing.errors = std::move(details.errors);
    // The messages are kept twice because they serve two ends: the no-outline box lists `errors`,
    // while the left-out notice is built from `refused`.
    drawing.leftOut.refused = drawing.errors;
    drawing.leftOut.unread = std::move(details.unreadEntities);
    drawing.leftOut.repeatedOutlines = details.repeats.outlines;
    drawing.leftOut.repeatedPieces = details.repeats.pieces;
    drawing.leftOut.flatOutlines = details.repeats.flat;
    drawing.leftOut.openPieces = drawing.open.size();
    drawing.leftOut.insidePieces = details.repeats.inside;
    return true;
}

// Runs the work on a thread of its own behind a progress display whose
// Cancel stops it, then `install` with the display still shown. False when it
// did not finish: cancelled quietly, or failed with the failure shown.
bool RunWithProgress(const std::wstring& title, const std::wstring& filename,
                     const std::function<void(const std::shared_ptr<bv::progress>&)>& work,
                     const std::function<bool()>& install = [] { return true; },
                     const std::function<bool(bvProgressBar&)>& prepare = {})
{
    // With a `prepare` step the work fills only its share of the bar and leaves the rest to that
    // step; without one it fills the whole bar.
    PolledRun run = RunBehindPopupProgress(title, work, prepare ? kModelWorkShare : 1.0);
    if (run.failure) {
        // Rethrown only to tell a cancel from a real failure by its type. Anything but a cancel
        // falls through to the message below.
        try {
            std::rethrow_exception(run.failure);
        } catch (const bv::progress_exception&) {
            return false;
        } catch (...) {
        }
        GetPlatform()->Error(FailureText(run.failure) + L"\n" + filename);
        return false;
    }
    // Stays false if Take never gets as far as `install`. It is read after Take has returned,
    // since && evaluates its left side first.
    bool installed = false;
    return run.Take([&] { installed = install(); }, prepare) && installed;
}

void ReportNoOutlines(const std::wstring& path, bool dxf, const Drawing& drawing)
{
    if (!dxf) {
        GetPlatform()->MessageBox(Tr("The SVG file contained no closed vectors."), Tr("SVG Error"));
        return;
    }
    std::wstring message = Tr("The DXF file contained no closed vectors.") + L"\n" + path;
    const std::size_t shown = std::min(drawing.errors.size(), kErrorsShown);
    for (std::size_t i = 0; i < shown; ++i)
        message += L"\n" + drawing.errors[i];
    GetPlatform()->MessageBox(message, Tr("DXF Error"));
}

// The thickness in millimetres; false when the prompt is cancelled.
bool AskThickness(double scale, bool displayMM, double& thicknessMM)
{
    const double minMM = 0.01, maxMM = 1000.0, minInch = 0.001, maxInch = 10.0;
    // The scale is used as a plain number in the display unit and held within that unit's limits:
    // a scale of 1 starts the prompt at 1 mm or at 1 inch.
    const double start = displayMM ? std::clamp(scale, minMM, maxMM) : std::clamp(scale, minInch, maxInch);
    Dimension thickness(displayMM ? Dimension::kMM : Dimension::kInch, start);
    if (!GetPlatform()->GetDimension(Tr("Enter Geometry Thickness"), thickness, minMM, maxMM, minInch, maxInch))
        return false;
    thicknessMM = thickness.GetMM();
    return true;
}

// What the user is told of a drawing that was moved near the origin.
std::wstring DrawingMovedNotice(const DrawingMove& move)
{
    // Up to four sentences, each for its own condition; a line break goes in front of one only
    // when another already stands before it. With no condition met the text is empty.
    std::wstring notice;
    if (move.Moved())
        notice = bv::TranslateFormat("The drawing lies {:.0f} mm from the origin; its part was moved by ({:.0f}, "
                                     "{:.0f}) mm to lie near it.",
                                     move.distance, move.dx, move.dy);
    if (move.leftFar > 0)
        notice += (notice.empty() ? L"" : L"\n") +
                  bv::TranslateFormat("{} outlines lie up to {:.0f} mm from the rest of the drawing, where the part "
                                      "keeps their points only to {:.3g} mm.",
                                      move.leftFar, move.leftFarthest, FloatStepAt(move.leftFarthest));
    if (move.weldedTogether > 0)
        notice += (notice.empty() ? L"" : L"\n") +
                  bv::TranslateFormat("{} outlines lie within {} mm of another outline all along, nearer than the part "
                                      "can keep two outlines apart: each is merged with the other, and the two cancel.",
                                      move.weldedTogether, kCornerWeld);
    if (move.outOfReach > 0)
        notice += (notice.empty() ? L"" : L"\n") +
                  bv::TranslateFormat("{} outlines reaching {:.3g} mm from the origin, beyond the {:.0g} mm within "
                                      "which a part can be made as drawn, were left out.",
                                      move.outOfReach, move.farthest, kDrawingOutOfReach);
    return notice;
}

}  // namespace

bool CCMDExtrude2D::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    CCommandGuard guard(this);
    std::wstring filename;
    args.Get("filename").GetString(filename);
    // The dialog opens only when the arguments name no file; cancelling it leaves the name empty
    // and ends the command.
    if (filename.empty())
        filename = OpenFileDialog(L"2D files (*.dxf *.svg)|*.dxf;*.svg");
    if (filename.empty())
        return false;
    std::string extension = FsPath(filename).extension().string();
    if (extension.empty())
        return false;
    // So that "PART.DXF" is recognised like "part.dxf" by the comparisons below.
    ToLower(extension);
    bool replace = false;
    if (args.HasMember("replace"))
        args.Get("replace").GetBool(replace);
    // Asked before any reading, so a user who wants to keep the current document does not wait for
    // a file first. With `replace` set the question is skipped.
    if (!replace && !MayDiscardDocument(doc))
        return false;

    Drawing drawing;
    const bool dxf = extension == ".dxf";
    // Two separate results: `finished` is false after a cancel or an exception, which
    // RunWithProgress has dealt with, while `read` is false when the reader refused the file,
    // which still has to be reported here.
    bool read = true, finished = true;
    std::wstring refusal;
    if (dxf || extension == ".svg")
        finished = RunWithProgress(Tr("Loading File..."), filename, [&](const std::shared_ptr<bv::progress>& progress) {
            read = dxf ? ReadDxfDrawing(filename, drawing, progress)
                       : ReadSvgDrawing(filename, drawing, refusal, progress);
        });
    if (!finished)
        return false;
    if (!read) {
        GetPlatform()->Error(refusal.empty() ? Tr("Could not read the drawing ") + filename
                                             : refusal + L"\n" + filename);
        return false;
    }
    if (drawing.closed.empty()) {
        ReportNoOutlines(filename, dxf, drawing);
        return false;
    }
    // Nothing of the drawing is left out without the user hearing what, and
    // the part is made of the rest only when the user says so.
    const std::wstring leftOut = LeftOutNotice(drawing.leftOut);
    if (!leftOut.empty() && !GetPlatform()->YesNo(leftOut + L"\n" + filename, Tr("Drawing")))
        return false;

    const bool displayMM = app->GetDisplayMM();
    double scale = drawing.unitScale;
    // Only a drawing with known units skips the question. The outlines passed to it are still in
    // drawing units.
    if (!drawing.unitsKnown) {
        bool inches = drawing.preferInches;
        if (!AskDrawingUnits(drawing.closed, displayMM, inches))
            return false;
        scale = inches ? 25.4 : 1.0;
    }
    double thickness = scale;
    if (!AskThickness(scale, displayMM, thickness))
        return false;

    // Must run exactly once: an outline 4 units wide in an inch drawing becomes 101.6 mm here. The
    // thickness is already in millimetres and is not scaled.
    for (CPolyline& outline : drawing.closed)
        outline.Scale(scale);
    std::shared_ptr<CPolygonModel2> model;
    DrawingMove move;
    bool enclosedNothing = false;
    // Runs on the worker thread. When no part comes out it returns normally with a flag set and
    // not with an exception, so `model` stays null, the install step refuses and the caller can
    // give the reason in its own words.
    const auto make = [&](const std::shared_ptr<bv::progress>& progress) {
        std::shared_ptr<bvPolygonObject> object = MakeDrawingPart(drawing.closed, thickness, progress, &move);
        if (!object) {
            enclosedNothing = true;
            return;
        }
        model = std::make_shared<CPolygonModel2>();
        model->AddObject(object);
        model->SetIs2D(true);
    };
    OpenedView view;
    const auto install = [&] {
        if (!model)
            return false;
        view.Offer();
        // A part made flat from a drawing stands as it was drawn.
        InstallOpenedModel(*doc, model, replace, filename, false);
        return true;
    };
    if (!RunWithProgress(Tr("Making the part..."), filename, make, install,
                         [&](bvProgressBar& display) { return view.Prepare(display, model); })) {
        // A cancel needs no message and a failure has already been shown, which leaves only this
        // case to explain.
        if (enclosedNothing)
            GetPlatform()->Error(Tr("The drawing's outlines enclose no area: no part was made.") + L"\n" + filename);
        return false;
    }
    // Said once the part is in place and its progress window has gone.
    if (move.Moved() || move.outOfReach > 0 || move.leftFar > 0 || move.weldedTogether > 0)
        GetPlatform()->MessageBox(DrawingMovedNotice(move) + L"\n" + filename, Tr("Drawing"));
    return true;
}
