#pragma once
// The start-up checks of lengths, with narrow and with wide text: conversions,
// the text form and the parser the rest of the program relies on. Each leaves
// the process default unit at millimetres.

#include "bv/selftest.h"

class tDimensionTest : public bv::CTest {
public:
    tDimensionTest() : CTest("tDimensionTest") {}
    bool Run() override;
};

class tWDimensionTest : public bv::CTest {
public:
    tWDimensionTest() : CTest("tDimensionTest Wide") {}
    bool Run() override;
};

namespace bv {
// Registers the one instance of each length check, narrow first; repeated calls
// register nothing more. Part of the program's one registration call.
void RegisterDimensionChecks();
}  // namespace bv
