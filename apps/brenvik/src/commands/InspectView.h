#pragma once
// The colours and the redraw the inspection's display shares between its files.

#include "view/GLColor.h"

inline const GLColor kFeedColor(0.0f, 1.0f, 0.0f, 1.0f);
inline const GLColor kRapidColor(1.0f, 0.0f, 0.0f, 1.0f);
inline const GLColor kSimulatedStockColor(0.25f, 0.25f, 0.25f, 1.0f);

// Redraws the 3-D view on the GUI thread, wherever it is installed.
void RefreshInspectView();
