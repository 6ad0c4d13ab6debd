#pragma once
// The variables every definition has, in a fixed order that gives each an index,
// with its default print definition (none for SZ, which starts as a bare variable).

#include <string_view>

#include "camlib/Post.h"

enum PostVariable {
    kVarX, kVarY, kVarZ, kVarI, kVarJ, kVarR, kVarF, kVarFC, kVarFP, kVarFR, kVarN, kVarS, kVarT, kVarTP,
    kVarXH, kVarYH, kVarZH, kVarRH, kVarXMIN, kVarYMIN, kVarZMIN, kVarXMAX, kVarYMAX, kVarZMAX,
    kVarSTOCKX, kVarSTOCKY, kVarSTOCKZ, kVarSZ, kVariableCount
};
static_assert(kVariableCount == Post::kVariableCount);

struct PostVariableDefault {
    std::string_view name;
    const char* definition;
};

inline constexpr PostVariableDefault kPostVariables[kVariableCount] = {
    {"X", "[X|@|X|1.3|1.0]"},          {"Y", "[Y|@|Y|1.3|1.0]"},          {"Z", "[Z|@|Z|1.3|1.0]"},
    {"I", "[I|@|I|1.3|1.0]"},          {"J", "[J|@|J|1.3|1.0]"},          {"R", "[R|@|R|1.3|1.0]"},
    {"F", "[F|@|F|1.0|1.0]"},          {"FC", "[FC|@|FC|1.0|1.0]"},       {"FP", "[FP|@|FP|1.0|1.0]"},
    {"FR", "[FR|@|FR|1.0|1.0]"},       {"N", "[N|@|N|1.0|1.0]"},          {"S", "[S|@|S|1.0|1.0]"},
    {"T", "[T|@|T|1.0|1.0]"},          {"TP", "[T|@|T|1.0|1.0]"},         {"XH", "[XH|@|XH|1.3|1.0]"},
    {"YH", "[YH|@|YH|1.3|1.0]"},       {"ZH", "[ZH|@|ZH|1.3|1.0]"},       {"RH", "[RH|@|RH|1.3|1.0]"},
    {"XMIN", "[XMIN|@||1.3|1.0]"},     {"YMIN", "[YMIN|@||1.3|1.0]"},     {"ZMIN", "[ZMIN|@||1.3|1.0]"},
    {"XMAX", "[XMAX|@||1.3|1.0]"},     {"YMAX", "[YMAX|@||1.3|1.0]"},     {"ZMAX", "[ZMAX|@||1.3|1.0]"},
    {"STOCKX", "[STOCKX|@||1.3|1.0]"}, {"STOCKY", "[STOCKY|@||1.3|1.0]"}, {"STOCKZ", "[STOCKZ|@||1.3|1.0]"},
    {"SZ", nullptr},
};

// The index of a variable name, or -1.
inline int FindPostVariable(std::string_view name)
{
    for (int i = 0; i < kVariableCount; ++i)
        if (kPostVariables[i].name == name)
            return i;
    return -1;
}
