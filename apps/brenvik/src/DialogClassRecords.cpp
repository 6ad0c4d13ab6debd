/*
 * Keeps a table of class names with what the toolkit's run-time class information should say of
 * each, and compares the two. CheckDialogClassRecords looks up each name it is given through
 * wxClassInfo and collects a line per difference instead of stopping at the first. On request it
 * also makes an object from a record that can make one, compares the object's own class name with
 * the entry and disposes of the object.
 */
#include "DialogClassRecords.h"

#include <wx/object.h>
#include <wx/window.h>

namespace {

constexpr const char* kDialog = "wxDialog";

// A class that gains or loses its dynamic-class macro must change its flag here too, or the
// comparison reports it.
constexpr DialogClassRecord kRecords[] = {
    {"CDimensionValidator", true, "wxValidator"},
    {"CdlgGeomProp", false, kDialog},
    {"CdlgPickTool2", false, kDialog},
    {"CdlgPrefs", false, kDialog},
    {"CdlgRetractHeight", false, kDialog},
    {"CdlgScale", false, kDialog},
    {"CdlgYesNo", false, kDialog},
    {"CdlgAddSupports", true, kDialog},
    {"dlgArrange", true, kDialog},
    {"dlgButtonDialog", true, kDialog},
    {"CdlgEditTool", true, kDialog},
    {"CdlgFacingToolpath", true, kDialog},
    {"dlgFlipOp2", true, kDialog},
    {"dlgFlipStock", true, kDialog},
    {"CdlgImageSettings", true, kDialog},
    {"dlgMachineConfig", true, kDialog},
    {"CdlgProgramZero3A", true, kDialog},
    {"CdlgRetractHeight2", true, kDialog},
    {"dlgRotateObjects", true, kDialog},
    {"dlgScaleHeight", true, kDialog},
    {"dlgSelectRegionType", true, kDialog},
    {"CdlgSmoothBitmap", true, kDialog},
    {"CdlgStockPrepToolpath", true, kDialog},
    {"CdlgSupportDimensions", true, kDialog},
    {"dlgHoles", true, kDialog},
    {"dlgHtml", true, kDialog},
    {"dlgRotateGeometry", true, kDialog},
    {"dlgSelectDrills", true, kDialog},
    {"dlgSelectPostProcessor", true, kDialog},
    {"dlgSetMaxDepth3", true, kDialog},
    {"dlgTriangulate", true, kDialog},
    {"dlgWebView", true, kDialog},
    {"bvYesNo", true, kDialog},
    {"CdlgYesNoDontAsk", true, kDialog},
    {"dlgSelectMachine", true, kDialog},
};

// The toolkit gives a null base name for a class whose record names no base; that becomes an empty
// string here.
std::string Narrow(const wxChar* text) { return text ? wxString(text).ToStdString(wxConvUTF8) : std::string(); }

// A default-made dialog may already own a native window; that one must go
// through the toolkit's destruction, anything else is an ordinary object.
void Dispose(wxObject* made)
{
    // The cast gives null for an object that is no window, such as a validator, which is then
    // simply deleted.
    auto* window = dynamic_cast<wxWindow*>(made);
    if (window && window->GetHandle())
        window->Destroy();
    else
        delete made;
}

void CheckMadeObject(const DialogClassRecord& entry, const wxClassInfo& info, std::vector<std::string>& problems)
{
    const std::string name = entry.className;
    wxObject* made = info.CreateObject();
    if (!made) {
        problems.push_back(name + ": its record makes nothing");
        return;
    }
    // GetClassInfo is virtual, so a class without a macro of its own answers with the name of the
    // base it inherits from.
    const std::string madeAs = Narrow(made->GetClassInfo()->GetClassName());
    if (madeAs != name)
        problems.push_back(name + ": its record makes a " + madeAs);
    // Reached after a wrong name too, so that the object does not leak.
    Dispose(made);
}

}  // namespace

std::span<const DialogClassRecord> ExpectedDialogClassRecords() { return kRecords; }

std::vector<std::string> CheckDialogClassRecords(std::span<const DialogClassRecord> expected, bool makeObjects)
{
    std::vector<std::string> problems;
    for (const DialogClassRecord& entry : expected) {
        const std::string name = entry.className;
        const wxClassInfo* info = wxClassInfo::FindClass(wxString::FromUTF8(entry.className));
        if (!entry.hasRecord) {
            if (info)
                problems.push_back(name + ": has a class record it should not have");
            // No base or constructor is expected of a class listed without a record, so the later
            // checks are skipped.
            continue;
        }
        if (!info) {
            problems.push_back(name + ": has no class record");
            continue;
        }
        const std::string base = Narrow(info->GetBaseClassName1());
        if (base != entry.baseName)
            problems.push_back(name + ": its record names the base " + (base.empty() ? "(none)" : base) +
                               ", not " + entry.baseName);
        // A record can exist without a way to construct the class, as for an abstract one; an
        // object is made only when there is a constructor.
        if (!info->IsDynamic())
            problems.push_back(name + ": its record cannot make the class");
        else if (makeObjects)
            CheckMadeObject(entry, *info, problems);
    }
    return problems;
}
