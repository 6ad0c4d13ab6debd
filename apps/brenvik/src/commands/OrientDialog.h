#pragma once
// The modeless dialog of "orientgeometry", laid out by the resource
// "ORIENT_DIALOG": the part's sizes, one radio button per side, Flip and OK.
// Its handlers act on the command that made it.

#include <memory>
#include <string>

#include <wx/dialog.h>

class CBrenvikDoc;
class CCMDOrientGeometry;
class OrientView;
class wxButton;
class wxRadioButton;
class wxStaticText;

class OrientDialog : public wxDialog {
public:
    OrientDialog(wxWindow* parent, CCMDOrientGeometry& command);
    // Empty when the resource gave every control; otherwise names the resource
    // and the first control missing, and the dialog must not be used.
    const std::string& GetProblem() const { return problem; }

    void ShowSizes(CBrenvikDoc* doc);

private:
    void OnSide(int code);
    void OnFlip();
    void OnOk();

    CCMDOrientGeometry& command;
    std::string problem;
    wxStaticText* sizeX = nullptr;
    wxStaticText* sizeY = nullptr;
    wxStaticText* sizeZ = nullptr;
    wxRadioButton* sides[6] = {};
};

// The real dialog behind the command's view, shown modeless over the main
// window. Throws bv::Exception when its resource is unusable.
std::unique_ptr<OrientView> MakeOrientDialogView(CCMDOrientGeometry& command);

// The view's frames, held for the orient window an open queued, wait no
// longer: none comes (no part to orient, or a view of the tests' own).
void AwaitNoOrientWindow();
