/*
 * Finds the buffer-object functions, all or nothing. Load checks the context's version first,
 * because a driver may give a non-null address for a function it does not support. A failed Load
 * may be repeated, and success is kept.
 */
#include "view/BufferObjects.h"

#include <cctype>

#include "bv/platform/gl_procs.h"

namespace bvGL {

namespace {

template <typename F>
F Lookup(const char* name)
{
    return reinterpret_cast<F>(bv::GetGLProcAddress(name));
}

int ReadNumber(const char*& p)
{
    int n = 0;
    bool any = false;
    // Stopping once n reaches 1000 keeps it at 9999 or less, so a long run of digits cannot
    // overflow.
    while (std::isdigit(static_cast<unsigned char>(*p)) && n < 1000) {
        n = n * 10 + (*p - '0');
        ++p;
        any = true;
    }
    return any ? n : -1;
}

} // namespace

bool VersionHasBufferObjects(const char* version)
{
    if (version == nullptr)
        return false;
    const char* p = version;
    const int major = ReadNumber(p);
    // "OpenGL ES 3.2" starts with no digit, so it counts as lacking them.
    if (major < 0 || *p != '.')
        return false;
    ++p;
    const int minor = ReadNumber(p);
    if (minor < 0)
        return false;
    return major > 1 || (major == 1 && minor >= 5);
}

bool BufferObjectFunctions::Load()
{
    if (allPresent)
        return true;
    if (!VersionHasBufferObjects(reinterpret_cast<const char*>(glGetString(GL_VERSION))))
        return false;
    BindBuffer = Lookup<PFNGLBINDBUFFERPROC>("glBindBuffer");
    GenBuffers = Lookup<PFNGLGENBUFFERSPROC>("glGenBuffers");
    BufferData = Lookup<PFNGLBUFFERDATAPROC>("glBufferData");
    DeleteBuffers = Lookup<PFNGLDELETEBUFFERSPROC>("glDeleteBuffers");
    BufferSubData = Lookup<PFNGLBUFFERSUBDATAPROC>("glBufferSubData");
    allPresent = BindBuffer && GenBuffers && BufferData && DeleteBuffers && BufferSubData;
    return allPresent;
}

} // namespace bvGL
