#pragma once
// A job's text weighed against what a job can hold, piece by piece as it is
// inflated, before any of it is kept whole or parsed. A few hundred kilobytes
// of zlib inflate to gigabytes of blanks, digits, letters or small values;
// each costs nothing to scan but much to keep, and more as a tree.
//
// What a job holds: a relief's heights (as many as its stated size) and
// picture (its size in base64), a model's triangle lists (as many faces as a
// model may have), and a tree of settings, operations and outlines of at most
// kMostTreeValues values and kMostStringText bytes of strings. The heights and
// the triangle lists in the form the writers give them are read straight from
// the text, and cost the tree nothing; in any other form they go into the tree
// and count against it, as the parse will build them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bv/DrawingMemory.h"

namespace jobfile {

// Why a text was refused.
enum class TextFault {
    None,
    FarMoreText,         // blanks, digits or strings that no values of a job need
    FarMoreValues,       // more values than a job can hold
    TooDeep,             // nested deeper than any reader descends
    ReliefLargerThanItsSize,  // more heights or picture than the relief's stated size
    BulkBeyondFileSize,  // more faces or points than a deflated file of its size holds
};

// Text outside strings a value may take (digits, a separator and an indent of
// a tab per level, a few dozen bytes at most), with a megabyte more for hand
// edits.
inline constexpr std::size_t kMostUnquotedPerValue = 64;
inline constexpr std::size_t kUnquotedSlack = std::size_t(1) << 20;

// The most values (keys included) a job's tree takes once the triangle lists
// and the heights are read straight from the text: the operations, settings
// and outlines of a job, with room for picked outlines of over half a million
// points (seven values each), since a job saved with them must open again;
// the tree then takes some 250 MB while it is built.
inline constexpr std::size_t kMostTreeValues = 4'000'000;
// The strings of a job (names, identifiers, keys and paths), the relief's
// picture and the keys inside triangle lists aside.
inline constexpr std::size_t kMostStringText = std::size_t(64) << 20;
// Twice the faces any model file may give a model, which leaves room for the
// supports added to it.
inline constexpr std::size_t kMostFaces = 20'000'000;
// The point lists read straight from the text: a model's edges and the paths
// operations pick on them.
inline const std::vector<std::vector<std::string>> kPointListPaths = {
    {"model", "objects", "", "edges", "", "polyline"},
    {"machineOps", "", "contours", "", "path"},
    {"bottomSetup", "machineOps", "", "contours", "", "path"},
};
// The points of those lists. A part's edges are at most the largest real
// drawing's outlines as the edge finder finds them on the extruded mesh: each
// corner of an outline splits its bottom and top edges, which then hold it
// twice, and makes a vertical edge of two points, six points a drawn point at
// most. Room for as many again for each of three operations picking every
// edge. In single precision some 1.1 GB.
inline constexpr std::size_t kMostPoints = 4 * 6 * bv::kLargestDrawingPoints;
// The picture of the largest relief in base64: three bytes a pixel, four
// characters for each three bytes.
inline constexpr std::size_t kMostPictureText = std::size_t(4) << 27;

// A deflated file holds its faces and points in no fewer bytes than deflate
// makes of a real job's text, with room: a flat grid of whole millimetres, the
// most regular mesh there is, takes 4.9 bytes of file a face (0.1 mm: 5.5),
// and a drawing's edges of lettering, each glyph's bottom and top close
// together, 3.8 a point; copies of one face take 0.4 (as four point objects
// each, 0.3), of one point 0.06.
// Within kBulkAnyFileHolds of each a file of any size is read.
inline constexpr double kLeastFileBytesPerFace = 2.0;
inline constexpr double kLeastFileBytesPerPoint = 1.0;
inline constexpr std::size_t kBulkAnyFileHolds = 100'000;
// The faces and the points a deflated file of the given size can hold.
std::size_t FacesHeldByFile(std::size_t fileBytes);
std::size_t PointsHeldByFile(std::size_t fileBytes);

class TextScanner {
public:
    TextScanner();

