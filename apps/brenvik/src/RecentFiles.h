#pragma once
// The files the user opened most recently, in five fixed places kept in the
// preference store as "Recent0" to "Recent4", place 0 first. Every change
// writes all five places back; the store reaches the disk at its next save.
// Paths are compared exactly: the caller normalises them.

#include <array>
#include <string>

constexpr int NUM_RECENT_FILES = 5;

class RecentFiles {
public:
    RecentFiles();
    ~RecentFiles();
    RecentFiles(const RecentFiles&) = delete;
    RecentFiles& operator=(const RecentFiles&) = delete;

    int Count() const { return NUM_RECENT_FILES; }
    std::wstring Get(int index) const;
    // New paths go to the front and push the last one out; a listed one swaps
    // places with the front entry.
    void Add(const std::wstring& path);
    // Swaps the place with place 0; nothing for place 0.
    void MoveToTop(int index);
    void Save() const;

private:
    std::array<std::wstring, NUM_RECENT_FILES> places;
};
