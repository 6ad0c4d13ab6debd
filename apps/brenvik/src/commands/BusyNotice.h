#pragma once
// A busy notice for work on the GUI thread that shows no progress. The
// toolkit paints the notice only once it gets a turn, so it is given one.

#include <memory>

class wxBusyInfo;

class BusyNotice {
public:
    explicit BusyNotice(const char* englishText);
    ~BusyNotice();
    BusyNotice(const BusyNotice&) = delete;
    BusyNotice& operator=(const BusyNotice&) = delete;

private:
    std::unique_ptr<wxBusyInfo> info;
};
