#pragma once
// When two closed outlines of a drawing are one outline drawn twice. Under the
// odd rule two copies cancel each other, so a copy is kept once (and counted
// for the user); two outlines that differ are both kept, however close, for
// what lies between them is the drawing too: the two sides of a stroke, a
// ring's counter, a slot, a square drawn again beside itself.
//
// The distance is far below anything a drawing holds on purpose. The finest
// strokes of lettering and of thin rings are some 0.05 mm wide, and outlines
// meant to be apart may lie 0.001 mm apart; copies drawn by a program come in
// the same numbers, or numbers a rounding apart (nanometres, at a few
// kilometres out in double precision). Half a micrometre lies between the
// two: no stroke, slot or neighbour is taken for a copy, and a copy written
// in the same numbers, or a rounding apart, is. One curve cut into chords in
// two ways (a circle and its arcs from another angle) lies as far from
// itself as its chords stray: that much is added for it (NearCopies.h).
//
// Open lines and curves are not outlines: whether two of them meet is the
// joining's tolerance, which is the DXF reader's own.

// Millimetres.
inline constexpr double kOutlineCopyDistance = 0.0005;

// The copy distance in a drawing's own units, `millimetresPerUnit` when the
// drawing states its unit. One that leaves its unit to the user may yet be in
// inches: the distance is kept to what it is in inches, which is smaller
// still in millimetres.
constexpr double OutlineCopyDistance(bool unitKnown, double millimetresPerUnit)
{
    return unitKnown && millimetresPerUnit > 0 ? kOutlineCopyDistance / millimetresPerUnit
                                               : kOutlineCopyDistance / 25.4;
}
