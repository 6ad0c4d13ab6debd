#pragma once
// The program's own reader of ASCII DXF drawings. It turns a drawing into named
// layers of points and polylines, every curve already flattened, and reports the
// unit the header declares. It shows nothing: what it refuses is kept as message
// texts (and logged), and the caller decides what to tell the user.

#include <cstddef>
#include <deque>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bv/DrawingMemory.h"
#include "bv/Exception.h"
#include "bv/Point.h"
#include "bv/Polyline.h"
#include "bv/progress.h"
#include "camlib/NearCopies.h"

// One group of the file: a code line and a value line, both trimmed.
struct DxfGroup {
    int code = 0;
    int line = 0;        // 1-based line of the code line
    double value = 0.0;  // the value for codes 10..51 and 70, else 0; NaN when unreadable or out of range
    std::string text;
};

using DxfGroupList = std::deque<DxfGroup>;

// What an entity reader fills: a layer, or a block definition (which also uses
// the handle and base point).
struct DxfLayer {
    std::string name;
    std::string handle;
    Point basePoint;
    std::vector<Point> points;
    std::vector<CPolyline> polylines;
    // How far the chords of polylines[i] stray from the curve they were cut
    // from, at strays[i]: none for straight lines, and none past the end (for
    // polylines put in directly). One curve cut twice, from other points,
    // lies that far from itself, which tells its copies (NearCopies.h).
    std::vector<CutStray> strays;

    // Keeps a polyline, cut from curves to within `stray`.
    void Add(CPolyline polyline, double stray = 0.0) { Add(std::move(polyline), CutStray(stray)); }
    void Add(CPolyline polyline, CutStray stray);
    double StrayOf(std::size_t i) const { return i < strays.size() ? strays[i].most : 0.0; }
    CutStray CutStrayOf(std::size_t i) const { return i < strays.size() ? strays[i] : CutStray(); }
};

bool IsEndSec(const DxfGroup& group);
bool IsGroup(const DxfGroup& group, int code, std::string_view text);

// Takes groups from the front up to, not including, the next group with code 0.
DxfGroupList CollectEntityGroups(DxfGroupList& list);
bool HasGroup(const DxfGroupList& list, int code);
// The first group of the code; its text read as a number (NaN when unreadable).
bool GetGroupDouble(const DxfGroupList& list, int code, double& value);
bool GetGroupText(const DxfGroupList& list, int code, std::string& text);

// The largest magnitude a DXF number may have.
constexpr double kMaxDxfNumber = 1e12;

// Number conversions of group lines, independent of the locale. A text that is
// not wholly a number, a number above kMaxDxfNumber in magnitude, or infinite
// reads as NaN (a number too small for a double reads as 0); an integer too
// large is clamped, one that is no number reads as 0.
double ParseDxfDouble(std::string_view text);
int ParseDxfInt(std::string_view text);

// Every group of the text, code and value lines paired; an unpaired last line
// is ignored. A progress is polled every few thousand groups, and its cancel
// throws bv::progress_exception: splitting a large file into groups is a good
// part of its reading.
DxfGroupList ReadDxfGroups(std::istream& in, bv::progress* progress = nullptr);

// One line without its end (LF, CR or CR LF); false when the stream is at its end.
bool ReadTextLine(std::istream& in, std::string& line);

// Appends the points strictly between p1 and p2 of a bulged segment (the
// tangent of a quarter of its signed sweep; positive turns counter-clockwise),
// in the XY plane at p1's z, as many as ArcSteps asks for. Returns how far its
// chords stray from the arc (ArcChordStray), 0 for a straight segment.
double AddBulgeArc(const Point& p1, const Point& p2, double bulge, double tolerance, CPolyline& polyline);
// The DXF arbitrary-axis rule: the drawing plane's X and Y for a unit extrusion direction.
void ArbitraryAxes(const Point& normal, Point& ax, Point& ay);

// An entity's own coordinate system (OCS): its extrusion direction and the
// drawing plane's axes the arbitrary-axis rule gives it.
struct DxfPlane {
    Point ax{1, 0, 0}, ay{0, 1, 0}, normal{0, 0, 1};
    Point ToWorld(double x, double y, double z) const { return ax * x + ay * y + normal * z; }
};
// The plane of the entity's extrusion (groups 210, 220, 230, each defaulting
// as DXF does to (0, 0, 1)). False when a value is not finite or the
// direction has no length.
bool ReadDxfPlane(const DxfGroupList& groups, DxfPlane& plane);

