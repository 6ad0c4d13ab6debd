#include "bv/platform/gl_procs.h"

#include <atomic>

#include <GL/glx.h>

namespace bv {

namespace {
std::atomic<bool> forcedFailure{false};
} // namespace

void* GetGLProcAddress(const char* name)
{
    if (forcedFailure.load() || name == nullptr)
        return nullptr;
    // With the vendor-neutral dispatch library every name gets a stub, even
    // one the driver lacks; the caller still checks the context's version.
    if (glXGetCurrentContext() == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

void ForceGLProcLookupFailure(bool fail)
{
    forcedFailure.store(fail);
}

} // namespace bv
