#pragma once
// Whether the user's folder can keep what the user saves.

#include <string>

// True when a file can be saved in the folder (it exists and can be written).
// Otherwise the user is told, naming the folder, that the program goes on with
// the default settings and keeps nothing, and the answer is false.
bool CheckUserFolder(const std::wstring& dir);
