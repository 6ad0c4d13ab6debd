#pragma once
// The save-file dialog of the post-processor chooser, behind an interface so the
// chooser's logic runs in tests without a display.

#include <functional>
#include <memory>
#include <string>

// The toolkit's answer codes, which the chooser returns.
constexpr int kAnswerOK = 5100;
constexpr int kAnswerCancel = 5101;

class PostSaveDialog {
public:
    struct Request {
        std::wstring message;
        std::wstring folder;
        std::wstring filter;  // "description|*.ext|description|*.ext"
        int filterIndex = 0;  // preselected
    };
    virtual ~PostSaveDialog() = default;
    // Runs the dialog modally: kAnswerOK with the chosen path and filter index, or kAnswerCancel.
    virtual int Show(const Request& request, std::wstring& path, int& filterIndex) = 0;
};

class wxFileDialog;

// The toolkit's save dialog without parent; it makes the chosen folder the
// working folder, as the toolkit's save dialogs do. whenShown, if given, runs
// once the dialog is showing (tests answer it from there).
std::unique_ptr<PostSaveDialog> MakeToolkitSaveDialog(std::function<void(wxFileDialog&)> whenShown = {});
