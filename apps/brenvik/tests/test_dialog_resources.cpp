// Every dialog resource the code opens by name exists in the shipped *.xrc
// files, with each control the code looks up, of the class it expects.
// Code that opens another dialog by name adds its row to the table.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

namespace {

// Both strings are compared exactly with the name and class attributes in the XML, so a control
// laid out as a subclass does not satisfy a row that names its base.
struct Control {
    std::string name;
    std::string cls;
};

// Only the listed controls are required; others in the same resource are not reported.
struct DialogResource {
    std::string name;
    std::vector<Control> controls;
};

// Ids such as wxID_OK stand here as text, because the files are read as plain XML and no id is
// turned into a number.
const std::vector<DialogResource> kExpected = {
    {"ID_DLGDEFINESTOCK2",
     {{"idXSize", "wxTextCtrl"},       {"idYSize", "wxTextCtrl"},        {"idZSize", "wxTextCtrl"},
      {"idLeftMargin", "wxTextCtrl"},  {"idRightMargin", "wxTextCtrl"},  {"idFrontMargin", "wxTextCtrl"},
      {"idBackMargin", "wxTextCtrl"},  {"idBottomMargin", "wxTextCtrl"}, {"idTopMargin", "wxTextCtrl"},
      {"idFixedStock", "wxCheckBox"},  {"idCenterX", "wxButton"},        {"idCenterY", "wxButton"},
      {"idCenterZ", "wxButton"},       {"idFitGeometry", "wxButton"},    {"wxID_OK", "wxButton"},
      {"wxID_CANCEL", "wxButton"},     {"idUnitsText", "wxStaticText"}}},
    {"SELECT_CONTOURS",
     {{"idList", "wxCheckListBox"},
      {"idFlip", "wxButton"},
      {"idDelete", "wxButton"},
      {"wxID_OK", "wxButton"},
      {"wxID_CANCEL", "wxButton"}}},
    {"WELCOME_DIALOG",
     {{"idLoad", "wxButton"},
      {"idLoad2", "wxButton"},
      {"idSetup", "wxButton"},
      {"idHelp", "wxButton"},
      {"idLink0", "wxHyperlinkCtrl"},
      {"idLink1", "wxHyperlinkCtrl"},
      {"idLink2", "wxHyperlinkCtrl"},
      {"idLink3", "wxHyperlinkCtrl"},
      {"idLink4", "wxHyperlinkCtrl"},
      {"idRecentFilesDummy", "wxStaticText"}}},
};

// Object name -> class, for every object below a top-level resource.
void Collect(const wxXmlNode* node, std::map<std::string, std::string>& out)
{
    // Walks depth first into one flat map, so a control is found however many sizers enclose it.
    // If a name occurs twice within a dialog, the class met last wins.
    for (const wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        // An object without a name is left out of the map, yet its children are still visited
        // below.
        if (child->GetName() == "object" && child->HasAttribute("name"))
            out[child->GetAttribute("name").ToStdString()] = child->GetAttribute("class").ToStdString();
        Collect(child, out);
    }
}

TEST(DialogResources, EveryControlTheCodeLooksUpExistsWithItsClass)
{
    wxArrayString files;
    // wxDIR_FILES without wxDIR_DIRS keeps the search to the folder itself.
    wxDir::GetAllFiles(BRENVIK_IMG_SOURCE_DIR, &files, "*.xrc", wxDIR_FILES);
    ASSERT_FALSE(files.empty());
    std::map<std::string, std::map<std::string, std::string>> dialogs;
    for (const wxString& file : files) {
        wxXmlDocument document;
        // A file that fails to load ends the test here, because the next line uses its root node.
        ASSERT_TRUE(document.Load(file)) << file;
        ASSERT_EQ(document.GetRoot()->GetName(), "resource") << file;
        for (const wxXmlNode* top = document.GetRoot()->GetChildren(); top != nullptr; top = top->GetNext()) {
            if (top->GetType() != wxXML_ELEMENT_NODE || top->GetName() != "object")
                continue;
            const std::string name = top->GetAttribute("name").ToStdString();
            // Counted before dialogs[name] creates the entry. The map spans the files, so a name
            // used in two of them is caught as well.
            EXPECT_EQ(dialogs.count(name), 0u) << name << " twice";
            Collect(top, dialogs[name]);
        }
    }
    for (const DialogResource& expected : kExpected) {
        // Must end the test on a missing dialog: the operator[] below would quietly insert an
        // empty one, and the failure would then name a control instead.
        ASSERT_EQ(dialogs.count(expected.name), 1u) << expected.name;
        const std::map<std::string, std::string>& controls = dialogs[expected.name];
        for (const Control& c : expected.controls) {
            const auto it = controls.find(c.name);
            // Stops before the iterator is dereferenced at the end of the map.
            ASSERT_NE(it, controls.end()) << expected.name << ": " << c.name;
            EXPECT_EQ(it->second, c.cls) << expected.name << ": " << c.name;
        }
    }
}

} // namespace
