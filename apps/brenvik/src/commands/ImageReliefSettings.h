#pragma once
// The values the image open command exchanges with the image-settings dialog.
// Lengths in millimetres.

struct ImageReliefSettings {
    double xSize = 200.0;
    double ySize = 200.0;  // as shown in the dialog; the relief's Y follows from the pitch
    double zSize = 10.0;
    // -1 after the dialog when resizing is off.
    double pixelsPerMM = 0;
    bool metric = true;
    bool allowResize = true;
    bool blackIsLow = true;
};
