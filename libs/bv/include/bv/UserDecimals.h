#pragma once
// Numbers a person reads (a field, a message, a notice) are written with the
// decimal separator of the user's own locale; the numbers the program keeps in
// files and G-code stay in "C".

#include <string>

// '.' or ',': the decimal separator of the locale the user runs the program
// under (LC_ALL, LC_NUMERIC, LANG), whatever the program's own C locale is,
// which stays "C" for the numbers it writes to files.
wchar_t UserDecimalSeparator();

// Figures the program writes into fields and messages ('.' as separator) in
// the user's convention, so what a field shows reads back by the same rule.
std::wstring InUserDecimals(std::wstring pointText);
