/*
 * Supplies the program's entry point, which creates and runs a BrenvikApp.
 */
#include "BrenvikApp.h"

wxIMPLEMENT_APP(BrenvikApp);
