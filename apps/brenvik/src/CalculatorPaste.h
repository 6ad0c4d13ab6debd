#pragma once
// The feeds-and-speeds calculator's export taken from the clipboard. GUI thread only.

class CTool;

// True when the clipboard holds the calculator's export, which then fills the
// tool; false, with the tool untouched, for anything else.
bool PasteFromCalculator(CTool& tool);
