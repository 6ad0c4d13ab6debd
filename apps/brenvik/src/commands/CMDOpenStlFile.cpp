#include "commands/CMDOpenStlFile.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>

#include <wx/choicdlg.h>
#include <wx/intl.h>

#include "Brenvik.h"
#include "DisplayPreferences.h"
#include "MainFrameWindow.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/DocEdits.h"
#include "brenvik/EventWatcher.h"
#include "brenvik/PolygonModel.h"
#include "bv/BoundingBox.h"
#include "bv/FaceAtFloatPrecision.h"
#include "bv/MemoryWatch.h"
#include "bv/PolygonObject.h"
#include "bv/PolygonObjectUtils.h"
#include "bv/json.h"
#include "bv/platform/FileOpen.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/GuiPlatform.h"
#include "commands/FilePrompt.h"
#include "commands/ImportWindow.h"
#include "commands/OpenedModel.h"
#include "commands/PolledWorker.h"
#include "commands/ModelReach.h"
#include "commands/StlUnits.h"
#include "commands/UnsavedChanges.h"
#include "gui/ListRoom.h"

namespace {

std::wstring Translated(const std::string& text) { return wxGetTranslation(wxString::FromUTF8(text)).ToStdWstring(); }

std::wstring BinaryError(const StlReadResult& result, const std::wstring& path)
{
    std::wstring text = Translated(result.message);
    if (!path.empty())
        text += L"\n" + path;
    if (result.dataEnd) {
        text += L"\n" + Translated("Facet records declared by the header:") + L" " + std::to_wstring(result.declared) +
                L", " + Translated("complete in the file:") + L" " + std::to_wstring(result.held) + L".";
        text += L"\n" + Translated("The data ends at byte") + L" " + std::to_wstring(result.dataEnd) + L".";
    }
    return text;
}

void ShowLoadError(const std::wstring& detail)
{
    GetPlatform()->Error(Translated("Error loading STL file:") + L"\n" + detail);
}

// The file's unit: 1 for millimetres, 25.4 for inches, 0 when the user cancelled.
double AskUnitFactor(const std::vector<CFace2>& faces)
{
    const std::vector<std::wstring> lines = StlUnitChoices(GetFacesBoundingBox(faces).GetSize(), GetDisplayMM());
    wxArrayString choices;
    for (const std::wstring& line : lines)
        choices.Add(line);
    wxSingleChoiceDialog dialog(GetMainFrameWindow(), wxGetTranslation("What are the units for this file?"),
                                wxGetTranslation("Select Units"), choices, nullptr,
                                wxCHOICEDLG_STYLE | wxRESIZE_BORDER | wxCENTRE);
    dialog.SetSelection(0);
    GiveDialogListsRoom(&dialog);
    if (dialog.ShowModal() != wxID_OK)
        return 0;
    return dialog.GetSelection() == 1 ? 25.4 : 1.0;
}

}  // namespace

namespace {

bool ReadStlFileUnguarded(const std::wstring& path, std::vector<CFace2>& faces, std::wstring& error,
                          bv::progress* progress, StlLeftOut* leftOut)
{
    std::string head(84, '\0');
    std::uint64_t size = 0;
    if (std::FILE* f = FileOpen(path, "rb")) {
        head.resize(std::fread(head.data(), 1, head.size(), f));
        if (std::fseek(f, 0, SEEK_END) == 0) {
            const long end = std::ftell(f);
            size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        }
        std::fclose(f);
    }
    if (LooksLikeAsciiStl(head, size)) {
        if (ReadAsciiStl(path, faces, error, progress, leftOut))
            return true;
        error += L"\n" + path;
        return false;
    }
    const StlReadResult result = ReadBinaryStl(path, faces, kStlMaxFaces, progress);
    if (!result.ok)
        error = BinaryError(result, path);
    else if (leftOut)
        *leftOut = result.leftOut;
    return result.ok;
}

// Runs one phase of the import on a worker behind a progress window titled
// `title`, then `prepare` and `install` with the window still shown (as
// PolledRun::Take); false when it was cancelled (nothing to say) or failed
// (said).
bool RunImportPhase(const char* title, const std::wstring& path,
                    const std::function<void(bv::progress*)>& work, const std::function<void()>& install = {},
                    const std::function<bool(bvProgressBar&)>& prepare = {})
{
    PolledRun run = RunBehindPopupProgress(
        Translated(title), [&](const std::shared_ptr<bv::progress>& progress) { work(progress.get()); },
        prepare ? kModelWorkShare : 1.0);
    if (run.cancelled)
        return false;
    if (run.failure) {
        ShowLoadError(FailureText(run.failure) + (path.empty() ? L"" : L"\n" + path));
        return false;
    }
    return run.Take(install, prepare);
}

}  // namespace

