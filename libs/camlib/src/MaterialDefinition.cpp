#include "camlib/MaterialDefinition.h"

#include <cmath>

#include "bv/JsonArchive.h"
#include "bv/json.h"
#include "camlib/Identifiers.h"

namespace {

constexpr int kRead = 1;

// The member to bind: created when writing; when reading, looked up without adding
// it, so a read never changes the object it reads from.
json_value& Member(json_value& value, int mode, const char* key)
{
    if (mode != kRead)
        return value[key];
    // Read mode only reads through this reference (a missing key gives the shared
    // undefined value, on which every read fails).
    return const_cast<json_value&>(value.Get(key));
}

// A number of the record. An infinite or NaN value is refused on reading (the
// field stays as it was): the writer can only write it as null, so the
// material would be lost at its next save.
bool BindNumber(json_value& value, int mode, double& field)
{
    double read = field;
    if (!JsonArchive(value, mode, read) || !std::isfinite(read))
        return false;
    field = read;
    return true;
}

}  // namespace

MaterialDefinition::MaterialDefinition(const std::string& group_, const std::string& name_,
                                       double chipload_, double sfm_, double power_, double maxdoc_,
                                       double finishAllowance_, double plungeConstant_)
    : name(name_),
      group(group_),
      desc(group_.empty() ? name_ : group_ + " - " + name_),
      uuid(MakeUUID("MAT", desc.c_str())),
      chipload(chipload_),
      sfm(sfm_),
      power(power_),
      maxdoc(maxdoc_),
      finishAllowance(finishAllowance_),
      plungeConstant(plungeConstant_)
{
}

bool MaterialDefinition::Bind(json_value& value, int mode, MaterialDefinition& m)
{
    if (mode != kRead && !value.IsObject())
        value.SetObject();
    bool ok = true;
    ok &= JsonArchive(Member(value, mode, "name"), mode, m.name);
    ok &= JsonArchive(Member(value, mode, "group"), mode, m.group);
    ok &= JsonArchive(Member(value, mode, "uuid"), mode, m.uuid);
    ok &= JsonArchive(Member(value, mode, "desc"), mode, m.desc);
    ok &= BindNumber(Member(value, mode, "finishAllowance"), mode, m.finishAllowance);
    ok &= BindNumber(Member(value, mode, "chipload"), mode, m.chipload);
    ok &= BindNumber(Member(value, mode, "sfm"), mode, m.sfm);
    ok &= BindNumber(Member(value, mode, "power"), mode, m.power);
    ok &= BindNumber(Member(value, mode, "maxdoc"), mode, m.maxdoc);
    ok &= BindNumber(Member(value, mode, "plungeConstant"), mode, m.plungeConstant);
    // The values are always inch-based; the flag is written for other readers and
    // its stored value is not used.
    bool isMM = false;
    ok &= JsonArchive(Member(value, mode, "isMM"), mode, isMM);
    return ok;
}
