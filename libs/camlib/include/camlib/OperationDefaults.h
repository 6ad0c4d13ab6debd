#pragma once
// The user's last values of each operation kind, kept in the preferences as one
// JSON object per defaults key. `store` is the preferences' JSON object.

class CMachineOp;
class json_value;

// Applies the object under the operation's defaults key (an undefined value when
// absent), then gives the operation a fresh uuid so it never shares the identity
// of the operation that saved the values. Returns the reader's result.
bool LoadOperationDefaults(CMachineOp& op, const json_value& store);

// Stores the operation's JSON under its defaults key, replacing what was there.
bool SaveOperationDefaults(const CMachineOp& op, json_value& store);
