#pragma once
// Helpers for the binding routines of records: members that reading never adds,
// and lists of records.

#include <utility>
#include <vector>

#include "bv/json.h"

// The mode of a read; every other mode writes.
inline constexpr int kJsonArchiveRead = 1;

// The member `name` of the object `value` being bound. Writing creates it; reading never
// adds members to the value read from, so a missing one reads from `missing`, emptied.
inline json_value& JsonArchiveMember(json_value& value, int mode, const char* name, json_value& missing)
{
    if (mode == kJsonArchiveRead && !value.HasMember(name)) {
        missing.Clear();
        return missing;
    }
    return value[name];
}

// Arrays of records: written whole; read into an emptied list until the first entry
// that does not read, keeping the entries before it. bind(entry, mode, item) binds one.
template <class T, class Bind>
bool JsonArchiveList(json_value& value, int mode, std::vector<T>& list, Bind bind)
{
    if (mode != kJsonArchiveRead) {
        value.SetArray();
        value.Reserve(static_cast<int>(list.size()));
        for (T& item : list) {
            json_value entry;
            bind(entry, mode, item);
            value.Append(std::move(entry));
        }
        return true;
    }
    list.clear();
    if (!value.IsArray())
        return false;
    const int n = value.Size();
    list.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        T item{};
        if (!bind(value[i], mode, item))
            return false;
        list.push_back(std::move(item));
    }
    return true;
}
