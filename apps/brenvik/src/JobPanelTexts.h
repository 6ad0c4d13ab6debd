#pragma once
// What the job panel's setup rows say, computed from the document alone so that
// the texts can be checked without a window. Fixed words are translated;
// numbers use the user's decimal separator, as the dialogs do.

#include <memory>
#include <string>

class CBrenvikDoc;
class CJob;

// A length held in millimetres in the display unit: "0.0010 in" or "0.0250 mm"
// ("0,0250 mm" for a user whose locale writes a decimal comma).
std::wstring FormatPanelLength(double mm, bool displayMM);

// " (SW Corner, Top Z)": where the zero of the job's setup (the top one unless
// told) lies, as that setup sees its block; "Edit" when it is at no named place.
std::wstring ProgramZeroText(const std::shared_ptr<CJob>& job, int setup = 0);

struct SetupRowTexts {
    std::wstring rotateScale, material, stock, programZero, maxDepth, regions;
    std::wstring bottomZero;  // the bottom setup's zero, for a job of two setups
    bool showBottomZero = false;
    std::wstring supports;  // empty for a model without supports to count
    std::wstring jobType, tolerance, area, margin;
    bool showSupports = false;
    bool showJobType = false;
    bool showMargin = false;
};

SetupRowTexts ComputeSetupRowTexts(CBrenvikDoc& doc, bool displayMM);
