#pragma once
// Operations are made from their type key, never by naming their class: the job
// file stores each operation under "type" and reading it back goes through here.
// The table is filled by RegisterMachineOps, called once at start-up before any
// lookup; nothing registers from a static initialiser, which a linker may drop.

#include <memory>
#include <string>

class CMachineOp;
class json_value;

using MachineOpFactory = std::shared_ptr<CMachineOp> (*)();

// Registers every operation kind of the machining library.
void RegisterMachineOps();

// A key registered twice keeps the later factory.
void RegisterMachineOp(const char* key, MachineOpFactory factory);

// A new operation of the kind; empty for a key that is not registered (keys are
// compared byte by byte).
std::shared_ptr<CMachineOp> CreateMachineOp(const std::string& key);

// The operation of the object's "type", read from the whole object; empty when
// the type is unknown or not text, or when the kind's reader refuses the object.
std::shared_ptr<CMachineOp> CreateMachineOpFromJSON(const json_value& value);

// The job file's binding of one operation: mode 1 reads into `operation`, any
// other mode writes a copy of its JSON into `value`. True when the operation is
// not empty afterwards.
bool BindMachineOp(json_value& value, int mode, std::shared_ptr<CMachineOp>& operation);