// The counter-clockwise sweep from start to end, both in units of which
// `turn` make a whole turn: in [0, turn], a whole turn where the ends differ
// by whole turns, 0 where they are equal. A curve never goes round twice.
double DxfSweep(double start, double end, double turn);
// How many chords a circular arc of the radius and sweep (radians) is drawn
// with: each lies within the tolerance of the arc (vertices on the arc), a
// whole turn takes at least kMinArcStepsPerTurn (small curves keep their
// area to a fraction of it) and at most DXFReader::kMaxArcPoints. At least 1.
int ArcSteps(double radius, double sweep, double tolerance);
// How far the chords of an arc of the radius, cut into `steps` equal angles
// over the sweep (radians), lie from it at most: their sagitta. An ellipse's
// chords, cut at equal steps of its parameter, lie within that of its larger
// semi-axis.
double ArcChordStray(double radius, double sweep, int steps);
// The fewest chords a whole turn is drawn with: a circle so drawn keeps its
// area within 0.02 % at any size.
constexpr int kMinArcStepsPerTurn = 200;
// Every basis function of the degree at t, one per knot (the Cox-de Boor
// recursion over half-open spans); the plain reference of EvaluateSpline.
std::vector<double> SplineBasis(double t, int degree, const std::vector<double>& knots);
// The rational B-spline point at t. Knots must not decrease and number
// controls + degree + 1. Only the basis functions that can be non-zero at t are
// computed, which gives the same sums as SplineBasis at a fraction of the cost.
// False (point untouched) when the total weight at t is zero.
bool EvaluateSpline(double t, int degree, const std::vector<double>& knots, const std::vector<double>& weights,
                    const std::vector<double>& controlX, const std::vector<double>& controlY, Point& point);
// The degree + 1 basis functions that can be non-zero at t, into `window`;
// returns the index of the first of them, or a value below -degree when t
// lies outside the knots' half-open spans.
int SplineBasisWindow(double t, int degree, const std::vector<double>& knots, std::vector<double>& window);
// The cubic through the points in their order, as CAD programs make a spline
// drawn by its fit points: parameters by chord length, the inner knots
// averaging them, and derivatives at both ends as long as the polygon of
// points in the direction of the given tangents (x, y; null or zero: estimated
// from the end chords). Two points give their line. False when fewer than two
// distinct points.
bool InterpolateFitPoints(std::vector<double> fitX, std::vector<double> fitY, const double* startTangent,
                          const double* endTangent, int& degreeOut, std::vector<double>& knots,
                          std::vector<double>& controlX, std::vector<double>& controlY);

class DXFReader {
public:
    // A spline of higher degree is refused: CAD programs write degrees up to
    // a handful, and an evaluation costs the square of the degree.
    static constexpr int kMaxSplineDegree = 25;
    // The most chords a whole turn of a curve is drawn with. A part is at
    // most a machine's travel across (10 m): a circle that wide takes 4,967
    // at the chord tolerance, and no curve of a part needs more. A larger
    // curve keeps these angle steps (up to a radius of 40 m they still meet
    // the tolerance); so does a spline larger than that.
    static constexpr int kMaxArcPoints = 14050;
    // The chord tolerance of every curve, in millimetres; a drawing of
    // unknown units is taken to be in millimetres.
    static constexpr double kChordToleranceMm = 0.001;

    DXFReader() = default;

    // Reading reports to the progress and stops at its cancel
    // (bv::progress_exception). A drawing this computer cannot hold is
    // refused before its entities are kept (bv::Exception naming the need):
    // everything else is read whole. Running out of memory all the same ends
    // the read with a bv::Exception that says so, never std::bad_alloc.
    void SetProgress(std::shared_ptr<bv::progress> progress) { this->progress = std::move(progress); }

    // False only when the file cannot be opened.
    bool ReadDxfFile(const std::wstring& path);
    // The same for a drawing already in memory.
    void ReadDxfText(std::string_view text);
    // `bytes`: the stream's size when known, for the memory its groups take.
    void ReadDxfStream(std::istream& in, std::size_t bytes = 0);

