#pragma once
// The process's log: the console and "brenvik_log.txt" in the user's folder,
// written by one background thread.

#include <string>

inline constexpr const char* kLogFileName = "brenvik_log.txt";

// Makes the logger "multi_sink" the default logger. The file is truncated; when
// it cannot be opened the console alone is written.
void StartLog(const std::wstring& userDir);

// Hands the lines logged so far to the file now, not at the next periodic
// flush some seconds later, so that whoever watches the file while the program
// runs sees the moments that matter (the start, the first activation) as they
// happen. Nothing happens when the log was not started.
void FlushLog();

// Writes out everything logged so far and closes the file. Later lines go to the
// console only. Nothing happens when the log was not started.
void StopLog();
