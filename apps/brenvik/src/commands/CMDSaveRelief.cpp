#include "commands/CMDSaveRelief.h"

#include "brenvik/ReliefModel.h"
#include "commands/ReliefSavePrompt.h"

bool bvCMDSaveReliefBitmap::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    return SaveDocumentRelief(doc, L"PNG Image (*.png)|*.png",
                              [](bvReliefModel& relief, const std::wstring& path) { return relief.SaveImage(path); });
}

bool CCMDSaveSTL::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    return SaveDocumentRelief(doc, L"Stereo Lithography (*.stl)|*.stl|DXF File (*.dxf)|*.dxf",
                              [](bvReliefModel& relief, const std::wstring& path) { return relief.SaveSolid(path); });
}
