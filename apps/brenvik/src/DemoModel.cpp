/*
 * Turns base64 text compiled into the program into the bytes of an STL file and wraps them as
 * arguments for opening it.
 */
#include "DemoModel.h"

#include <string_view>

#include "bv/base64.h"

namespace {

constexpr char kDemoModelBase64[] =
#include "DemoModel.inc"
    ;

}  // namespace

// The - 1 leaves out the literal's closing zero, which is not base64 text.
std::string_view DemoModelBase64() { return std::string_view(kDemoModelBase64, sizeof kDemoModelBase64 - 1); }

std::string DemoModelStl() { return bv::Base64Decode(DemoModelBase64()); }

json_value DemoModelOpenArgs()
{
    json_value args = json_value::Object();
    args["data"].SetString(DemoModelStl());
    args["units"].SetString("mm");
    args["no_orient"].SetBool(true);
    return args;
}
