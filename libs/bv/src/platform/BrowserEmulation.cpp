// WebKitGTK always renders in its current mode: there is no per-program
// setting to write, and nothing shared with other programs is touched.

#include "bv/platform/BrowserEmulation.h"

void SetBrowserEmulation() {}
