/*
 * Defines the palette from red, green and blue parts between 0 and 1. Each constant is opaque and
 * marked as set by its constructor; DarkGray and DarkGrey are the same colour.
 */
#include "view/GLColor.h"

const GLColor GLColor::Black(0.0f, 0.0f, 0.0f);
const GLColor GLColor::Blue(0.0f, 0.0f, 1.0f);
const GLColor GLColor::Cyan(0.0f, 1.0f, 1.0f);
const GLColor GLColor::DarkGray(0.25f, 0.25f, 0.25f);
const GLColor GLColor::DarkGrey(0.25f, 0.25f, 0.25f);
const GLColor GLColor::Gold(0.78f, 0.57f, 0.11f);
const GLColor GLColor::Gray(0.5f, 0.5f, 0.5f);
const GLColor GLColor::Green(0.0f, 1.0f, 0.0f);
const GLColor GLColor::LightGray(0.75f, 0.75f, 0.75f);
const GLColor GLColor::Magenta(1.0f, 0.0f, 1.0f);
const GLColor GLColor::Red(1.0f, 0.0f, 0.0f);
const GLColor GLColor::White(1.0f, 1.0f, 1.0f);
const GLColor GLColor::Yellow(1.0f, 1.0f, 0.0f);
