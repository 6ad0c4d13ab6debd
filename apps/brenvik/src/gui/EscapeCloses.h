#pragma once
// Escape in a command's own window does what its close box does, for windows
// without a Cancel button for the toolkit to press.

class wxDialog;

void MakeEscapeClose(wxDialog* dialog);
