#pragma once
// JSON values to and from text in the tests' own terms.
#include <string>
#include <gtest/gtest.h>
#include "bv/json.h"

// The text must parse: a failure names it.
inline json_value Parse(const std::string& text)
{
    json_value value;
    EXPECT_TRUE(value.Parse(text)) << text;
    return value;
}

inline std::string Text(const json_value& value)
{
    std::string out;
    value.Write(out);
    return out;
}
