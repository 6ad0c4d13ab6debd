#pragma once
// Naming threads for debuggers and system tools. Linux keeps at most 15
// bytes of a name; longer names are cut there.
#include <string>

namespace bv {

void SetCurrentThreadName(const std::string& name);
// The calling thread's name as the system keeps it.
std::string GetCurrentThreadName();

// Names the calling thread for the scope and clears the name at its end.
class ScopedThreadName {
public:
    explicit ScopedThreadName(const std::string& name);
    ~ScopedThreadName();
    ScopedThreadName(const ScopedThreadName&) = delete;
    ScopedThreadName& operator=(const ScopedThreadName&) = delete;

private:
    std::string restore_;
};

} // namespace bv
