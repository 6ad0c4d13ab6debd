#pragma once
// What the user is told when toolpaths take no material off: after a
// calculation, which operations cut nothing and why; before G-code is saved,
// that the file would cut nothing.

#include <map>
#include <string>

class CJob;
class CMachineOp;

// Each enabled and selected operation's finding, made once the toolpaths are
// calculated: the reason it cuts nothing, or an empty text when it cuts.
// Toolpaths do not change while they are inspected, so saving asks this
// instead of writing every toolpath once more before the file.
using CutFindings = std::map<const CMachineOp*, std::wstring>;
CutFindings SurveyCuts(const CJob& job);

// A warning naming each operation whose toolpath cuts nothing, with the
// reason; nothing is shown when every one cuts.
void ReportOperationsCuttingNothing(const CJob& job, const CutFindings& findings);

// A warning naming each enabled and selected operation that cuts but does not
// fit the part, with the reason (see WhyCutsMisfit); those already named as
// cutting nothing are left out. Nothing is shown when every one fits.
void ReportOperationsMisfitting(const CJob& job, const CutFindings& findings);

// True when the setup's G-code may be written: an enabled and selected
// operation of it cuts, or the user answered Yes to saving it all the same.
bool ConfirmSavingSetup(const CJob& job, int index, const CutFindings& findings);
