#pragma once
// Raw bytes written as numbers, for inputs that are not text.

#include <initializer_list>
#include <string>

inline std::string Bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b)
        s.push_back(static_cast<char>(c));
    return s;
}
