#pragma once
// An operation dialog's last-used values, kept in the user's preferences under
// the operation kind's defaults key, beside "GLOBAL_PREFS". GUI thread only.

#include <memory>

class CMachineOp;
class CPreferenceStore;

// Fills the operation from its kind's saved values (an unsaved kind keeps the
// operation's own values) and gives it a fresh uuid. Answers the reader's result.
bool LoadOperationDefaults(std::shared_ptr<CMachineOp> op);
// Replaces the kind's saved values with a copy of the operation's. Always true.
bool SaveOperationDefaults(std::shared_ptr<CMachineOp> op);

// The same on a given store.
bool LoadOperationDefaults(CMachineOp& op, CPreferenceStore& prefs);
bool SaveOperationDefaults(const CMachineOp& op, CPreferenceStore& prefs);
