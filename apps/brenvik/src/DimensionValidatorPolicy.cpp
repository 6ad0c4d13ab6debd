#include "DimensionValidatorPolicy.h"

#include <wx/intl.h>

#include "bv/str.h"

// A length its field shows as zero (3 decimals in millimetres, 4 in inches) is
// no size, however far above zero it lies.
bool PositiveDimPolicy::IsValid(Dimension value)
{
    return value.IsSet() && RoundTo(value.GetValue(), value.IsInch() ? 4 : 3) > 0;
}

wxString PositiveDimPolicy::GetErrorText(Dimension) { return wxGetTranslation("value must be greater than zero."); }

bool PositiveOrZeroDimPolicy::IsValid(Dimension value) { return value.IsSet() && value >= Dimension::Zero(); }

wxString PositiveOrZeroDimPolicy::GetErrorText(Dimension) { return wxGetTranslation("value must be zero or greater."); }
