#pragma once
// The characters of a name in a definition file: ASCII letters, digits and the
// underscore, whatever the locale.

inline bool IsPostWordChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
