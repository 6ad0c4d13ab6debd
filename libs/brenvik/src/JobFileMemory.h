#pragma once
// What a job file costs, and the bounds of its saves and loads: one home.
//
// Nothing a real job holds is refused by a count. A save and a load estimate
// the memory they need from what the job holds (faces, points, heights,
// picture, the tree of the rest and their text) before they start, and
// refuse only what this computer cannot hold, naming the need through
// bv::RequireMemory. The figures are measured on the largest real jobs
// (bench_job_file_io and bench_drawing_part job: the resident peak over what
// the process held before, divided by the items), each with room.
//
// The only other bounds are against hostile files: a deflated file of a few
// kilobytes can inflate to a thousand times its size, and a text of small
// values to far more again as faces, points or a tree. Items are weighed
// against the bytes of file that real jobs spend on them at the least, which
// admits every real job and keeps a small file's work small.

#include <cstddef>

class CBrenvikDoc;
class json_value;

namespace jobfile {

// What a job's text holds: counted by the scan of a text, or estimated from
// a document before it is saved.
struct JobTally {
    double fileBytes = 0;    // the file as stored (deflated, or the text itself)
    double textBytes = 0;    // the JSON text
    double faces = 0;        // a model's faces, read straight from the text
    double points = 0;       // the points of edges and picked paths, read straight from the text
    double heights = 0;      // a relief's heights, read straight from the text
    double pictureText = 0;  // a relief's picture, in base64
    double treeValues = 0;   // every other value, keys included, parsed into a tree
    double stringText = 0;   // the bytes of the tree's strings

    JobTally& operator+=(const JobTally& o);
};

// ---- Loading (LoadJobFromBytes). The file is held throughout; the text is
// held whole while it is parsed, with the lists read straight from it and the
// tree of the rest; then the model and the operations are built from those
// and the text is let go.
//
// A face read straight from the text into a list made for it at once: 48
// bytes, the same list in the model, and the model's own records of it.
// Measured: 10 M faces of a wavy surface, peak 2.16 GB of which file and
// text 1.58 GB: some 55 bytes a face.
inline constexpr double kLoadBytesPerFace = 72.0;
// A point of an edge or a picked path: 12 bytes read, the copy an operation
// keeps of its picked outlines, the edge's own.
inline constexpr double kLoadBytesPerPoint = 40.0;
// A height read (4 bytes), then the relief's grid (4 bytes).
inline constexpr double kLoadBytesPerHeight = 10.0;
// A character of picture: the string in the tree (1 byte), the bytes it
// decodes to (3/4), and the picture the relief keeps (3/4).
inline constexpr double kLoadBytesPerPictureChar = 2.6;
// A value of the tree: its 16 bytes, its share of the builder's stack and of
// the blocks of its container, a key's own value; then what the readers make
// of it (an operation's settings, a drill hole's record).
inline constexpr double kLoadBytesPerTreeValue = 96.0;
// The program's own besides (the readers, the staging record).
inline constexpr double kLoadFixedBytes = 32.0 * 1024 * 1024;
// Measured whole on the largest part a drawing makes (50,000 traced blobs:
// 15.75 M faces, 16.55 M points of edges and of a Contour picking them all,
// 2.45 M values of the tree, 3.07 GB of text in 312 MB of file): a peak of
// 4.40 GB against 5.37 GB estimated.

double LoadMemoryNeed(const JobTally& tally);

// ---- Saving (SaveJobFile). The document is held throughout; the save builds
// the tree of everything but the model's faces and heights and the point
// lists, which are written straight from the document (the point lists from
// a copy), deflates the text on worker threads in blocks and writes each
// block to the file as it is done.
//
// A value of that tree, as the operations write it (an object's members one
// by one).
inline constexpr double kSaveBytesPerTreeValue = 96.0;
// A point of a list written straight: its copy (12 bytes) and the writer's.
inline constexpr double kSaveBytesPerPoint = 16.0;
// The blocks in flight: each worker's text, dictionary and deflated bytes.
inline constexpr double kSaveFixedBytes = 64.0 * 1024 * 1024;
// What the document itself holds of its bulk, for the save's whole need.
inline constexpr double kHeldBytesPerFace = 48.0;
inline constexpr double kHeldBytesPerPoint = 24.0;
inline constexpr double kHeldBytesPerHeight = 4.0;
inline constexpr double kHeldBytesPerPictureChar = 0.75;

// The whole need while the document is saved: what it holds and what the save adds.
double SaveMemoryNeed(const JobTally& tally);

// ---- The text a document gives, estimated before it is written, at the
// most (the widest coordinates a part has, six decimals each).
// A face as twelve numbers (flat): nine coordinates of a sign and five
// whole digits, three of a normal, commas and brackets (some 135 measured on
// a wavy surface of 100 mm).
inline constexpr double kTextPerFlatFace = 160.0;
// A face as four point objects, indented as deep as a model's faces are.
inline constexpr double kTextPerPointFace = 360.0;
// A point object of an edge or a picked path, indented.
inline constexpr double kTextPerPoint = 90.0;
// A height ("-12345.678901,").
inline constexpr double kTextPerHeight = 14.0;
// A value of the tree: a key or a number with its indent.
inline constexpr double kTextPerTreeValue = 24.0;
// The file's share of its text once deflated, at the most: digits of no
// pattern deflate to some two fifths of their bytes.
inline constexpr double kMostFileBytesPerTextByte = 0.5;

// The tally of a document's file, from the tree written for it with the bulk
// left to writers (`deferredPoints` the points of the lists left) and the model.
JobTally TallyOfWrite(const json_value& root, CBrenvikDoc& doc, std::size_t deferredPoints);
// The same, writing the document's tree for it first.
JobTally EstimateTally(CBrenvikDoc& doc);

// ---- Hostile files: items weighed against the file's bytes.
// A deflated file holds its faces and points in no fewer bytes than deflate
// makes of a real job's text, with room: a flat grid of whole millimetres, the
// most regular mesh there is, takes 4.9 bytes of file a face (0.1 mm: 5.5),
// and a drawing's edges of lettering, each glyph's bottom and top close
// together, 3.8 a point; copies of one face take 0.4 (as four point objects
// each, 0.3), of one point 0.06.
inline constexpr double kLeastFileBytesPerFace = 2.0;
inline constexpr double kLeastFileBytesPerPoint = 1.0;
// A value of the tree, in the most regular real tree there is: a drilling
// of holes on a regular grid.
inline constexpr double kLeastFileBytesPerTreeValue = 0.25;
// A tree's strings weigh as values at this many bytes a value: about what a
// value costs the tree, so that a flood of one long string weighs as a flood
// of small values would.
inline constexpr std::size_t kStringBytesPerValue = 16;
// Within these a file of any size is read.
inline constexpr std::size_t kBulkAnyFileHolds = 100'000;
inline constexpr std::size_t kTreeAnyFileHolds = 1'000'000;
// The faces, points and tree values a file of the given size can hold.
std::size_t FacesHeldByFile(std::size_t fileBytes);
std::size_t PointsHeldByFile(std::size_t fileBytes);
std::size_t TreeValuesHeldByFile(std::size_t fileBytes);
// Whether the tally's faces, points and tree (its strings weighing as values)
// are within what its file holds.
bool WithinWhatItsFileHolds(const JobTally& tally);

}  // namespace jobfile
