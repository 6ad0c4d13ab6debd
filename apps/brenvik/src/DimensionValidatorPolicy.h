#pragma once
// Value rules a length field may add to its validator: what the value must be,
// and the words that say so (without the field's name, which the validator
// puts in front).

#include <wx/string.h>

#include "bv/dimension.h"

class DimensionValidatorPolicyImpl {
public:
    virtual ~DimensionValidatorPolicyImpl() = default;
    virtual bool IsValid(Dimension value) = 0;
    virtual wxString GetErrorText(Dimension value) = 0;
};

// Above zero by at least what its field shows; an unset length fails.
class PositiveDimPolicy : public DimensionValidatorPolicyImpl {
public:
    bool IsValid(Dimension value) override;
    wxString GetErrorText(Dimension value) override;
};

// Zero or above; an unset length fails.
class PositiveOrZeroDimPolicy : public DimensionValidatorPolicyImpl {
public:
    bool IsValid(Dimension value) override;
    wxString GetErrorText(Dimension value) override;
};
