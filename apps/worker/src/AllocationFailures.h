#pragma once
// Whether an allocation has failed in the worker since it began. The
// libraries it runs catch their own failed allocations and carry on with
// less (a face left unmeshed, an entity not transferred, a picture called
// broken); what they make of it is then no answer. Every allocation made
// through the C library is seen, the libraries' and ours alike. The
// sanitizer builds allocate through their own runtime, where this stays false.
bool AnAllocationFailed();
