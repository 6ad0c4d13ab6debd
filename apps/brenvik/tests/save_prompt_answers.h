#pragma once
// Answering the program's native save prompts from a test, in the folder the
// test saves to.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <wx/filedlg.h>

#include "modal_hook.h"

// Answers the save prompt with a file name in the working folder, or cancels
// it. The native chooser changes its folder asynchronously, so the tests run
// in the folder they save to and only the name is typed.
// filterIndex, when not negative, is the file type chosen in the prompt.
inline void AnswerSavePrompt(const std::string& name, std::wstring* wildcard = nullptr, int filterIndex = -1)
{
    auto answered = std::make_shared<bool>(false);
    ModalRecorder::Get().drive = [name, wildcard, answered, filterIndex](wxDialog* dialog) {
        // The native prompt passes the hook twice; only the first call answers.
        if (*answered || !dialog->IsModal())
            return;
        *answered = true;
        auto* prompt = dynamic_cast<wxFileDialog*>(dialog);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->GetMessage(), "Select a file");
        if (wildcard)
            *wildcard = prompt->GetWildcard().ToStdWstring();
        if (name.empty()) {
            prompt->EndModal(wxID_CANCEL);
            return;
        }
        if (filterIndex >= 0)
            prompt->SetFilterIndex(filterIndex);
        prompt->SetFilename(wxString::FromUTF8(name));
        prompt->EndModal(wxID_OK);
    };
}

// Runs in the folder for the scope, then returns to the one before.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : before(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(before); }

private:
    std::filesystem::path before;
};
