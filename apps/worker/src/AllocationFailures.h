#pragma once
// Whether an allocation has failed in the worker since it began. The
// libraries it runs catch their own failed allocations and carry on with
// less (a face left unmeshed, an entity not transferred, a picture called
// broken); what they make of it is then no answer. Every allocation made
// through the C allocation functions is seen, the libraries' and ours alike,
// and handed on to the allocator that would have had it (the C library's, or
// one the user preloaded). The sanitizer builds, GCC's and clang's, allocate
// through their own runtime, where this stays false.
bool AnAllocationFailed();
