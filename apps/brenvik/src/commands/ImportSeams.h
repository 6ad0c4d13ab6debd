#pragma once
// The two services of the Open command that the image import needs: the open
// prompt and the retract height of a new job. Kept small so that the shared
// forms can take their place.

#include <string>

#include "bv/dimension.h"

// The chosen path, or empty when the prompt was cancelled.
std::wstring PromptOpenFile(const std::wstring& wildcard);
// "RetractHeight"; 0.1 inch when not stored.
Dimension GetRetractHeight();
