#include "commands/CMDSaveRelief.h"

#include "Brenvik.h"
#include "brenvik/ReliefModel.h"
#include "camlib/Translate.h"
#include "commands/ReliefSavePrompt.h"

bool bvCMDSaveReliefBitmap::Run(CBrenvik* app, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    return SaveDocumentRelief(doc, L"PNG Image (*.png)|*.png", [app](bvReliefModel& relief, const std::wstring& path) {
        if (relief.SaveImage(path))
            return true;
        // The picture writer has no message of its own; a silent failure would
        // look like a saved file.
        if (app)
            app->Error(bv::Translate("Couldn't write file") + L" " + path);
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
