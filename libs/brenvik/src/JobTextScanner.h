#pragma once
// A job's text weighed against what a job can hold, piece by piece as it is
// inflated, before any of it is kept whole or parsed. A few hundred kilobytes
// of zlib inflate to gigabytes of blanks, digits, letters or small values;
// each costs nothing to scan but much to keep, and more as a tree.
//
// What a job holds: a relief's heights (as many as its stated size) and
// picture (its size in base64), a model's triangle lists, the point lists of
// its edges and of the paths operations pick, and a tree of everything else.
// The heights, the triangle lists and the point lists in the form the writers
// give them are read straight from the text and cost the tree nothing; in any
// other form they go into the tree and count against it, as the parse will
// build them. The scan counts them all (Tally) for the memory the load needs
// (JobFileMemory.h), and weighs the faces, the points and the tree against the
// bytes of file real jobs spend on them, so that a small file cannot ask for
// great work.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "JobFileMemory.h"

namespace jobfile {

// Why a text was refused.
enum class TextFault {
    None,
    FarMoreText,         // blanks, digits or strings that no values of a job need
    FarMoreValues,       // more values than a job can hold
    TooDeep,             // nested deeper than any reader descends
    ReliefLargerThanItsSize,  // more heights or picture than the relief's stated size
    BulkBeyondFileSize,  // more faces, points or values than a deflated file of its size holds
};

// Text outside strings a value may take (digits, a separator and an indent of
// a tab per level, a few dozen bytes at most), with a megabyte more for hand
// edits.
inline constexpr std::size_t kMostUnquotedPerValue = 64;
inline constexpr std::size_t kUnquotedSlack = std::size_t(1) << 20;

// The point lists read straight from the text: a model's edges and the paths
// operations pick on them.
inline const std::vector<std::vector<std::string>> kPointListPaths = {
    {"model", "objects", "", "edges", "", "polyline"},
    {"machineOps", "", "contours", "", "path"},
    {"bottomSetup", "machineOps", "", "contours", "", "path"},
};

// Below this many values a text is parsed whatever its size (some 6 MB of tree).
inline constexpr std::size_t kMinValueLimit = 100'000;
// Fewer bytes of text a value than any job written by this program spends: its
// shortest, a zero in a relief's list of heights, takes 4 ("0.0,"), while a
// flat list of whole zeros takes 2.
inline constexpr std::size_t kMinTextPerValue = 3;

class TextScanner {
public:
    TextScanner();

    // Weighs the faces, the points and the tree against what a file of
    // `fileBytes` deflated bytes holds (FacesHeldByFile and the rest).
    void WeighAgainstFile(std::size_t fileBytes);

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
    // More values than a text of its size holds as a job is written: a flood
    // of small values, which cost some 64 bytes each as a tree however short
    // their text. Below some hundred thousand values any text is parsed.
    bool FarMoreValuesThanItsText() const
    {
        return separators_ > kMinValueLimit + bytes_ / kMinTextPerValue;
    }
    std::size_t TreeValues() const { return tree_; }
    std::size_t Heights() const { return heights_; }
    std::size_t Faces() const { return faces_; }
    std::size_t Points() const { return points_; }
    // Everything counted so far, the file's bytes left at 0.
    JobTally Tally() const;
    // The faces of each triangle list and the numbers of each list of heights
    // taken straight from the text, in order: the readers make room for them
    // at once.
    const std::vector<std::size_t>& FaceListSizes() const { return faceLists_; }
    const std::vector<std::size_t>& HeightListSizes() const { return heightLists_; }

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
    bool StringPart(const char*& p, const char* end);
    bool Char(char c);
    bool Open(bool object);
    bool Close();
    bool EndString();
    bool EndToken();
    bool Spend(std::size_t stringText);
    bool TreeWithinBounds();
    bool TreeWithin(std::size_t values, std::size_t stringText);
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
    std::size_t mostFaces_ = SIZE_MAX;
    std::size_t mostPoints_ = SIZE_MAX;
    std::size_t mostTree_ = SIZE_MAX;
    std::vector<std::size_t> faceLists_;
    std::vector<std::size_t> heightLists_;
    std::size_t pictureText_ = 0;
    double gridSize_[2] = {0, 0};
    double pictureSize_[2] = {0, 0};
    bool pictureRead_ = false;  // the relief's picture object, before its heights
};

}  // namespace jobfile
