/*
 * Runs the polygon geometry check, then returns false whatever it found.
 */
#include "commands/CMDAppend.h"

bool CCMDAppend::Run(CBrenvik*, CBrenvikDoc* doc, json_value&)
{
    CCommandGuard guard(this);
    CheckPolygonGeometryLoaded(doc);
    return false;
}
