#pragma once
// A hyperlink's label shown exactly as given: file names keep their
// underscores and ampersands. GUI thread only.

class wxHyperlinkCtrl;
class wxString;

void SetLinkLabel(wxHyperlinkCtrl* link, const wxString& text);
