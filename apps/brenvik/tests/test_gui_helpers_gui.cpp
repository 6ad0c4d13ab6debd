// The small GUI helpers on a real display: the highlight that the first key
// press removes, the callback timer, and textures in a real OpenGL context.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "bv/Exception.h"
#include "gui/MarkUntilChar.h"
#include "gui/ResourceTexture.h"
#include "gui/TextureBuffer.h"
#include "gui/wxCallbackTimer.h"
#include "temp_dir.h"
#include "ui_actions.h"

namespace {

// A frame holding two text fields and a button, destroyed with the test.
struct FieldsFrame {
    // The second field has a digits-only validator, so a test can tell whether the field's own
    // filtering still works with another handler on top.
    FieldsFrame()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Fields");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        first = new wxTextCtrl(frame, wxID_ANY);
        second = new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0,
                                wxTextValidator(wxFILTER_DIGITS));
        button = new wxButton(frame, wxID_ANY, "Button");
        sizer->Add(first, 0, wxALL, 5);
        sizer->Add(second, 0, wxALL, 5);
        sizer->Add(button, 0, wxALL, 5);
        frame->SetSizerAndFit(sizer);
        frame->Show();
        WaitUntilShown(frame);
    }
    ~FieldsFrame() { frame->Destroy(); }
    wxFrame* frame;
    wxTextCtrl* first;
    wxTextCtrl* second;
    wxButton* button;
};

TEST(GuiHelpersGui, HighlightedFieldsGetTheFirstFieldsColourBackAtTheirFirstKey)
{
    FieldsFrame fields;
    const wxColour original = fields.first->GetBackgroundColour();
    // The second field gets a colour of its own so that the test can tell which colour comes back.
    // It is the first field's original, not this one.
    fields.second->SetBackgroundColour(wxColour(10, 20, 30));
    int charsSeen = 0;
    fields.first->Bind(wxEVT_CHAR, [&](wxKeyEvent& event) {
        ++charsSeen;
        // Without Skip() the key would stop here and the text control would not insert it.
        event.Skip();
    });
    {
        // The inner scope ends the marker while the fields still exist. wx expects handlers pushed
        // on a window to be removed before that window is destroyed.
        bvGUI::MarkUntilChar marker;
        marker.AddWindow(fields.first);
        marker.AddWindow(fields.second);
        const wxColour highlight(255, 255, 140);
        EXPECT_EQ(fields.first->GetBackgroundColour(), highlight);
        EXPECT_EQ(fields.second->GetBackgroundColour(), highlight);

        // Not a text field: refused, nothing changed.
        const wxColour buttonColour = fields.button->GetBackgroundColour();
        try {
            marker.AddWindow(fields.button);
            ADD_FAILURE() << "no exception";
        } catch (const bv::Exception& e) {
            EXPECT_EQ(e.GetMessage(), "MarkUntilChar::AddWindow() couldn't cast to wxTextCtrl");
        }
        // A window with nothing pushed on it is its own event handler, so this shows that the
        // refused button was left out of the chain.
        EXPECT_EQ(fields.button->GetEventHandler(), fields.button);
        EXPECT_EQ(fields.button->GetBackgroundColour(), buttonColour);

        ASSERT_TRUE(FocusWindow(fields.first));
        TypeText("ab");
        // The keys travel through the event loop, so the text is waited for before the colours are
        // compared. Only the field typed into loses its highlight.
        EXPECT_TRUE(WaitFor([&] { return fields.first->GetValue() == "ab"; }));
        EXPECT_EQ(fields.first->GetBackgroundColour(), original);
        EXPECT_EQ(fields.second->GetBackgroundColour(), highlight);
        // The field's own handlers still saw every key.
        EXPECT_EQ(charsSeen, 2);

        // The second field's validator still filters what is typed.
        ASSERT_TRUE(FocusWindow(fields.second));
        // The validator drops the x and lets the 7 through, so the field ends as "7".
        TypeText("x7");
        EXPECT_TRUE(WaitFor([&] { return fields.second->GetValue() == "7"; }));
        EXPECT_EQ(fields.second->GetValue(), "7");
        EXPECT_EQ(fields.second->GetBackgroundColour(), original);
    }
    // Gone from both chains with the helper.
    EXPECT_EQ(fields.first->GetEventHandler(), fields.first);
    EXPECT_EQ(fields.second->GetEventHandler(), fields.second);
}

TEST(GuiHelpersGui, TheTimerRunsItsCallbackAndSendsNoEvent)
{
    wxEvtHandler owner;
    int timerEvents = 0;
    owner.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++timerEvents; });
    int calls = 0;
    // A plain wxTimer would send wxEVT_TIMER to its owner; this one runs the callback instead, so
    // the owner's count must stay at zero.
    bvGUI::wxCallbackTimer ticking(&owner, [&] { ++calls; });
    bvGUI::wxCallbackTimer empty(&owner, {});
    empty.Start(1);
    ticking.Start(5);
    // Three calls from a single Start() show that the timer repeats.
    EXPECT_TRUE(WaitFor([&] { return calls >= 3; }));
    ticking.Stop();
    empty.Stop();
    // Called directly as well, so the empty callback is exercised even if the one-millisecond
    // timer had no chance to fire.
    empty.Notify();
    EXPECT_EQ(timerEvents, 0);
}

