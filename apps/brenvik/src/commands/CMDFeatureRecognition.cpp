/*
 * Screens the document's geometry in three steps (missing, empty, not a polygon model) before an
 * analysis is built on it and both views are refreshed. Only the empty case tells the user; the
 * other two just return false.
 */
#include "commands/CMDFeatureRecognition.h"

#include <wx/intl.h>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/PolygonModel.h"
#include "camlib/GuiPlatform.h"
#include "commands/CommandView.h"
#include "commands/FeatureAnalysis.h"
#include "commands/ImportWindow.h"

bool CCMDFeatureRecognition::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    const std::shared_ptr<CGeometry> geometry = doc ? doc->GetGeometry() : nullptr;
    if (!geometry)
        return false;
    if (geometry->IsEmpty()) {
        GetPlatform()->MessageBox(wxGetTranslation("No file loaded").ToStdWstring(),
                                  wxGetTranslation("Warning").ToStdWstring());
        return false;
    }
    const auto model = std::dynamic_pointer_cast<CPolygonModel2>(geometry);
    if (!model)
        return false;
    // The order matters: the regions are searched for in what Build took from the model.
    FeatureAnalysis analysis;
    analysis.Build(*model);
    analysis.FindRegions();
    RedrawCommandView();
    GetImportWindow().RefreshView();
    return true;
}
