#pragma once

#include <functional>
#include <string>

// Opens a web page (http or https address) or an existing document file with the
// desktop's default application. Any other target is refused. True when the
// opener was started.
bool ShellOpen(const std::string& target);

// Shows an existing folder in the desktop's file manager. The folder is passed
// as one argument, as an absolute path, never through a shell.
bool OpenFolder(const std::string& folder);

// Replaces the desktop's opener (null restores it); the stand-in gets the one
// argument the opener would. For tests.
void SetDesktopOpener(std::function<bool(const std::string& argument)> opener);
