#include "CMDAddDefaultTools.h"

#include <wx/intl.h>

#include "brenvik/BrenvikDoc.h"
#include "camlib/GuiPlatform.h"
#include "camlib/ToolBuilders.h"

bool CCMDAddDefaultTools::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    AddDefaultTools(doc->GetToolLibrary());
    // The same words whether or not a tool was added.
    GetPlatform()->MessageBox(wxGetTranslation("Default tools added.").ToStdWstring(), L"Brenvik");
    return true;
}
