#pragma once
// The colour of everything the 3-D view draws, and the named palette.

struct GLColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
    // False for a colour nobody chose (the default); line strips of the
    // handle-owned scene then keep the current OpenGL colour.
    bool set = false;

    GLColor() = default;
    GLColor(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_), set(true) {}

    static const GLColor Black;
    static const GLColor Blue;
    static const GLColor Cyan;
    static const GLColor DarkGray;
    static const GLColor DarkGrey;
    static const GLColor Gold;
    static const GLColor Gray;
    static const GLColor Green;
    static const GLColor LightGray;
    static const GLColor Magenta;
    static const GLColor Red;
    static const GLColor White;
    static const GLColor Yellow;
};
