#pragma once
// The JSON text decoder. It knows nothing of the tree it builds: every value is
// made, joined and released through the functions of the table, and is opaque
// to the decoder (a null value means failure).

#include <cstddef>
#include <cstdint>

struct JSONObjectDecoder {
    void* (*newString)(void* prv, const char16_t* start, const char16_t* end);
    void (*objectAddKey)(void* prv, void* obj, void* name, void* value);  // takes name and value
    void (*arrayAddItem)(void* prv, void* arr, void* value);              // takes the value
    void* (*newTrue)(void* prv);
    void* (*newFalse)(void* prv);
    void* (*newNull)(void* prv);
    void* (*newObject)(void* prv);
    void* (*newArray)(void* prv);
    void* (*newInt)(void* prv, std::int32_t value);
    void* (*newLong)(void* prv, std::int64_t value);
    void* (*newDouble)(void* prv, double value);
    void (*releaseObject)(void* prv, void* value);

    // Optional: a string of plain ASCII (no escapes), given as its bytes. When
    // null, every string goes to newString.
    void* (*newStringUtf8)(void* prv, const char* start, const char* end) = nullptr;

    // Optional: offered each member's value that starts with '[' before it is
    // decoded. Returns the value made from the text at `begin` (up to `end`)
    // with `after` set past it, or null to have it decoded as usual.
    void* (*readArrayMember)(void* prv, void* name, const char* begin, const char* end,
                             const char** after) = nullptr;

    const char* errorStr = nullptr;     // the message of the first fault
    const char* errorOffset = nullptr;  // where in the text it was found
    void* prv = nullptr;                // passed to every function
};

// The deepest nesting of arrays and objects the decoder descends into; deeper text
// fails with "Nesting too deep".
constexpr int kJsonMaxDepth = 512;

// A number at `p` (a '-' or a digit) as the decoder reads it, given as the
// double a tree's GetDouble gives for it; `p` moves past it.
double JSON_ReadNumber(const char*& p, const char* end);

// Decodes the first value of the text (up to length bytes or the first NUL).
// Returns the root, or null with the table's error fields set and everything built
// so far released.
void* JSON_DecodeObject(JSONObjectDecoder* decoder, const char* text, std::size_t length);
