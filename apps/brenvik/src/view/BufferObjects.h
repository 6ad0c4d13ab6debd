#pragma once
// The five buffer-object entry points (OpenGL 1.5), looked up by name. They
// may be missing on an old or minimal OpenGL, and they can only be looked up
// while the view's context is current, so each user looks them up at its
// first draw and falls back to client-side arrays while they are missing.

#include <GL/gl.h>
#include <GL/glext.h>

namespace bvGL {

struct BufferObjectFunctions {
    PFNGLBINDBUFFERPROC BindBuffer = nullptr;
    PFNGLGENBUFFERSPROC GenBuffers = nullptr;
    PFNGLBUFFERDATAPROC BufferData = nullptr;
    PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
    PFNGLBUFFERSUBDATAPROC BufferSubData = nullptr;
    bool allPresent = false;

    // Looks the five up unless all were found before; true when all five
    // exist. Needs a current context; a context older than 1.5 has none.
    bool Load();
};

// "major.minor..." of GL_VERSION: at least 1.5. Vendor text after it is ignored.
bool VersionHasBufferObjects(const char* version);

} // namespace bvGL
