#pragma once
// The ends of a range as a person is told them: a figure the range holds and
// never one a field refuses, such as a rounded 0 for a least of 0.00025 or
// 393.7008 in for a most of 10,000 mm.

#include <string>

// With `decimals` decimals, or more (up to six) when the end needs them to
// read exactly (0.00025); an end no six decimals give is rounded inwards
// (`least`: up). '.' as separator, whatever the locale.
std::wstring RangeEndToWString(double end, int decimals, bool least);
// The same with `figures` significant figures ("{:.6g}").
std::wstring RangeEndToFigures(double end, int figures, bool least);
// The figure RangeEndToWString gives, as a notice writes it: without the
// zeros that end its decimals ("393.7", "10000"). A notice then tells the
// same end a field's refusal tells, never a neighbour of it.
std::wstring RangeEndToNotice(double end, int decimals, bool least);
