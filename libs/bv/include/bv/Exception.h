#pragma once

#include <string>

namespace bv {

// The program's own exception. Deliberately not derived from std::exception:
// only the command dispatcher (or a catch-all) is meant to see it, and it
// shows the message to the user as it stands.
class Exception {
public:
    std::string message;

    Exception(const char* text) : message(text ? text : "") {}
    explicit Exception(std::string text) : message(std::move(text)) {}

    const char* what() const noexcept { return message.c_str(); }
    const std::string& GetMessage() const noexcept { return message; }
};

} // namespace bv
