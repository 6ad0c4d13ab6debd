/*
 * Sets fixed-function material state, which stays in force for later draws in the current context.
 * Capping diffuse at 1 matters only for components above about 1.05.
 */
#include "view/SceneMaterial.h"

#include <algorithm>

#include <GL/gl.h>

namespace bvGL {

void SetMaterial(const GLColor& c)
{
    const GLfloat ambient[] = {0.25f * c.r, 0.25f * c.g, 0.25f * c.b, c.a};
    const GLfloat diffuse[] = {std::min(1.0f, 0.95f * c.r), std::min(1.0f, 0.95f * c.g), std::min(1.0f, 0.95f * c.b), c.a};
    const GLfloat specular[] = {0.5f, 0.5f, 0.5f, c.a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.5f);
}

} // namespace bvGL
