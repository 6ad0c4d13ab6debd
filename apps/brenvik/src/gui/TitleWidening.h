#pragma once
// Every dialog the program shows is made wide enough for its whole title.
// Dialogs sized by their contents alone (a short question, a single field, a
// resource's layout) would otherwise show a title the window manager cuts.

// Installs, once per process, the toolkit-wide watch that widens each dialog
// as it is shown; later calls do nothing. GUI thread.
void InstallTitleWidening();
