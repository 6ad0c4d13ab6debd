#pragma once
// The job panel: a scrolling column beside the 3-D view that always shows the
// job's settings and its operations. Each setting is a link whose click runs
// the command that edits it; the panel keeps no copy of the job and rereads
// the document whenever the main window asks. GUI thread only.

#include <string>
#include <utility>
#include <vector>

#include <wx/scrolwin.h>

class CBrenvikDoc;
class wxBoxSizer;
class wxButton;
class wxFlexGridSizer;
class wxGenericHyperlinkCtrl;
class wxListEvent;
class wxListView;
class wxStaticText;

class LeftPane : public wxScrolledWindow {
public:
    LeftPane() { Init(); }
    LeftPane(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
             long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    void UpdateSetupPanel(CBrenvikDoc& doc);
    void UpdateToolpathList(CBrenvikDoc& doc);

    // For tests and the main window: the controls by what they show.
    wxGenericHyperlinkCtrl* GetLink(const std::string& label) const;
    wxStaticText* GetRowLabel(const std::string& label) const;
    wxListView* GetToolpathList() const { return toolpathList; }
    wxButton* GetCalculateButton() const { return calculateButton; }
    wxButton* GetClearAllButton() const { return clearAllButton; }
    int GetDragSourceRow() const { return dragSourceRow; }

private:
    void Init();
    void CreateControls();
    void BindHandlers();
    wxGenericHyperlinkCtrl* AddRow(wxFlexGridSizer* grid, const char* label, int linkId, wxStaticText** labelOut);
    void BindCommandLink(wxGenericHyperlinkCtrl* link, const std::string& command);
    void ShowCommandMenu(const std::vector<std::pair<const char*, std::string>>& items);
    void RunCommand(const std::string& name);

    void OnToolpathActivated(wxListEvent& event);
    void OnToolpathChecked(wxListEvent& event);
    void OnToolpathRightClick(wxListEvent& event);
    void OnBeginDrag(wxListEvent& event);
    void OnDragMotion(wxMouseEvent& event);
    void OnDragEnd(wxMouseEvent& event);
    int DropTarget(const wxPoint& pointer) const;

    wxBoxSizer* mainSizer;
    wxButton* loadButton;
    wxButton* setupButton;
    wxButton* helpButton;
    wxFlexGridSizer* partSetupGrid;
    wxGenericHyperlinkCtrl* rotateScaleLink;
    wxGenericHyperlinkCtrl* materialLink;
    wxGenericHyperlinkCtrl* stockLink;
    wxGenericHyperlinkCtrl* programZeroLink;
    wxStaticText* bottomZeroLabel;
    wxGenericHyperlinkCtrl* bottomZeroLink;
    wxGenericHyperlinkCtrl* maxDepthLink;
    wxGenericHyperlinkCtrl* regionsLink;
    wxStaticText* supportsLabel;
    wxGenericHyperlinkCtrl* supportsLink;
    wxFlexGridSizer* jobSetupGrid;
    wxStaticText* jobTypeLabel;
    wxGenericHyperlinkCtrl* jobTypeLink;
    wxGenericHyperlinkCtrl* toleranceLink;
    wxStaticText* areaLabel;
    wxGenericHyperlinkCtrl* areaLink;
    wxStaticText* marginLabel;
    wxGenericHyperlinkCtrl* marginLink;
    wxListView* toolpathList;
    wxButton* calculateButton;
    wxButton* clearAllButton;
    int dragSourceRow;
    int dragCursor;
    // Each row's label text with its controls, for finding them by label.
    std::vector<std::pair<std::string, wxGenericHyperlinkCtrl*>> rowLinks;
    std::vector<std::pair<std::string, wxStaticText*>> rowLabels;
};
