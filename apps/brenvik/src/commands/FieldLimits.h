#pragma once
// What the operation dialogs share: their limits (which a job file's values are
// held to as well) and the form of a refusal.

#include <string>

#include "camlib/OperationLimits.h"

// A refused dialog value: the field (the dialog's own numbering) and the message.
struct FieldProblem {
    int field;
    std::wstring message;
};
