#pragma once
// Two-way bindings of fields to JSON: every persistent object binds each of its fields
// with one call that writes the field into a json_value (mode 0) or reads it back
// (mode 1), so that one routine serves both directions. Each returns true on success;
// a failed read leaves the field unchanged unless stated. Composite bindings go on
// binding their remaining parts after a failure and combine the results with a logical
// and. Reading never changes the json_value it reads from.
//
// Besides them, one-way conversions of geometry to and from json_value (ToJson, FromJson).

#include <string>
#include <utility>
#include <vector>

class json_value;
class Dimension;
struct Point;
struct Pointf;
struct Point2d;
struct BoundingBox;
struct CFace2;
class CPolyline;
class CPolylinef;
class CPolyline2d;
class json_text_sink;

namespace bv::json_archive_detail {
// True for a finite value that stays finite once narrowed to float: what the
// float bindings and the list readers take.
bool FitsFloat(double value);
}  // namespace bv::json_archive_detail

// Thrown by the float binding (and the single Pointf binding through it) when a value
// cannot be read as a number: "Cannot Read Double". Derived from nothing, on purpose:
// it is caught by name or by a catch-all.
class json_archive_error {
public:
    std::wstring message;

    explicit json_archive_error(std::wstring text) : message(std::move(text)) {}
};

// Numbers are read with conversion: an Int in the file reads into a double field and a
// Double into an int field. An unsigned int is stored as the Int with the same 32 bits
// (4294967295 is written as -1).
bool JsonArchive(json_value& value, int mode, double& field);
bool JsonArchive(json_value& value, int mode, float& field);  // throws json_archive_error on a failed read
bool JsonArchive(json_value& value, int mode, int& field);
bool JsonArchive(json_value& value, int mode, unsigned int& field);
bool JsonArchive(json_value& value, int mode, bool& field);
bool JsonArchive(json_value& value, int mode, unsigned char& field);
bool JsonArchive(json_value& value, int mode, std::string& field);   // UTF-8 bytes
bool JsonArchive(json_value& value, int mode, std::wstring& field);  // stored as UTF-8
bool JsonArchive(json_value& value, int mode, Dimension& field);     // "25.4000 mm"; the unit is required

// Points are Objects {"x","y","z"} ({"x","y"} for Point2d); a box is {"min","max"} and
// reads back as the valid box spanning its two corners; a face is an Array of four
// points: the three vertices, then the normal. A coordinate that is not finite is
// refused (a number too large for a double reads as infinite), and so is one of a
// Pointf or a face that overflows a float.
bool JsonArchive(json_value& value, int mode, Point& field);
bool JsonArchive(json_value& value, int mode, Pointf& field);  // throws json_archive_error on a failed read
bool JsonArchive(json_value& value, int mode, Point2d& field);
bool JsonArchive(json_value& value, int mode, BoundingBox& field);
bool JsonArchive(json_value& value, int mode, CFace2& field);
// The pretty text a list of faces written by the binding above has at `level`,
// made straight from the faces and handed to the sink face by face; false once
// the sink refused.
bool WriteFacesPretty(json_text_sink& sink, const std::vector<CFace2>& faces, int level);
// The same for a list of points written by the point-list bindings below,
// handed to the sink every few thousand points.
bool WritePointsPretty(json_text_sink& sink, const std::vector<Pointf>& points, int level);

// Point lists are Arrays of point objects in order. Reading empties the list first, then
// appends the elements in order; it stops at the first element that does not read (false,
// the points before it kept). Any mode other than 1 writes.
bool JsonArchive(json_value& value, int mode, std::vector<Point>& field);
bool JsonArchive(json_value& value, int mode, std::vector<Pointf>& field);
bool JsonArchive(json_value& value, int mode, CPolyline& field);
bool JsonArchive(json_value& value, int mode, CPolylinef& field);
bool JsonArchive(json_value& value, int mode, CPolyline2d& field);

// An int used as a flag, stored as a Bool that is true exactly when the int is 1. Both
// directions leave the int 1 or 0.
bool JsonArchiveFlag(json_value& value, int mode, int& flag);
// Format versions and magic texts: writing stores the expected value, reading succeeds
// only when the stored value equals it (texts byte for byte).
bool JsonArchiveCheck(json_value& value, int mode, int expected);
bool JsonArchiveCheck(json_value& value, int mode, const std::string& expected);
// Writing makes the value an empty Array; reading succeeds when it is an Array.
bool JsonArchiveArray(json_value& value, int mode);
// Bytes as base64 text. Reading replaces the bytes with the decoding, and fails when the
// text holds anything but base64 (so a truncated decoding is never taken as complete).
bool JsonArchiveBase64(json_value& value, int mode, std::string& bytes);
bool JsonArchiveBase64(json_value& value, int mode, std::vector<unsigned char>& bytes);

json_value ToJson(const Point& p);
json_value ToJson(const Pointf& p);
json_value ToJson(const Point2d& p);
json_value ToJson(const CPolylinef& polyline);
json_value ToJson(const BoundingBox& box);
// The vertices multiplied by the scale in single precision; the normal unscaled.
json_value ToJson(const CFace2& face, double scale);

// A point from an Array [x, y, z] or an Object {"x","y","z"}; a value of another kind
// gives false with the point unchanged, a missing or unreadable coordinate gives false
// with the point set to (0, 0, 0).
bool FromJson(const json_value& value, Point& p);
bool FromJson(const json_value& value, Pointf& p);
// Requires an Array; appends every item that reads as a point and skips the others.
bool FromJson(const json_value& value, CPolylinef& polyline);
// Requires an Object; the box spans the two corners read, (0, 0, 0) for one that failed.
bool FromJson(const json_value& value, BoundingBox& box);