    bool UnitsKnown() const { return unitsKnown; }
    bool IsMetric() const { return metric; }
    // Millimetres per drawing unit as the header declares it (1.0 when it does not).
    double GetUnitScale() const { return unitScale; }
    const std::vector<DxfLayer>& GetLayers() const { return layers; }
    const std::vector<DxfLayer>& GetBlocks() const { return blocks; }
    const std::vector<std::wstring>& GetErrors() const { return errors; }
    // The entities of the drawing this reader does not read (TEXT, HATCH,
    // DIMENSION and the rest), how many of each kind; those of paper space
    // (the sheet's layout, not the model) as "KIND (paper space)".
    const std::map<std::string, std::size_t>& GetUnreadEntities() const { return unreadEntities; }

    // The entity readers: the entity's code-0 group has been taken, the front of
    // the list is its first group. True when the entity gave geometry (or, for an
    // insert, was recognised).
    bool ReadLineEntity(DxfGroupList& list, DxfLayer& target);
    bool ReadCircle(DxfGroupList& list, DxfLayer& target);
    bool ReadArc(DxfGroupList& list, DxfLayer& target);
    bool ReadEllipse(DxfGroupList& list, DxfLayer& target);
    // LWPOLYLINE: vertices of groups 10, 20 and 42, each starting at its group 10.
    bool ReadLwPolyline(DxfGroupList& list, DxfLayer& target);
    // POLYLINE: its VERTEX entities up to SEQEND, whatever the order of its own groups.
    bool ReadPolyline(DxfGroupList& list, DxfLayer& target);
    bool ReadSpline(DxfGroupList& list, DxfLayer& target);
    bool ReadPoint(DxfGroupList& list, DxfLayer& target);
    bool ReadInsert(DxfGroupList& list, DxfLayer& target);

    // The translated message, prefixed "LINE n: " for a positive line.
    void AddError(const char* message, int line);

private:
    void ReadGroupsAndSections(std::istream& in, std::size_t bytes);
    // Drops what was read, for a read that ran out of memory, and the
    // exception that says so.
    bv::Exception OutOfMemory();
    void ReadHeaderUnits(const DxfGroupList& list);
    void ReadSections(DxfGroupList& list);
    void ReadEntities(DxfGroupList& list);
    void ReadBlocks(DxfGroupList& list);
    void ReadBlockDefinitions(DxfGroupList& list);
    void ReadTables(DxfGroupList& list);
    // The entity reader for a code-0 keyword (insert excluded), or false when it names none.
    bool ReadKnownEntity(const DxfGroup& group, DxfGroupList& list, DxfLayer& target);
    // An entity of paper space is taken whole (a POLYLINE with its vertices)
    // and counted, not drawn; false (nothing taken) for one of the model.
    bool SkipPaperSpaceEntity(const DxfGroup& group, DxfGroupList& list, bool inPaperBlock);
    void MergeIntoLayer(DxfLayer& entity);
    // Counts the entity's points; once the drawing needs more than this
    // computer holds, they are counted only, and the reading ends refused.
    // Polls the cancel every so many points: a few bytes of circle make
    // hundreds of them.
    bool TakePoints(DxfLayer& entity);
    // Steps the progress by the groups left and throws on its cancel, every
    // few thousand calls or, `now`, at once.
    void Poll(const DxfGroupList& list, bool now = false);

    std::vector<std::wstring> errors;
    std::vector<DxfLayer> blocks;
    std::vector<DxfLayer> layers;
    std::unordered_map<std::string, std::size_t> layerIndex;  // a layer's place in `layers`
    std::map<std::string, std::size_t> unreadEntities;
    bv::DrawingPointTally tally;
    std::shared_ptr<bv::progress> progress;
    std::size_t groupsAtStart = 0;  // the list's length when the sections began
    std::size_t polls = 0;
    std::size_t pointsSincePoll = 0;
    double tolerance = kChordToleranceMm;
    double unitScale = 1.0;
    bool metric = false;
    bool unitsKnown = false;
    bool readingBlock = false;  // entities go to a block definition, not the drawing
};
