#pragma once
// The toolkit can make some of the program's dialogs (and its length validator)
// from their class name alone, through the run-time class records the
// dynamic-class macros leave in static data. Which classes have such a record
// is part of the program's interface, so it is written down here once and the
// records made by the macros are compared with it.

#include <span>
#include <string>
#include <vector>

struct DialogClassRecord {
    const char* className;
    // True when the toolkit can make the class by name (it then needs a default
    // constructor).
    bool hasRecord;
    // The base the record names: "wxDialog" for every dialog, "wxValidator" for
    // the length validator. Unused without a record.
    const char* baseName;
};

// Every code-built dialog class and the length validator, in registration order.
std::span<const DialogClassRecord> ExpectedDialogClassRecords();

// One line per difference between the toolkit's run-time class records and
// `expected`; empty when they agree. With makeObjects each recorded class is
// also made by name, which needs the toolkit running (a dialog's default
// constructor may build windows), and must come out as that class itself, not
// as a base whose record it inherited.
std::vector<std::string> CheckDialogClassRecords(std::span<const DialogClassRecord> expected, bool makeObjects);
