/*
 * Holds a borrowed engine pointer and a marker flag in file-local variables, read and overwritten
 * without locking or ownership.
 */
#include "view/SceneDrawing.h"

namespace {
CGLEngine* sceneEngine = nullptr;
bool showFullProgramZero = false;
} // namespace

void SetSceneEngine(CGLEngine* engine)
{
    sceneEngine = engine;
}

CGLEngine* GetSceneEngine()
{
    return sceneEngine;
}

void SetShowFullProgramZero(bool full)
{
    showFullProgramZero = full;
}

bool GetShowFullProgramZero()
{
    return showFullProgramZero;
}
