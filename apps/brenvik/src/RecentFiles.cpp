/*
 * Loads the recent paths from the preferences into an array when constructed, works on that array,
 * and writes it back whole through Save after a change and again on destruction.
 */
#include "RecentFiles.h"

#include <algorithm>
#include <utility>

#include "Preferences.h"

namespace {
std::string KeyOf(int index) { return "Recent" + std::to_string(index); }
}  // namespace

RecentFiles::RecentFiles()
{
    // A missing key, or one that holds no text, leaves its place empty.
    for (int i = 0; i < NUM_RECENT_FILES; ++i) {
        std::wstring value;
        if (GetPrefs().GetString(KeyOf(i), value))
            places[i] = value;
    }
}

// The preference store must still be usable when this object goes.
RecentFiles::~RecentFiles() { Save(); }

std::wstring RecentFiles::Get(int index) const
{
    if (index < 0 || index >= NUM_RECENT_FILES)
        return {};
    return places[index];
}

void RecentFiles::Add(const std::wstring& path)
{
    const auto found = std::find(places.begin(), places.end(), path);
    if (found == places.end()) {
        // Shifts from the back so that no entry is overwritten before it moves: A B C D E with F
        // added becomes F A B C D.
        std::move_backward(places.begin(), places.end() - 1, places.end());
        places[0] = path;
    } else if (found != places.begin()) {
        // Adding D to A B C D E gives D B C A E.
        std::swap(*found, places[0]);
    }
    Save();
}

void RecentFiles::MoveToTop(int index)
{
    if (index <= 0 || index >= NUM_RECENT_FILES)
        return;
    std::swap(places[index], places[0]);
    Save();
}

void RecentFiles::Save() const
{
    for (int i = 0; i < NUM_RECENT_FILES; ++i)
        GetPrefs().SetString(KeyOf(i), places[i]);
}
