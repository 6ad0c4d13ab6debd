#pragma once
// The material the display objects derive from their colour.

#include "view/GLColor.h"

namespace bvGL {
// Ambient a quarter of the colour, diffuse 95 % of it, a faint grey
// highlight; the colour's alpha in all four. For front and back faces.
void SetMaterial(const GLColor& color);
} // namespace bvGL
