#pragma once
// The picker's modeless list of chosen contours, from the dialog resource
// "SELECT_CONTOURS": a ticked box means the path is flipped.

#include <string>
#include <vector>

#include <wx/dialog.h>

inline constexpr const char* kSelectContoursResource = "SELECT_CONTOURS";
inline constexpr const char* kSelectContoursFile = "select_contours.xrc";

class PolylinePicker;
struct SelectableContour;
class wxCheckListBox;

class SelectDialog : public wxDialog {
public:
    SelectDialog(wxWindow* parent, PolylinePicker* picker);
    ~SelectDialog() override;

    // False when the resource or one of its controls is missing.
    bool IsLoaded() const { return list_ != nullptr; }
    // Why it is not loaded, in words for the user.
    const std::wstring& GetProblem() const { return problem_; }
    void UpdateList(const std::vector<SelectableContour>& entries);
    // The picker is going away: the handlers stop reaching it.
    void Detach() { picker_ = nullptr; }

    wxCheckListBox* GetList() const { return list_; }

private:
    wxCheckListBox* list_ = nullptr;
    PolylinePicker* picker_ = nullptr;
    std::wstring problem_;
};
