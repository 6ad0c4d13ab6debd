#include "CMDListTools.h"

#include "Brenvik.h"
#include "camlib/Tool.h"

bool CCMDListTools::Run(CBrenvik* app, CBrenvikDoc*, json_value&)
{
    CCommandGuard guard(this);
    // The picker saves the library itself when the user changes it; which
    // tool it ends on does not matter here.
    app->SelectTool(std::shared_ptr<CTool>());
    return true;
}
