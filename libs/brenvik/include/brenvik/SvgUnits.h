#pragma once
// The unit an SVG drawing states for its size, so the unit question can start
// on the choice that shows the drawing's true size.

#include <string>

enum class SvgUnit {
    kUnstated,    // no width or height with a unit of length
    kMillimetre,  // mm or cm
    kInch,        // in, pt, pc or px: the importer reads 72 px (and 72 pt) per inch
};

// From the width (else the height) of the outermost svg element of the text.
SvgUnit StatedSvgUnit(const std::string& text);
// The same for a file; kUnstated when it cannot be read or is too large.
SvgUnit StatedSvgUnitOfFile(const std::string& path);