bool ReadStlFile(const std::wstring& path, std::vector<CFace2>& faces, std::wstring& error, bv::progress* progress,
                 StlLeftOut* leftOut)
{
    // Memory running out while the readers fill the list ends the read with
    // a message naming it.
    try {
        return ReadStlFileUnguarded(path, faces, error, progress, leftOut);
    } catch (const std::exception&) {
        const std::string memory = bv::MemoryFailureMessage("Reading the STL file", std::current_exception());
        if (memory.empty())
            throw;
        faces = std::vector<CFace2>();
        error = ToWide(memory) + L"\n" + path;
        return false;
    }
}

bool CCMDOpenStlFile::Run(CBrenvik*, CBrenvikDoc* doc, json_value& args)
{
    CCommandGuard guard(this);
    if (!doc)
        return false;
    bool replace = false;
    if (args.Get("replace").IsBool())
        args.Get("replace").GetBool(replace);
    std::string units;
    args.Get("units").GetString(units);
    const bool orient = !args.HasMember("no_orient");

    std::vector<CFace2> faces;
    std::wstring path;
    std::string data;
    const bool inMemory = args.Get("data").GetString(data);
    if (!inMemory) {
        args.Get("filename").GetString(path);
        if (path.empty())
            path = OpenFileDialog(L"STL files (*.stl)|*.stl");
        if (path.empty())
            return false;
    }
    if (!replace && !MayDiscardDocument(doc))
        return false;
    // Reading and welding run on a worker behind a progress whose Cancel (or
    // the memory watch) leaves the document as it was: the model is built
    // aside and only a whole one is put in. The questions stay here.
    bool read = false;
    std::wstring error;
    StlLeftOut leftOut;
    // Every facet read repeats a corner at the precision of its floats, the
    // weld's rule: no part to make, whatever the unit, and no unit to ask.
    bool noArea = false;
    const bool finished = RunImportPhase("Reading the STL file", path, [&](bv::progress* progress) {
        if (inMemory) {
            const StlReadResult result = ReadBinaryStlFromMemory(std::move(data), faces, kStlMaxFaces, progress);
            if (!result.ok)
                error = BinaryError(result, L"");
            leftOut = result.leftOut;
            read = result.ok;
        } else {
            read = ReadStlFile(path, faces, error, progress, &leftOut);
        }
        const WeldFloor floor = WeldFloorOf(faces);
        noArea = read && std::all_of(faces.begin(), faces.end(),
                                     [floor](const CFace2& f) { return RepeatsACorner(f, floor); });
    });
    if (!finished)
        return false;
    if (!read) {
        ShowLoadError(error);
        return false;
    }
    const std::wstring named = path.empty() ? L"" : L"\n" + path;
    // A file that opens but holds nothing to machine is reported, not taken as a success.
    if (faces.empty() || noArea) {
        ShowLoadError(Translated("The file holds no usable facet.") + StlLeftOutLines(leftOut) +
                      StlCollapsedLine(faces.size()) + named);
        return false;
    }
    // Corners are read however far out they lie; a part no job can place is
    // refused naming how far it reaches, before the unit question when even
    // millimetres put it out of reach, else once the unit is known.
    const double farthest = FarthestCoordinate(GetFacesBoundingBox(faces));
    const auto outOfReach = [&](double perFileUnit) {
        const std::wstring problem = ModelReachProblem(farthest * perFileUnit, GetDisplayMM());
        if (!problem.empty())
            ShowLoadError(problem + named);
        return !problem.empty();
    };
    if (outOfReach(1.0))
        return false;
    // Nothing of the mesh is left out without the user hearing what, and the
    // part is made of the rest only when the user says so.
    if (leftOut.Any() && !GetPlatform()->YesNo(StlLeftOutQuestion(leftOut) + named, Translated("Open STL")))
        return false;

    const double factor = units == "mm" ? 1.0 : units == "inch" ? 25.4 : AskUnitFactor(faces);
    if (factor == 0 || outOfReach(factor))
        return false;

    auto model = std::make_shared<CPolygonModel2>();
    const Point extents = GetFacesBoundingBox(faces).GetSize();
    std::size_t collapsed = 0;
    // The file has no unit: its corners weld at their own precision, so a
    // model drawn in metres keeps every facet whichever unit is chosen.
    const auto build = [&](bv::progress* progress) {
        if (factor != 1.0)
            for (CFace2& face : faces)
                face.Scale(factor);
        auto object = WeldFileTriangles(0, std::move(faces), collapsed, progress);
        // Facets all of no area make no part: said as a failed read is.
        if (object->GetTriangleCount() == 0)
            throw std::runtime_error(
                ToUtf8(Translated("The file holds no usable facet.") + StlCollapsedLine(collapsed)));
        model->AddObject(std::move(object));
    };
    OpenedView view;
    const bool built = RunImportPhase(
        "Building the model", path, build,
        [&] {
            view.Offer();
            InstallOpenedModel(*doc, model, replace, path, orient);
        },
        view.Step(model));
    const std::wstring notes = built ? StlOpenedNotes(extents, factor, GetDisplayMM(), collapsed) : L"";
    if (!notes.empty())
        GetPlatform()->MessageBox(notes + named, Translated("Open STL"));
    return built;
}
