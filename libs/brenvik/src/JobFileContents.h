#pragma once
// A job file read and checked, but not yet applied: the load builds this whole
// before it changes anything in the document.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bv/Matrix.h"
#include "bv/Polyline.h"
#include "camlib/MaterialDefinition.h"

class CBrenvikDoc;
class CGeometry;
class CMachineOp;
class CStock;
class json_value;
struct JobFileReport;
struct json_deferred;
class json_face_lists;
class json_number_lists;
namespace bv {
class progress;
}

namespace jobfile {

inline constexpr int kVersion = 1;
inline constexpr const char* kMagic = "BVV1";
inline constexpr int kThreeAxis = 0;
inline constexpr int kFlip = 1;
inline constexpr int kQuickFlip = 2;

// The bottom setup of a quick flip job, which has its own of each.
struct BottomSetup {
    std::shared_ptr<CStock> stock;
    ProgramZero zero;
    std::optional<double> maxDepth;
    std::vector<std::shared_ptr<CMachineOp>> ops;
};

struct Contents {
    std::shared_ptr<CGeometry> model;
    std::vector<CPolyline> boundary;
    std::vector<CPolyline> exclusion;
    int jobType = kThreeAxis;
    std::shared_ptr<CStock> stock;
    std::optional<double> zero[3];
    std::vector<std::shared_ptr<CMachineOp>> ops;
    std::optional<double> maxDepth;
    std::optional<double> retract;
    std::optional<bool> wholeStock;
    std::optional<double> margin;
    std::optional<double> tolerance;
    MaterialDefinition material;
    std::optional<BottomSetup> bottom;
};

// Reads and checks everything; false, with the reason in the report, when
// the file cannot be loaded. The document is only read. `faces` and
// `heights` hold the triangle lists and the relief's heights the parse read
// straight from the text, if it did.
bool Read(json_value& root, const CBrenvikDoc& doc, Contents& contents, JobFileReport& report,
          json_face_lists* faces = nullptr, json_number_lists* heights = nullptr, bv::progress* progress = nullptr);
// Installs what Read gave.
void Apply(CBrenvikDoc& doc, Contents& contents);
// The path of the polygon objects' triangle lists in the file.
inline const std::vector<std::string> kTrianglesPath = {"model", "objects", "", "triangles"};
// The path of a relief's heights.
inline const std::vector<std::string> kHeightsPath = {"relief", "relief", "data"};

// Writes the document; given `deferred`, the model's bulk is left to writers
// there (the document must then outlive the writing of the text).
bool Write(json_value& root, CBrenvikDoc& doc, json_deferred* deferred = nullptr);
// Everything the document writes after its model: outlines, job kind, stock,
// program zero, operations, settings and material.
bool WriteJobPart(json_value& root, CBrenvikDoc& doc);

// Every number in the value, at any depth, is finite.
bool AllFinite(const json_value& value);

// Read, with running out of memory said in the user's words. The model's
// edges poll the progress's cancel (bv::progress_exception).
bool ReadGuarded(json_value& root, const CBrenvikDoc& doc, Contents& contents, JobFileReport& report,
                 json_face_lists* faces, json_number_lists* heights, bv::progress* progress = nullptr);

} // namespace jobfile
