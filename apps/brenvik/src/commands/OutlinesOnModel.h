#pragma once
// Picked outlines follow the part when it is turned or scaled, but a model
// replaced by another (or parts arranged anew) can leave them where no part
// is. Such an operation is named before the calculation and turned off, so it
// never cuts where the part used to be.

#include <memory>
#include <vector>

class CGeometry;
class CJob;
class CMachineOp;

// The enabled operations with picked outlines of which some point lies off
// the polygon model's surface; none for any other kind of model.
std::vector<std::shared_ptr<CMachineOp>> OperationsOffTheModel(const CJob& job, const CGeometry& model);

// Names those operations in a warning and turns them off; true when there
// were any.
bool TurnOffOperationsOffTheModel(CJob& job, const CGeometry& model);
