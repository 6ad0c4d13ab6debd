/*
 * Guards work that needs a polygon model: a null document, a geometry the cast rejects and a model
 * without objects end in the same message and false.
 */
#include "commands/FileCommand.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "brenvik/BrenvikDoc.h"
#include "brenvik/PolygonModel.h"

bool CheckPolygonGeometryLoaded(const CBrenvikDoc* doc)
{
    const auto model = doc ? std::dynamic_pointer_cast<CPolygonModel2>(doc->GetGeometry()) : nullptr;
    if (model && model->GetObjectCount() > 0)
        return true;
    wxMessageBox(wxGetTranslation("There is no polygon geometry loaded.  Please load a file first."),
                 wxGetTranslation("Error"), wxOK | wxCENTRE);
    return false;
}
