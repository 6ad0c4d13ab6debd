#pragma once
// The window a display bench draws into, as the program's view has it: an
// 800 x 600 double-buffered canvas with a depth buffer, shown in a frame, its
// context current.

#include <cstdio>
#include <memory>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/init.h>

class BenchGLWindow {
public:
    static constexpr int kWidth = 800, kHeight = 600;

    // Starts the toolkit with `app` (which it takes) and opens the window;
    // false, having said so, when there is no display.
    bool Open(wxApp* app, char** argv, const char* title)
    {
        wxApp::SetInstance(app);
        int wxArgc = 1;
        if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
            std::fprintf(stderr, "no display\n");
            return false;
        }
        frame_ = new wxFrame(nullptr, wxID_ANY, title);
        wxGLAttributes attributes;
        attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
        canvas_ = new wxGLCanvas(frame_, attributes, wxID_ANY, wxDefaultPosition, wxSize(kWidth, kHeight));
        frame_->SetClientSize(kWidth, kHeight);
        frame_->Show();
        wxTheApp->Yield();
        context_ = std::make_unique<wxGLContext>(canvas_);
        canvas_->SetCurrent(*context_);
        return true;
    }

    wxGLCanvas& Canvas() { return *canvas_; }

    // Closes the window and ends the toolkit.
    void Close()
    {
        context_.reset();
        frame_->Destroy();
        wxEntryCleanup();
    }

private:
    wxFrame* frame_ = nullptr;
    wxGLCanvas* canvas_ = nullptr;
    std::unique_ptr<wxGLContext> context_;
};
