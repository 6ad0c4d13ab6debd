/*
 * Turns a file path into a queued import command. The path is checked on disk first, then its
 * extension is looked up in a fixed table, and the command name goes to the application's queue
 * with its arguments. A result of Queued therefore says nothing about whether the import succeeds.
 */
#include "commands/FileDispatch.h"

#include <cwctype>
#include <filesystem>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "Brenvik.h"
#include "bv/json.h"
#include "bv/platform/FsPath.h"

const char* ImportCommandForExtension(std::wstring extension)
{
    // Lowering the copy lets the table keep one spelling: "STEP" becomes "step" and finds
    // open_step_file.
    for (wchar_t& c : extension)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    struct Row {
        const wchar_t* extension;
        const char* command;
    };
    static const Row kTable[] = {
        {L"png", "open_image_file"}, {L"jpg", "open_image_file"}, {L"jpeg", "open_image_file"},
        {L"bmp", "open_image_file"}, {L"stl", "open_stl_file"},   {L"bvf", "open_bvf_file"},
        {L"bsf", "open_bsf_file"},   {L"dxf", "Extrude2D"},       {L"svg", "Extrude2D"},
        {L"step", "open_step_file"}, {L"stp", "open_step_file"},
    };
    for (const Row& row : kTable)
        if (extension == row.extension)
            return row.command;
    return nullptr;
}

DispatchResult DispatchOpenFile(const std::wstring& path, bool replace)
{
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(FsPath(path), ec))
        return DispatchResult::NoFile;
    const wxString extension = wxFileName(path).GetExt();
    if (extension.empty()) {
        wxMessageBox(wxGetTranslation("No Extension - Cannot determine type"), wxGetTranslation("Error"),
                     wxOK | wxCENTRE);
        return DispatchResult::NoExtension;
    }
    const char* command = ImportCommandForExtension(extension.ToStdWstring());
    // No message is shown here, unlike for a missing extension; only the return value tells the
    // caller.
    if (!command)
        return DispatchResult::UnknownType;
    json_value args = json_value::Object();
    args["filename"].SetString(path);
    if (replace)
        args["replace"].SetBool(true);
    CBrenvik::GetInstance().QueueCommand(command, std::move(args));
    return DispatchResult::Queued;
}
