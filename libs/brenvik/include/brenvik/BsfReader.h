#pragma once
// The older saved-setup text (.bsf): a subset of Wavefront OBJ with groups,
// vertices, triangle faces and polylines, one item per line. The reader only
// fills plain lists; turning them into a model is the open command's job.

#include <istream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bv/Point.h"
#include "bv/Primitives.h"

namespace bv {
class progress;
}

struct BsfGroup {
    std::string name;
    std::vector<IndexedFace> faces;
    std::vector<std::vector<int>> polylines;

    BsfGroup() = default;
    explicit BsfGroup(std::string groupName) : name(std::move(groupName)) {}
};

struct BsfData {
    std::vector<Point> vertices;
    // In order of first appearance; the first is always "DEFAULT".
    std::vector<BsfGroup> groups;
};

// Where faces and polylines go while reading, and where each group read so
// far lies in `groups`: a file of many groups must not compare every group line
// with all the names before it.
struct BsfCurrentGroup {
    std::string name = "DEFAULT";
    std::size_t index = 0;
    std::unordered_map<std::string, std::size_t> places;
};

// Clears `data`, then reads the file. True in every case; a file that cannot
// be opened leaves `data` without any group. Given a progress, its fraction
// follows the file and a cancel, looked at every few thousand lines, throws
// bv::progress_exception.
bool ReadBsfFile(BsfData& data, const std::string& path, bv::progress* progress = nullptr);

// The same rules over a stream that is already open (the file reader and the
// fuzz target share it); with a progress as above.
void ReadBsfStream(BsfData& data, std::istream& in, const std::string& sourceName, bv::progress* progress = nullptr);

// Applies one line; may change `current`. Always true: no line stops reading.
bool ParseBsfLine(BsfData& data, BsfCurrentGroup& current, const std::string& line);

// Reads one line ending in LF, CR LF or a lone CR; a last line without an
// ending is still read.
std::istream& SafeGetline(std::istream& in, std::string& line);