// A window with an OpenGL context made current, drawing in a unit square.
struct GLWindow {
    // The order matters: the canvas must be on screen before a context can be made current on it,
    // and the GL calls that follow need that context.
    GLWindow()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "GL", wxDefaultPosition, wxSize(200, 200));
        const int attributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_DEPTH_SIZE, 16, 0};
        canvas = new wxGLCanvas(frame, wxID_ANY, attributes, wxDefaultPosition, wxSize(128, 128));
        frame->Show();
        WaitUntilShown(canvas);
        context = std::make_unique<wxGLContext>(canvas);
        canvas->SetCurrent(*context);
        // The client size is in logical units on some platforms, while glViewport counts real
        // pixels, hence the scale factor. CentrePixel does the same.
        const wxSize size = canvas->GetClientSize() * canvas->GetContentScaleFactor();
        glViewport(0, 0, size.x, size.y);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ~GLWindow()
    {
        // The context goes first, while its canvas still exists. Left to the member's own
        // destructor, it would be released only after Destroy().
        context.reset();
        frame->Destroy();
    }
    // Reads what was drawn without swapping buffers; glFinish makes sure the drawing is complete.
    // Alpha is dropped from the result.
    std::array<int, 3> CentrePixel() const
    {
        const wxSize size = canvas->GetClientSize() * canvas->GetContentScaleFactor();
        unsigned char rgba[4] = {};
        glFinish();
        glReadPixels(size.x / 2, size.y / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
    wxFrame* frame;
    wxGLCanvas* canvas;
    std::unique_ptr<wxGLContext> context;
};

TEST(GuiHelpersGui, ATextureUploadsAsBuiltAndDrawsOnItsRibbon)
{
    GLWindow gl;
    wxImage image(100, 30, false);
    image.InitAlpha();
    // Red grows with x, green with y and alpha with x, so flipped rows or swapped channels would
    // change the texels. The largest values, 198, 232 and 199, still fit a byte.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x) {
            image.SetRGB(x, y, static_cast<unsigned char>(x * 2), static_cast<unsigned char>(y * 8), 90);
            image.SetAlpha(x, y, static_cast<unsigned char>(100 + x));
        }
    int w = 0, h = 0, tw = 0, th = 0;
    const std::uint32_t name = MakeTextureFromImage(image, w, h, tw, th);
    ASSERT_NE(name, 0u);
    // The picture keeps its 100 x 30, while the texture is rounded up to powers of two, 128 x 32.
    EXPECT_EQ(std::vector<int>({w, h, tw, th}), std::vector<int>({100, 30, 128, 32}));
    std::vector<unsigned char> read(static_cast<size_t>(tw * th * 4), 1);
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    EXPECT_EQ(read, MakeTextureBuffer(image, 4096).texels);
    GLuint texture = name;
    glDeleteTextures(1, &texture);

    // A solid red picture on a ribbon across the middle of the window.
    TempDir dir;
    const std::string file = (dir.path() / "red.png").string();
    // 64 is already a power of two, so the picture fills its texture and both extents are 1.
    wxImage red(64, 64, false);
    red.SetRGB(wxRect(0, 0, 64, 64), 255, 0, 0);
    ASSERT_TRUE(red.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG));
    ResourceTexture ribbon{wxString::FromUTF8(file)};
    ASSERT_NE(ribbon.name, 0u);
    EXPECT_FLOAT_EQ(ribbon.sExtent, 1.0f);
    EXPECT_FLOAT_EQ(ribbon.tExtent, 1.0f);

    // Switched on first so that finding it off after the drawing is the ribbon's doing.
    glEnable(GL_LIGHTING);
    // Start and end coincide, so a ribbon without length draws nothing and the centre keeps the
    // black of glClear.
    ribbon.DrawRibbon(Point(0, 0, 0), Point(0, 0, 0), 0.5, Point(1, 0, 0), Point(0, 1, 0));
    EXPECT_EQ(gl.CentrePixel(), (std::array<int, 3>{0, 0, 0}));

    // The ribbon runs from -0.5 to 0.5 through the middle of the -1 to 1 projection, so the centre
    // pixel must be pure red. It leaves lighting, texturing and blending off.
    ribbon.DrawRibbon(Point(-0.5, 0, 0), Point(0.5, 0, 0), 0.5, Point(1, 0, 0), Point(0, 1, 0));
    EXPECT_EQ(gl.CentrePixel(), (std::array<int, 3>{255, 0, 0}));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // Once the view installs its lighting switch, the ribbon goes through it.
    std::vector<bool> switched;
    // The switch captures a local vector by reference, so it must be taken out again before the
    // test ends. One drawing calls it once, with false.
    SetRibbonLightingSwitch([&](bool on) { switched.push_back(on); });
    ribbon.DrawRibbon(Point(-0.5, 0, 0), Point(0.5, 0, 0), 0.5, Point(1, 0, 0), Point(0, 1, 0));
    SetRibbonLightingSwitch({});
    EXPECT_EQ(switched, std::vector<bool>{false});
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GuiHelpersGui, AMissingOrBrokenImageGivesNoTextureAndTheProgramGoesOn)
{
    // A current context is present so that a zero name comes from the picture and not from the
    // lack of OpenGL.
    GLWindow gl;
    TempDir dir;
    const std::string broken = (dir.path() / "broken.png").string();
    std::ofstream(broken) << "not a picture";
    // One path has no file behind it and the other holds plain text under a .png name. Both give
    // texture name 0 and a width of 0, with no exception.
    for (const std::string& file : {(dir.path() / "missing.png").string(), broken}) {
        int w = -1, h = -1, tw = -1, th = -1;
        EXPECT_EQ(LoadResourceImage(wxString::FromUTF8(file), w, h, tw, th), 0u) << file;
        ResourceTexture texture{wxString::FromUTF8(file)};
        EXPECT_EQ(texture.name, 0u);
        EXPECT_EQ(texture.textureWidth, 0);
    }
}

}  // namespace
