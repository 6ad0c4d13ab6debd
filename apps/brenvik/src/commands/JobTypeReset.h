#pragma once
// Rebuilding the document's job as a fresh three-axis or flip job fitted to the
// model: new setups (every operation goes with the old ones), the stock equal to
// the model's box without supports, program zero on the stock's top face at its
// minimum-X, minimum-Y corner, and the stock's thickness as every setup's
// maximum depth. The job's other settings (retract height, tolerance, margin,
// whole-stock flag, machining regions) stay. Only the undoable form below
// leaves an undo record.

class CBrenvikDoc;

// Always true.
bool ResetToThreeAxisJob(CBrenvikDoc* doc);
// The same as one undo step: undoing puts the job's kind, setups (operations,
// stock, program zero, maximum depth) and program-zero anchors back as they were.
bool ResetToThreeAxisJobUndoable(CBrenvikDoc* doc);
// Always true.
bool ResetToFlipJob(CBrenvikDoc* doc);
// The same as one undo step, as for the three-axis job.
bool ResetToFlipJobUndoable(CBrenvikDoc* doc);