    // Lowers the faces and points taken straight from the text to those a
    // file of `fileBytes` deflated bytes can hold (BulkHeldByFile).
    void LimitBulkToFile(std::size_t fileBytes);

    // Scans the next piece; false once the text so far is refused (Fault()
    // says why), when the rest need not be read.
    bool Add(std::string_view piece);
    // The checks only the whole text allows: the relief's heights and picture
    // against the size stated after them.
    bool Finish();

    TextFault Fault() const { return fault_; }
    std::size_t Bytes() const { return bytes_; }
    // Separators and openings, one more than the values a text of them holds
    // at most: the measure of how densely a text packs its values.
    std::size_t Separators() const { return separators_; }
    std::size_t TreeValues() const { return tree_; }
    std::size_t Heights() const { return heights_; }
    std::size_t Faces() const { return faces_; }
    std::size_t Points() const { return points_; }

private:
    enum class Role { Other, Root, Relief, Grid, Image, Model, Objects, Object };
    enum class ListKind { None, Heights, Triangles, Points };
    struct Frame {
        Role role = Role::Other;
        bool object = false;
        bool expectKey = false;
        std::string key;  // the member being read, up to kKeyLength bytes
        bool keyTooLong = false;
        int items = 0;    // a face's points, a point's coordinates
        int numbers = 0;  // a flat face's coordinates
    };
    // A list at a reader's path, taken straight from the text while it keeps
    // the reader's form; what it would cost the tree is kept until then.
    struct BulkList {
        ListKind kind = ListKind::None;
        std::size_t depth = 0;  // its frame
        bool taken = true;
        std::size_t treeCost = 0;
        std::size_t stringText = 0;
        std::size_t numbers = 0;
        std::size_t faces = 0;
        std::size_t points = 0;
    };

    bool Refuse(TextFault fault);
    bool BulkBeyond(std::size_t count, std::size_t most, std::size_t mostOfAJob);
    bool StringPart(const char*& p, const char* end);
    bool Char(char c);
    bool Open(bool object);
    bool Close();
    bool EndString();
    bool EndToken();
    bool Spend(std::size_t stringText);
    bool TreeWithinBounds();
    enum class Token { Key, String, Scalar, Array, Object };
    // A token inside a list still taken by its reader; true elsewhere.
    bool InForm(Token token, std::string_view scalar = {})
    {
        return !InBulk() || !bulk_.taken || BulkValue(token, scalar);
    }
    bool BulkValue(Token token, std::string_view scalar);
    bool Decline();
    bool InBulk() const { return bulk_.kind != ListKind::None; }
    Role ChildRole(bool object) const;
    bool SizeMember(std::string_view scalar);
    bool AtPointListPath() const;
    bool XyzKey(Frame& point);

    std::vector<Frame> frames_;
    BulkList bulk_;
    TextFault fault_ = TextFault::None;

    bool inString_ = false;
    bool escaped_ = false;
    bool stringIsKey_ = false;
    bool stringIsPicture_ = false;
    std::string key_;         // the string being read, when it may be a key
    std::size_t stringRaw_ = 0;
    std::size_t stringEscapes_ = 0;  // bytes of escapes beyond the character each stands for
    bool inToken_ = false;
    std::string token_;

    std::size_t bytes_ = 0;
    std::size_t unquoted_ = 0;
    std::size_t separators_ = 1;
    std::size_t tree_ = 0;
    std::size_t stringText_ = 0;
    std::size_t heights_ = 0;
    std::size_t faces_ = 0;
    std::size_t points_ = 0;
    std::size_t mostFaces_ = kMostFaces;
    std::size_t mostPoints_ = kMostPoints;
    std::size_t pictureText_ = 0;
    double gridSize_[2] = {0, 0};
    double pictureSize_[2] = {0, 0};
    bool pictureRead_ = false;  // the relief's picture object, before its heights
};

}  // namespace jobfile
