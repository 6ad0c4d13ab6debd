#pragma once
// The list rule shared by the binding files.

#include <utility>
#include <vector>

#include "bv/json.h"

namespace bv::json_archive_detail {

// The mode of a read; every other mode writes.
constexpr int kRead = 1;

// Arrays of records: written whole; read into an emptied list until the first entry
// that does not read, keeping the entries before it. bind(entry, mode, item) binds one.
template <class T, class Bind>
bool BindList(json_value& value, int mode, std::vector<T>& list, Bind bind)
{
    if (mode != kRead) {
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
    for (int i = 0; i < n; ++i) {
        T item;
        if (!bind(value[i], mode, item))
            return false;
        list.push_back(std::move(item));
    }
    return true;
}

}  // namespace bv::json_archive_detail
