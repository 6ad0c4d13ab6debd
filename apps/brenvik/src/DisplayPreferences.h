#pragma once
// Display settings kept in the preference store.

// "DisplayMM": lengths shown in millimetres; false when not stored.
bool GetDisplayMM();
void SetDisplayMM(bool mm);
// "DisplayThickLines": toolpaths drawn with thick lines; true when not stored.
bool GetDisplayThickLines();
void SetDisplayThickLines(bool thick);
