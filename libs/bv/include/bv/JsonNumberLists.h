#pragma once
// Lists of plain numbers read straight from a text as it is parsed, into
// floats: a grid of millions of heights kept in four bytes each instead of a
// tree value each.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "bv/json_array_reader.h"

class json_number_lists : public json_array_reader {
public:
    // At most `maxCount` numbers a list; a longer one is left to the tree (and
    // so to the parse's own bound on values).
    json_number_lists(std::vector<std::string> path, std::size_t maxCount)
        : json_array_reader(std::move(path)), maxCount_(maxCount)
    {
    }

    // Takes a list only when it is all numbers that fit a float; anything else
    // is left to the tree, and so to the binding and its own messages.
    const char* Read(const char* begin, const char* end, int& id) override;
    void Place(int id, const json_value& standIn) override;

    // The numbers read for the array that stands at `standIn`, moved into
    // `numbers`; false (numbers untouched) when none were read for it.
    bool Take(const json_value& standIn, std::vector<float>& numbers);

private:
    std::size_t maxCount_;
    std::vector<std::vector<float>> read_;
    std::unordered_map<const json_value*, int> placed_;
};
