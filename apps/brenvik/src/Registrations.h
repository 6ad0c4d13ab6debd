#pragma once
// Everything the program looks up by name is registered here, by explicit calls
// in one place (a registration from a static initialiser in a static library
// may be dropped by the linker, and its order would follow the link order).

// Registers, once per process: the commands in the order of the command table,
// then the operation kinds, then the start-up self-checks, the dialogs' title
// widening; and compiles the readers' patterns. Later calls do nothing.
void RegisterEverything();
