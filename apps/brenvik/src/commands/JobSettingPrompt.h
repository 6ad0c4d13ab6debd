#pragma once
// The margin and tolerance commands ask for one job-wide length the same way:
// refused without a model, asked in the interface unit within the limit pair
// of that unit (an entry outside is brought to the nearest limit), and on OK
// every toolpath is marked for recalculation, also for an unchanged value.

#include <functional>

class CBrenvikDoc;
class CJob;

struct JobLengthSetting {
    const char* prompt;
    double minMM, maxMM, minInch, maxInch;
    std::function<double(CJob&)> read;
    std::function<void(CJob&, double mm)> write;
};

// True after OK; false without a model and after Cancel.
bool AskJobLength(CBrenvikDoc& doc, const JobLengthSetting& setting);
