#pragma once
// STL meshes in: binary files (or their bytes) and ASCII text, read into a
// list of triangles. The readers fill the caller's list and report by their
// result; units, welding and the document are the importer's business.
// Messages are English; the caller translates them.
//
// Given a progress, a reader moves its fraction as it reads and looks at its
// cancel between blocks of a few thousand records (or lines): a cancel ends
// the read by throwing bv::progress_exception, the list then partly filled.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bv/Primitives.h"

namespace bv {
class progress;
}

// The one limit the importer hands to the binary readers.
constexpr std::uint32_t kStlMaxFaces = 10000000;

// The facets a reader left out for their corners, counted for the user. A
// corner however far from the origin is read as the file holds it: whether a
// job can place the part is the importer's to say, once the unit is known.
struct StlLeftOut {
    std::uint64_t notFinite = 0;  // a coordinate that is no finite number (NaN, infinite, beyond a float)
    bool Any() const { return notFinite > 0; }
};

struct StlReadResult {
    std::string message;  // empty on success
    bool ok = false;
    // With "Error reading face data.": the byte offset where the data ended,
    // the facet count the header declares and the complete records before it.
    std::uint64_t dataEnd = 0;
    std::uint32_t declared = 0;
    std::uint64_t held = 0;
    // On success: the facets left out for their corners.
    StlLeftOut leftOut;
};

// Every facet is kept as the file holds it, whatever its size or distance
// from the origin (the file has no unit), but those with a coordinate that is
// no finite number, which are left out and counted in the result; a kept
// normal is a unit vector (made from the corners when stored as zero or no
// number), or zero for a facet of no area that stores none.
// A count at or above maxFaces fails before any record is read. Data that ends
// before the declared count of records fails in both forms, the list then
// emptied.
StlReadResult ReadBinaryStl(const std::wstring& path, std::vector<CFace2>& faces, std::uint32_t maxFaces,
                            bv::progress* progress = nullptr);
StlReadResult ReadBinaryStlFromMemory(std::string bytes, std::vector<CFace2>& faces, std::uint32_t maxFaces,
                                      bv::progress* progress = nullptr);

// ASCII STL: true with the triangles as written (save that a facet with a
// corner coordinate beyond single precision is left out, counted in `leftOut` when given, and a normal beyond single
// precision is made from the corners), or false with
// "ASCII STL Error on line:<n>\n<detail>", the detail naming the text it
// stopped at. Triangles appended before a failure stay in the list for the
// caller to discard.
bool ReadAsciiStl(const std::wstring& path, std::vector<CFace2>& faces, std::wstring& error,
                  bv::progress* progress = nullptr, StlLeftOut* leftOut = nullptr);
bool ReadAsciiStlFromMemory(std::string_view text, std::vector<CFace2>& faces, std::wstring& error,
                            bv::progress* progress = nullptr, StlLeftOut* leftOut = nullptr);

// The importer's choice of reader: binary when the size holds the counted
// records or when the count's bytes are not text (records cut short), else
// ASCII when the first bytes (84, or the whole of a shorter file) are all
// text, else binary. A text file that is no STL thus gets the text reader's
// account of it, never the binary reader's count.
bool LooksLikeAsciiStl(std::string_view head, std::uint64_t fileSize);
