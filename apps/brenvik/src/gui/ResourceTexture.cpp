/*
 * Turns an image file into an OpenGL texture and draws it on a flat strip between two points.
 * Loading checks the file, decodes it, has the pixels padded into a buffer and uploads that; a
 * failure on the way is logged and gives texture 0. The image seldom fills its padded texture, so
 * Load works out the fraction it covers and DrawRibbon maps only that part. Lighting goes through
 * a replaceable switch, with direct OpenGL calls while none is set.
 */
#include "gui/ResourceTexture.h"

#include <GL/gl.h>

#include <utility>

#include <spdlog/spdlog.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include "ToolkitImageLoad.h"
#include "gui/TextureBuffer.h"

namespace {

std::function<void(bool)>& LightingSwitch()
{
    // Created on first use, so a switch can be installed at any point of start-up.
    static std::function<void(bool)> lighting;
    return lighting;
}

void SetLighting(bool on)
{
    if (LightingSwitch())
        LightingSwitch()(on);
    else if (on)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

}  // namespace

void SetRibbonLightingSwitch(std::function<void(bool on)> lighting) { LightingSwitch() = std::move(lighting); }

std::uint32_t MakeTextureFromImage(const wxImage& image, int& imageWidth, int& imageHeight, int& textureWidth,
                                   int& textureHeight)
{
    // Should the query write nothing, the limit stays 0 and every image is refused, since a padded
    // side is at least 1.
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    const TextureBuffer buffer = MakeTextureBuffer(image, maxSide);
    if (buffer.texels.empty()) {
        spdlog::error("Image of {} by {} pixels cannot be a texture", image.IsOk() ? image.GetWidth() : 0,
                      image.IsOk() ? image.GetHeight() : 0);
        return 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are packed without gaps, but OpenGL expects each to start on a multiple of four bytes
    // by default. A row of two RGB texels is 6 bytes and would be read as 8, skewing the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = buffer.channels == 4 ? GL_RGBA : GL_RGB;
    glTexImage2D(GL_TEXTURE_2D, 0, buffer.channels, buffer.textureWidth, buffer.textureHeight, 0, format,
                 GL_UNSIGNED_BYTE, buffer.texels.data());
    // The default minifying filter needs mipmaps. Only level 0 is uploaded, so without this line
    // the texture would be incomplete and not be drawn.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // The sizes are written only on success; after a failure the caller's variables keep what they
    // held.
    imageWidth = buffer.imageWidth;
    imageHeight = buffer.imageHeight;
    textureWidth = buffer.textureWidth;
    textureHeight = buffer.textureHeight;
    return name;
}

std::uint32_t LoadResourceImage(const wxString& fileName, int& imageWidth, int& imageHeight, int& textureWidth,
                                int& textureHeight)
{
    // Start-up may have registered them already; only the built-in BMP handler means it has not.
    static const bool handlers = [] {
        if (wxImage::GetHandlers().GetCount() <= 1)
            wxInitAllImageHandlers();
        return true;
    }();
    (void)handlers;
    // A missing picture costs its texture, never the user's unsaved work.
    if (!wxFileName::FileExists(fileName)) {
        spdlog::error("Failed to load resource image {}", fileName.utf8_string());
        return 0;
    }
    const wxImage image = LoadCheckedImageFile(fileName);
    if (!image.IsOk()) {
        spdlog::error("Failed to load resource image {}", fileName.utf8_string());
        return 0;
    }
    return MakeTextureFromImage(image, imageWidth, imageHeight, textureWidth, textureHeight);
}

ResourceTexture::~ResourceTexture()
{
    if (name != 0) {
        const GLuint texture = name;
        glDeleteTextures(1, &texture);
    }
}

void ResourceTexture::Load(const wxString& fileName)
{
    name = LoadResourceImage(fileName, imageWidth, imageHeight, textureWidth, textureHeight);
    // An image of 100 by 60 in a texture of 128 by 64 gives extents of 0.78125 and 0.9375. In a
    // new object a failed load leaves the sizes at 0, and this test avoids dividing by them.
    if (textureWidth > 0 && textureHeight > 0) {
        sExtent = static_cast<float>(imageWidth) / static_cast<float>(textureWidth);
        tExtent = static_cast<float>(imageHeight) / static_cast<float>(textureHeight);
    }
}

void ResourceTexture::DrawRibbon(const Point& first, const Point& second, double width, const Point& firstDirection,
                                 const Point& secondDirection) const
{
    Point n = firstDirection.Cross(secondDirection);
    n.Normalize();
    Point d = second - first;
    if (!d.Normalize())
        return;
    // s points sideways, at right angles to both the run and the normal, and is half the width
    // long. With directions along x and y, a run along x and a width of 4, n is (0, 0, 1) and s is
    // (0, -2, 0).
    Point s = d.Cross(n);
    s.Normalize();
    s *= width / 2;

    SetLighting(false);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glBindTexture(GL_TEXTURE_2D, name);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    auto vertex = [](const Point& p) {
        glVertex3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    };
    glBegin(GL_QUADS);
    // Coordinates stop at the extents, not at 1, or the zero padding would be stretched over the
    // ribbon too. As row 0 is the image's bottom, the picture stands with its foot at first and
    // its top at second.
    glTexCoord2f(0, 0);
    vertex(first + s);
    glTexCoord2f(sExtent, 0);
    vertex(first - s);
    glTexCoord2f(sExtent, tExtent);
    vertex(second - s);
    glTexCoord2f(0, tExtent);
    vertex(second + s);
    glEnd();
    // Texturing and blending are switched off again, but the shade model, the blend function and
    // the bound texture stay as set here.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}
