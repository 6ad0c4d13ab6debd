#pragma once

#include <string>

// Opens a web page (http or https address) or an existing document file with the
// desktop's default application. Any other target is refused. True when the
// opener was started.
bool ShellOpen(const std::string& target);
