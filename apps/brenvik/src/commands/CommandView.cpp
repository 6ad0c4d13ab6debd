/*
 * Keeps one borrowed engine pointer for commands to redraw through; it is not deleted here.
 */
#include "commands/CommandView.h"

#include "view/GLEngine.h"

namespace {
CGLEngine* g_engine = nullptr;
}

CGLEngine* GetCommandViewEngine() { return g_engine; }

void SetCommandViewEngine(CGLEngine* engine) { g_engine = engine; }

void RedrawCommandView()
{
    if (g_engine)
        g_engine->Redraw();
}
