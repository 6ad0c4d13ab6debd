#pragma once
// Small drawings written by the tests, and the answers to the unit question.

#include <string>
#include <vector>

#include <wx/choicdlg.h>
#include <wx/listbox.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>

// An SVG document with one closed rectangle of w x h pixels (72 to the inch).
inline std::string SvgRectangle(double w, double h)
{
    const std::string W = std::to_string(static_cast<int>(w)), H = std::to_string(static_cast<int>(h));
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + W + R"(" height=")" + H + R"("><path d="M0 0 L)" +
           W + " 0 L" + W + " " + H + " L0 " + H + R"( Z"/></svg>)";
}

// A DXF square of the given side drawn from four lines, with optional header groups.
inline std::string DxfSquare(double side, const std::string& header = "")
{
    const std::string s = std::to_string(static_cast<int>(side));
    std::string text;
    if (!header.empty())
        text += "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n";
    text += "0\nSECTION\n2\nENTITIES\n";
    const std::string corners[4][2] = {{"0", "0"}, {s, "0"}, {s, s}, {"0", s}};
    for (int i = 0; i < 4; ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % 4];
        text += "0\nLINE\n8\n0\n10\n" + a[0] + "\n20\n" + a[1] + "\n11\n" + b[0] + "\n21\n" + b[1] + "\n";
    }
    return text + "0\nENDSEC\n0\nEOF\n";
}

// A perforated panel in millimetres: a plate with `holes` circles of 3 mm
// in rows of 100 at a pitch of 5 (each circle read as 200 points).
inline std::string DxfPerforatedPanel(int holes)
{
    const int rows = (holes + 99) / 100;
    const std::string width = std::to_string(5 * 100 + 5), height = std::to_string(5 * rows + 5);
    std::string text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    text += "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n" + width + "\n20\n0\n10\n" + width +
            "\n20\n" + height + "\n10\n0\n20\n" + height + "\n";
    for (int i = 0; i < holes; ++i)
        text += "0\nCIRCLE\n8\n0\n10\n" + std::to_string(5 + 5 * (i % 100)) + "\n20\n" +
                std::to_string(5 + 5 * (i / 100)) + "\n30\n0\n40\n1.5\n";
    return text + "0\nENDSEC\n0\nEOF\n";
}

// Answers the unit question with a choice and records what it offered and
// which choice it opened on. With onScreen the dialog is really shown and the
// choice made from inside its loop.
class UnitQuestionAnswer : public wxModalDialogHook {
public:
    // OK on the choice the question opened on, as a user who accepts it.
    static constexpr int kAcceptOffered = 99;

    explicit UnitQuestionAnswer(int choice, bool onScreen = false) : choice(choice), onScreen(onScreen)
    {
        Register();
    }
    ~UnitQuestionAnswer() override { Unregister(); }

    int asked = 0;
    bool wasShown = false;
    std::wstring caption, message;
    std::vector<std::wstring> choices;
    int offered = -1;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* question = dynamic_cast<wxSingleChoiceDialog*>(dialog);
        if (!question)
            return wxID_NONE;
        ++asked;
        caption = question->GetTitle().ToStdWstring();
        message.clear();
        choices.clear();
        Collect(question);
        offered = question->GetSelection();
        if (choice < 0)
            return wxID_CANCEL;
        if (!onScreen) {
            Choose(question);
            return wxID_OK;
        }
        question->CallAfter([this, question] {
            wasShown = question->IsShown();
            Choose(question);
            question->EndModal(wxID_OK);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    void Choose(wxSingleChoiceDialog* question)
    {
        if (choice != kAcceptOffered)
            question->SetSelection(choice);
    }
    // The dialog's texts and list entries, as the user sees them.
    void Collect(wxWindow* window)
    {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* list = dynamic_cast<wxListBox*>(child)) {
                for (const wxString& item : list->GetStrings())
                    choices.push_back(item.ToStdWstring());
            } else if (auto* text = dynamic_cast<wxStaticText*>(child)) {
                message += text->GetLabel().ToStdWstring();
            }
            Collect(child);
        }
    }

    int choice;
    bool onScreen;
};
