#include "commands/CMDSaveRelief.h"

#include <memory>
#include <string>

#include "Brenvik.h"
#include "brenvik/ReliefModel.h"
#include "bv/platform/ReplacingFile.h"
#include "bv/progress.h"
#include "bv/str.h"
#include "camlib/Translate.h"
#include "commands/SaveBehindProgress.h"
#include "commands/ReliefSavePrompt.h"

namespace {

// A large relief's picture takes a second or more to make and encode: it is
// made and written beside the old file on a worker, behind a progress window
// whose Cancel is heard between the picture's rows and keeps the old file
// until the window's last answer, and put in place with the window saying it
// is finishing. False when it was not saved, `cancelled` telling a Cancel
// from a failure, `why` naming what the work ran into (memory) when it did.
bool WriteReliefPicture(const bvReliefModel& relief, const std::wstring& path, bool& cancelled, std::wstring& why)
{
    bv::ReplacingFile file;
    const SavedBehindProgress run = SaveBehindProgress(
        bv::Translate("Saving the Picture"),
        [&](const std::shared_ptr<bv::progress>& progress) {
            // The file's write and sync take a small part of the time; the
            // picture and its encoding, which hear Cancel all along, the rest.
            constexpr double kEncodeShare = 0.95;
            std::string png;
            return relief.EncodeImage(png, [&](double share) { return progress->SetFraction(kEncodeShare * share); }) &&
                   progress->SetFraction(kEncodeShare) && file.Open(ToUtf8(path)) && file.Write(png) && file.Seal();
        },
        [&] { return file.Commit(); });
    file.Discard();
    cancelled = run.cancelled;
    why = run.why;
    return run.saved;
}

}  // namespace

bool bvCMDSaveReliefBitmap::Run(CBrenvik* app, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    return SaveDocumentRelief(doc, L"PNG Image (*.png)|*.png", [app](bvReliefModel& relief, const std::wstring& path) {
        bool cancelled = false;
        std::wstring why;
        if (WriteReliefPicture(relief, path, cancelled, why) || cancelled)
            return true;
        // The picture writer has no message of its own; a silent failure would
        // look like a saved file.
        if (app)
            app->Error(why.empty() ? bv::Translate("Couldn't write file") + L" " + path : why + L"\n" + path);
        return false;
    });
}

bool CCMDSaveSTL::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    // The mesh writer reports its own failures.
    return SaveDocumentRelief(doc, L"Stereo Lithography (*.stl)|*.stl|DXF File (*.dxf)|*.dxf",
                              [](bvReliefModel& relief, const std::wstring& path) { return relief.SaveSolid(path); });
}
