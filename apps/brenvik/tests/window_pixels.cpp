/*
 * Captures a view's frame as an image and classifies its pixels by colour. ReadViewPixels lends
 * the engine a controller that writes into a local image, runs events until the frame is done, and
 * then installs a fresh standard controller. If no whole frame was drawn in time, the returned
 * image is not valid, so check it before calling IsWhite or IsGold.
 */
#include "window_pixels.h"

#include <chrono>
#include <vector>

#include <GL/gl.h>
#include <wx/app.h>
#include <wx/utils.h>

#include "view/GLEngine.h"
#include "view/GLView.h"
#include "view/RenderController.h"

namespace {

class ReadingController : public CRenderStandard {
public:
    explicit ReadingController(wxImage& image) : image(image) {}
    void Draw(bool interacting, CBrenvikDoc* doc) override
    {
        CRenderStandard::Draw(interacting, doc);
        ReadIfWhole();
    }
    void DrawMore() override
    {
        CRenderStandard::DrawMore();
        ReadIfWhole();
    }
    void ReadIfWhole()
    {
        if (!FrameWhole())
            return;
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        const int width = viewport[2], height = viewport[3];
        if (width <= 0 || height <= 0)
            return;
        std::vector<unsigned char> rows(static_cast<std::size_t>(width) * height * 3);
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
        image.Create(width, height, false);
        // OpenGL returns the bottom row first and wxImage keeps the top row first: at height 300,
        // image row 0 is copied from row 299.
        for (int y = 0; y < height; ++y)
            std::copy_n(&rows[static_cast<std::size_t>(height - 1 - y) * width * 3], width * 3,
                        image.GetData() + static_cast<std::size_t>(y) * width * 3);
    }
    wxImage& image;
};

}  // namespace

wxImage ReadViewPixels(GLView* view)
{
    wxImage image;
    CGLEngine* engine = view->GetEngine();
    engine->SetRenderController(std::make_shared<ReadingController>(image));
    view->RequestRedraw();
    view->RefreshNow();
    // A large model's frame is drawn a slice at a time as events run.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (view->IsFrameInProgress() && std::chrono::steady_clock::now() < limit) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
    // The reading controller refers to the local image, so it must be replaced before returning,
    // or a later draw would write through a dangling reference.
    engine->SetRenderController(MakeRenderStandard());
    return image;
}

bool IsWhite(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) > 240 && image.GetGreen(x, y) > 240 && image.GetBlue(x, y) > 240;
}

bool IsGold(const wxImage& image, int x, int y)
{
    const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
    // Red must lead green and green must lead blue: (200, 160, 60) passes, while a grey (200, 200,
    // 200) fails at the second test.
    return r > 120 && r > g + 25 && g > b + 40;
}
