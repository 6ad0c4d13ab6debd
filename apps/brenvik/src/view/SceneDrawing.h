#pragma once
// Process-wide drawing state of the scene-building functions: the engine they
// ask for the view's directions, and which program-zero marker they build.
// GUI thread only.

class CGLEngine;

void SetSceneEngine(CGLEngine* engine);
CGLEngine* GetSceneEngine();

void SetShowFullProgramZero(bool full);
bool GetShowFullProgramZero();
