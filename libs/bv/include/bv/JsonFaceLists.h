#pragma once
// Face lists read straight from a text as it is parsed, sparing the tree of
// twenty values a face that the list binding would read them from.

#include <string>
#include <unordered_map>
#include <vector>

#include "bv/Primitives.h"
#include "bv/json_array_reader.h"

class json_face_lists : public json_array_reader {
public:
    using json_array_reader::json_array_reader;

    // Takes a list only in the form the writers give it: Arrays of exactly
    // four Objects of "x", "y" and "z" in that order, coordinates that fit a
    // float. Anything else is left to the tree, and so to the list binding
    // and its own checks and messages.
    const char* Read(const char* begin, const char* end, int& id) override;
    void Place(int id, const json_value& standIn) override;

    // The faces read for the array that stands at `standIn`, moved into
    // `faces`; false (faces untouched) when none were read for it.
    bool Take(const json_value& standIn, std::vector<CFace2>& faces);

private:
    std::vector<std::vector<CFace2>> read_;
    std::unordered_map<const json_value*, int> placed_;
};
