#pragma once
// Looking up OpenGL entry points by name, the Linux stand-in for
// wglGetProcAddress. The answer belongs to the OpenGL context current on the
// calling thread: without one every lookup fails.

namespace bv {

// The entry point, or null when there is no current context or the
// implementation does not know the name.
void* GetGLProcAddress(const char* name);

// Tests make every lookup fail, to show the view draws without the newer
// functions.
void ForceGLProcLookupFailure(bool fail);

} // namespace bv
