#pragma once
// The one set of hostile number texts every entry point of a number (a dialog
// field, a post-processor scale, a job value, a coordinate in a model or
// drawing file) is tried with. Each must be refused naming its field, or read
// as a finite value whose output stays short. Header only: any test target
// that sees libs/bv/tests may use it.

#include <string>
#include <vector>

struct HostileNumber {
    const char* label;  // how a failing row names itself
    std::string text;
};

inline const std::vector<HostileNumber>& HostileNumbers()
{
    static const std::vector<HostileNumber> set = {
        {"zero", "0"},
        {"negative zero", "-0"},
        {"least subnormal", "4.9e-324"},
        {"subnormal", "1e-320"},
        {"near the largest double", "1e308"},
        {"beyond the largest double", "1e999"},
        {"beyond the most negative double", "-1e999"},
        {"nan", "nan"},
        {"inf", "inf"},
        {"empty", ""},
        {"a unit alone", "mm"},
        {"hexadecimal", "0x1p4"},
        {"decimal comma", "1,5"},
        {"17 digits", "12345678901234567"},
        {"400 characters", std::string(400, '9')},
    };
    return set;
}

// A refusal names the field's range on its first line; a hint about the text
// typed (its decimal separator, a number nearer zero than any field holds) may
// follow on a line of its own.
template <class Text>
Text RangeLine(const Text& message)
{
    return message.substr(0, message.find('\n'));
}
