#pragma once
// An image file as an OpenGL texture, drawn on a ribbon in the 3-D view. The
// view's OpenGL context must be current. GUI thread only.

#include <cstdint>
#include <functional>

#include <wx/string.h>

#include "bv/Point.h"

class wxImage;

struct ResourceTexture {
    std::uint32_t name = 0;  // 0 when there is no texture
    int imageWidth = 0, imageHeight = 0;
    int textureWidth = 0, textureHeight = 0;
    // The part of the texture the image covers.
    float sExtent = 0, tExtent = 0;

    ResourceTexture() = default;
    explicit ResourceTexture(const wxString& fileName) { Load(fileName); }
    ~ResourceTexture();
    ResourceTexture(const ResourceTexture&) = delete;
    ResourceTexture& operator=(const ResourceTexture&) = delete;

    void Load(const wxString& fileName);
    // The texture on a quadrilateral from first to second, `width` wide, lying
    // across the plane of the two directions. Nothing when the points coincide.
    // Lighting is left off.
    void DrawRibbon(const Point& first, const Point& second, double width, const Point& firstDirection,
                    const Point& secondDirection) const;
};

// Texture 0, with a log line naming the file, when it is missing or unreadable.
std::uint32_t LoadResourceImage(const wxString& fileName, int& imageWidth, int& imageHeight, int& textureWidth,
                                int& textureHeight);
// Texture 0 when the image is invalid or larger than OpenGL takes.
std::uint32_t MakeTextureFromImage(const wxImage& image, int& imageWidth, int& imageHeight, int& textureWidth,
                                   int& textureHeight);

// The 3-D view's engine remembers its lighting state, so the ribbon switches
// lighting through it once the view installs its switch; until then directly.
void SetRibbonLightingSwitch(std::function<void(bool on)> lighting);
