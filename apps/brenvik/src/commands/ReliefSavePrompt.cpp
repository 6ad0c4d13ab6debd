/*
 * Narrows the document's geometry to a relief before any dialog opens, so a document without one
 * is turned away before the user is asked for a path.
 */
#include "commands/ReliefSavePrompt.h"

#include <memory>

#include <wx/filedlg.h>

#include "SavePathExtension.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/ReliefModel.h"
#include "camlib/Translate.h"

std::wstring PromptReliefSavePath(const std::wstring& wildcard)
{
    wxFileDialog dialog(nullptr, bv::Translate("Select a file"), wxEmptyString, wxEmptyString, wildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return SavePathOf(dialog, dialog.GetPath().ToStdWstring());
}

bool SaveDocumentRelief(CBrenvikDoc* doc, const std::wstring& wildcard,
                        const std::function<bool(bvReliefModel&, const std::wstring&)>& write)
{
    // A null document and geometry of another type both end as a null pointer here. The shared
    // pointer keeps the relief alive while the dialog is open and the writer works.
    const auto relief = doc ? std::dynamic_pointer_cast<bvReliefModel>(doc->GetGeometry()) : nullptr;
    if (!relief)
        return false;
    const std::wstring path = PromptReliefSavePath(wildcard);
    if (path.empty())
        return true;
    return write(*relief, path);
}
