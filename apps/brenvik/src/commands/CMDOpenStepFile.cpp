#include "CMDOpenStepFile.h"

#include <wx/intl.h>

#include "OpenedModel.h"
#include "UnsavedChanges.h"
#include "PopupProgressBar.h"
#include "brenvik/PolygonModel.h"
#include "bv/json.h"
#include "bv/str.h"
#include "camlib/GuiPlatform.h"
#include "stepimport/StepImport.h"
#include "../TrText.h"

namespace {

constexpr int kProgressSteps = 1000;

// Reads and meshes behind the progress display, whose cancel stops the import.
StepImportStatus ImportWithProgress(const std::wstring& filename, CPolygonModel2& model)
{
    std::shared_ptr<bvProgressBar> progress = CPopupProgressBar::Create(Tr("Loading STEP file"));
    progress->SetRange(0, kProgressSteps, filename);
    progress->Show();
    StepImportOptions options;
    // Asked every 50 ms or so, even while the position stands still: each
    // update lets the display take a press of its Cancel button.
    bool going = true;
    options.progress = [&](double fraction) {
        if (going)
            going = progress->Update(static_cast<unsigned>(fraction * kProgressSteps));
        return going;
    };
    const StepImportStatus status = ReadStep(ToUtf8(filename), model, options);
    progress->Done();
    return status;
}

}  // namespace

bool CCMDOpenStepFile::Run(CBrenvik* app, CBrenvikDoc* doc, json_value& args)
{
    CCommandGuard guard(this);
    std::wstring filename;
    args.Get("filename").GetString(filename);
    if (filename.empty())
        filename = AskForModelFile("Step files (*.step)|*.step");
    if (filename.empty())
        return false;
    bool replace = false;
    if (args.HasMember("replace"))
        args.Get("replace").GetBool(replace);
    if (!replace && !MayDiscardDocument(doc))
        return false;

    auto model = std::make_shared<CPolygonModel2>();
    switch (ImportWithProgress(filename, *model)) {
    case StepImportStatus::Loaded:
        break;
    case StepImportStatus::Cancelled:
        return false;
    case StepImportStatus::TooLarge:
        GetPlatform()->MessageBox(Tr("The file is too large to convert:") + L"\n" + filename, Tr("STEP Load Error"));
        return false;
    case StepImportStatus::Broken:
        GetPlatform()->MessageBox(Tr("The file could not be read: it is damaged or not a valid STEP file.") +
                                      L"\n" + filename,
                                  Tr("STEP Load Error"));
        return false;
    case StepImportStatus::NoGeometry:
        GetPlatform()->MessageBox(Tr("The file contained no geometry") + L"\n" + filename, Tr("STEP Load Error"));
        return false;
    }
    InstallOpenedModel(*doc, model, replace, filename);
    return true;
}
