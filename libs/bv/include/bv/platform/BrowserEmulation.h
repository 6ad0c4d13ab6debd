#pragma once

// Asks the embedded browser engine to render pages in its newest mode. Only the
// Windows engine needs telling; elsewhere this does nothing and writes nothing.
void SetBrowserEmulation();
