/*
 * Asks for a model file and passes it to the open-file dispatch in its replacing mode; the command
 * itself loads nothing.
 */
#include "commands/CMDReplaceGeometry.h"

#include <wx/intl.h>

#include "commands/FileDispatch.h"
#include "commands/FilePrompt.h"

bool CCMDReplaceGeometry::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    // Refused before the prompt, so nobody picks a file that has no polygon model to replace.
    if (!CheckPolygonGeometryLoaded(doc))
        return false;
    const std::wstring path = OpenFileDialog(wxGetTranslation("All Brenvik Files").ToStdWstring() +
                                             L"|*.stl;*.step;*.dxf;*.svg"
                                             L"|STEP Files |*.step;*.stp"
                                             L"|3D Files |*.stl"
                                             L"|2D Files |*.svg;*.dxf");
    if (!path.empty())
        OpenFile(path);
    // A cancelled prompt or a refused type is no failure of the command.
    return true;
}

bool CCMDReplaceGeometry::OpenFile(const std::wstring& path)
{
    // True says that the file was queued, not that its model has been loaded.
    return DispatchOpenFile(path, true) == DispatchResult::Queued;
}
