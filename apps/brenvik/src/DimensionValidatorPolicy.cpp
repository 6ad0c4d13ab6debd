#include "DimensionValidatorPolicy.h"

#include <wx/intl.h>

bool PositiveDimPolicy::IsValid(Dimension value) { return value.IsSet() && value > Dimension::Zero(); }

wxString PositiveDimPolicy::GetErrorText(Dimension) { return wxGetTranslation("value must be greater than zero."); }

bool PositiveOrZeroDimPolicy::IsValid(Dimension value) { return value.IsSet() && value >= Dimension::Zero(); }

wxString PositiveOrZeroDimPolicy::GetErrorText(Dimension) { return wxGetTranslation("value must be zero or greater."); }
