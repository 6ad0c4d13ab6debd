/*
 * Reads OpenGL's current projection and modelview matrices for the two-matrix Update; needs a
 * current context.
 */
#include <GL/gl.h>

#include "bv/ViewFrustum.h"

namespace bvGL {

bool CViewFrustum::Update()
{
    float projection[16];
    float modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    return Update(projection, modelview);
}

} // namespace bvGL
