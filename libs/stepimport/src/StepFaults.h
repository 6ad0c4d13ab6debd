#pragma once
// Faults inside OpenCASCADE as exceptions of the import.

// Turns a fault inside OpenCASCADE (an access through a null handle that a
// malformed file leads it to) into a failure the import catches. Faults
// anywhere else still reach the handler installed before, so a process's own
// crash handlers come first. Only the processes that run the library call
// it: the import calls it as it starts. Idempotent.
void InstallStepFaultHandling();
