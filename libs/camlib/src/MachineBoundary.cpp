/*
 * Builds a boundary from a copied outline, giving each one an identifier made at construction.
 */
#include "camlib/MachineBoundary.h"

#include "camlib/Identifiers.h"

MachineBoundary::MachineBoundary(const CPolyline& outline) : polyline(outline), uuid(MakeUUID("BOUNDARY")) {}

MachineBoundary::MachineBoundary(const CPolyline& outline, const std::wstring& text)
    : polyline(outline), uuid(MakeUUID("BOUNDARY")), name(text)
{
}
