#pragma once
// The values of an operation that reach its toolpath or its G-code, each with
// the range its dialog accepts (OperationLimits.h), and the bounding of an
// operation read from a file by them: a value the dialogs would refuse is
// never taken silently from a file.

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "camlib/OperationLimits.h"

class CMachineOp;
class CTool;
class json_value;

struct OpValueField {
    const char* key;   // the member of the operation's JSON form
    const char* name;  // the dialog's name for it (English)
    const char* unit;  // "mm", "mm/min", "°" or "rpm"
    ValueRange range;  // in that unit; a stepover's follows its tool's diameter
    bool whole = false;
    // What is kept when a file gives no number and the kind's default lies
    // outside the range (NaN: the default held to the range).
    double fallback = std::numeric_limits<double>::quiet_NaN();
};

// The ranged values of the operation as it stands: every kind's rates, spindle
// speed and tolerance, and the kind's own steps, angles and distances.
std::vector<OpValueField> OperationValueFields(const CMachineOp& op);

// A value the file gave that its field does not hold: `put` is what the
// operation keeps in its place. A value of the operation's tool (`ofTool`)
// gives the kind's default tool its place; so does a tool that does not read
// (`toolUnread`, `given` then saying why). Drilling locations are left out
// (`leftOut`, `count` of them; `unreadable` for those whose coordinates are
// not numbers).
struct OpValueRefusal {
    OpValueField field;
    std::string given;  // the value as the file gave it, or its first refused coordinate
    double put = 0.0;
    bool leftUnset = false;  // a step-down left to the tool's proposal
    bool ofTool = false;
    bool toolUnread = false;
    bool leftOut = false;
    bool unreadable = false;
    int count = 0;
    // A setting of a few values (a direction, a flag): `kept` is what is used.
    bool choice = false;
    std::string kept;
};

// The first ranged value of the operation as it stands that is outside its
// field's range (the calculation refuses it), with the value.
struct OpValueOutside {
    OpValueField field;
    double value;
};
std::optional<OpValueOutside> FirstValueOutsideRange(const CMachineOp& op);

// The first value of the operation's tool that a job file would not keep: one
// outside its field's range (ToolValueFieldsOf the operation's kind), or a
// shape no cutter has (a corner radius past half the diameter, flutes longer
// than the tool), named as the field with the range it would need. Nothing
// for an operation without a tool.
std::optional<OpValueOutside> FirstToolValueOutsideRange(const CMachineOp& op);
// The same for a tool of an operation of that kind; a kind of no operation
// (the tool library's) holds it to the tool dialog's ranges.
std::optional<OpValueOutside> FirstToolValueOutsideRange(const CTool& tool, std::string_view kind = {});

// The values of a tool's JSON form the tool dialog holds to its ranges.
std::vector<OpValueField> ToolValueFields();
// The cutting data of the tool whose JSON form that is (its rates in its
// own unit's range, its stepover a share of its diameter): the editors'
// ranges while its automatic flag is off, only what any tool can have while
// it is on.
std::vector<OpValueField> ToolCuttingDataFields(const json_value& form);
// Those of an operation's tool whose JSON form that is: the tool dialog's
// shape and cutting data, but for a drilling operation, whose tool the drill
// dialog makes and holds to its own ranges.
std::vector<OpValueField> ToolValueFieldsOf(std::string_view kind, const json_value& form);

// Holds the operation read from `entry` to its fields' ranges: a value outside
// (or not a number) is replaced by what the reader kept in its place when that
// is within the range, else by the kind's default brought into the range (a
// number to the nearer end of the field of the user's unit, `userInch`; when
// that is not known, to the nearer end both units' fields take); a
// tool outside the tool dialog's ranges by the kind's default tool; a drilling
// location beyond the positions a setup accepts is left out. Returns
// the operation to keep (a new one when anything was replaced) and adds a
// refusal for each value the file gave outside its range.
std::shared_ptr<CMachineOp> BoundOperationValues(const std::shared_ptr<CMachineOp>& op, const json_value& entry,
                                                 std::vector<OpValueRefusal>& refusals,
                                                 std::optional<bool> userInch = std::nullopt);
