// The unit an SVG drawing states for its size, read from its outermost svg element.

#include <gtest/gtest.h>

#include "brenvik/SvgUnits.h"

namespace {

TEST(SvgUnits, TheOutermostSizeSaysTheUnit)
{
    struct Case {
        const char* text;
        SvgUnit unit;
    } cases[] = {
        {R"(<svg width="120mm" height="80mm">)", SvgUnit::kMillimetre},
        {R"(<svg height='8cm'>)", SvgUnit::kMillimetre},
        {R"(<svg width = " 2.5in" height="1in">)", SvgUnit::kInch},
        {R"(<svg width="1e2px">)", SvgUnit::kInch},
        {R"(<svg width="72pt">)", SvgUnit::kInch},
        {R"(<?xml version="1.0"?><!-- <svg width="9mm"> --><svg width="3in">)", SvgUnit::kInch},
        // A bare number, a relative length or no size at all says no unit.
        {R"(<svg width="144" height="72">)", SvgUnit::kUnstated},
        {R"(<svg width="100%" height="2em">)", SvgUnit::kUnstated},
        {R"(<svg viewBox="0 0 10 10">)", SvgUnit::kUnstated},
        {"no drawing at all", SvgUnit::kUnstated},
        // Another attribute ending in "width" is not the size; nor is an inner element's.
        {R"(<svg stroke-width="2mm" width="3in">)", SvgUnit::kInch},
        {R"(<svg><rect width="5mm"/></svg>)", SvgUnit::kUnstated},
        {R"(<svgfoo width="5mm"><svg width="1in">)", SvgUnit::kInch},
        // The element with the prefix of its namespace.
        {R"(<svg:svg xmlns:svg="http://www.w3.org/2000/svg" width="40mm">)", SvgUnit::kMillimetre},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatedSvgUnit(c.text), c.unit) << c.text;
}

}  // namespace
