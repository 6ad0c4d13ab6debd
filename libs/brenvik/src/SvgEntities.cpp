/*
 * Expands entity references in repeated passes over the whole text, so a value that names other
 * entities is resolved one level further each time. ReadEntities collects names and values as
 * pointers into the caller's text, and EntityReference matches references against that list. Each
 * pass measures its result before building it, which keeps the growth within the budget. The
 * caller's text must stay alive and unchanged until ExpandSvgEntities returns.
 */
#include "SvgEntities.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// As the parser reads space (the end of the text counts).
bool EntitySpace(char c) { return std::strchr(" \t\n\v\f\r", c) != nullptr; }

// ASCII only: any other byte ends a name, and so does the closing NUL, which stops the loops that
// use this.
bool EntityNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':';
}

// Slices of the document, not NUL-terminated: use them only with their lengths.
struct Entity {
    const char* name;
    std::size_t nameLength;
    const char* value;
    std::size_t valueLength;
};

// The DOCTYPE's internal entities, the first kMostSvgEntities of them; the
// DOCTYPE's extent in `start`, `end`.
std::vector<Entity> ReadEntities(const char* text, std::size_t& start, std::size_t& end)
{
    std::vector<Entity> entities;
    const char* doctype = std::strstr(text, "<!DOCTYPE");
    if (!doctype)
        return entities;
    const char* s = doctype + 9;
    while (*s && *s != '[' && *s != '>')
        s++;
    if (*s == '[') {
        while (*s && *s != ']') {
            if (std::strncmp(s, "<!ENTITY", 8) == 0 && EntitySpace(s[8])) {
                s += 8;
                // EntitySpace accepts the closing NUL as well, so without the test of `*s` this
                // would run past the text.
                while (*s && EntitySpace(*s))
                    s++;
                if (*s == '%') {  // a parameter entity: not one the document's text refers to
                    s++;
                    continue;
                }
                Entity entity{s, 0, nullptr, 0};
                while (*s && EntityNameChar(*s))
                    s++;
                // `s` already stands past the keyword, so the outer loop goes on from here without
                // reading the same declaration again.
                if (s == entity.name)
                    continue;
                entity.nameLength = static_cast<std::size_t>(s - entity.name);
                while (*s && EntitySpace(*s))
                    s++;
                if (*s != '"' && *s != '\'')
                    continue;  // SYSTEM or PUBLIC: not read
                const char quote = *s++;
                entity.value = s;
                while (*s && *s != quote)
                    s++;
                if (!*s)
                    break;
                entity.valueLength = static_cast<std::size_t>(s - entity.value);
                s++;
                // Declarations past the limit are still walked through, as the end of the DOCTYPE
                // has to be found.
                if (entities.size() < kMostSvgEntities)
                    entities.push_back(entity);
            } else if (std::strncmp(s, "<!--", 4) == 0) {
                // Skipped whole, so a `]` or a declaration inside a comment has no effect; an
                // unclosed one runs to the end of the text.
                const char* close = std::strstr(s + 4, "-->");
                s = close ? close + 3 : s + std::strlen(s);
            } else {
                s++;
            }
        }
        if (*s == ']')
            s++;
    }
    while (*s && *s != '>')
        s++;
    if (*s == '>')
        s++;
    start = static_cast<std::size_t>(doctype - text);
    end = static_cast<std::size_t>(s - text);
    return entities;
}

// A reference at `s` ("&name;" or "&#10;"): its entity (null for a character
// reference to white space) and its length; 0 when it is neither.
std::size_t EntityReference(const char* s, const std::vector<Entity>& entities, const Entity*& entity)
{
    const char* t = s + 1;
    entity = nullptr;
    if (*t == '#') {
        char* after = nullptr;
        // For "&#10;" `after` stops at the semicolon, 4 past `s`, giving length 5. "&#65;" gives 0
        // and stays in the text.
        const long code = t[1] == 'x' || t[1] == 'X' ? std::strtol(t + 2, &after, 16) : std::strtol(t + 1, &after, 10);
        if (*after != ';' || after == t + 1)
            return 0;
        return code == 9 || code == 10 || code == 13 || code == 32 ? static_cast<std::size_t>(after - s + 1) : 0;
    }
    while (EntityNameChar(*t))
        t++;
    if (*t != ';' || t == s + 1)
        return 0;
    const auto length = static_cast<std::size_t>(t - s - 1);
    // The first of two equal names wins, as XML requires. A name not declared here, such as a
    // plain "&amp;", falls through to 0.
    for (const Entity& candidate : entities)
        if (candidate.nameLength == length && std::memcmp(candidate.name, s + 1, length) == 0) {
            entity = &candidate;
            return static_cast<std::size_t>(t - s + 1);
        }
    return 0;
}

}  // namespace

std::size_t SvgEntityBudget(const char* text, std::size_t length)
{
    // A declaration anywhere in the text counts here; whether it lies in a DOCTYPE is for
    // ReadEntities to find. 1,000 bytes give a budget of 1,049,576.
    return std::strstr(text, "<!ENTITY") ? length + (std::size_t(1) << 20) : 0;
}

bool ExpandSvgEntities(const char* text, std::string& expanded, std::size_t& notExpanded)
{
    const std::size_t length = std::strlen(text), budget = SvgEntityBudget(text, length);
    if (budget == 0)
        return false;
    std::size_t start = 0, end = 0;
    const std::vector<Entity> entities = ReadEntities(text, start, end);
    if (entities.empty())
        return false;
    // The DOCTYPE goes; its lines stay. The values point into `text`.
    std::string out(text, start);
    for (std::size_t i = start; i < end; ++i)
        if (text[i] == '\n')
            out += '\n';
    out.append(text + end, length - end);
    bool replaced = true;
    // With a = "x" and b = "&a;&a;", "&b;" becomes "&a;&a;", then "xx", and a third pass finds
    // nothing and ends the loop. An entity that refers to itself is stopped by the pass limit or
    // the budget.
    for (int pass = 0; pass < kMostSvgEntityPasses && replaced; ++pass) {
        replaced = false;
        // The size of the expanded text first, then the text.
        std::size_t size = 0;
        for (std::size_t at = 0; at < out.size();) {
            const Entity* entity = nullptr;
            const std::size_t ref = out[at] == '&' ? EntityReference(out.c_str() + at, entities, entity) : 0;
            size += ref > 0 ? (entity ? entity->valueLength : 1) : 1;
            at += ref > 0 ? ref : 1;
        }
        // Leaves `out` as the previous pass made it, so no pass is applied in part.
        if (size > length + budget)
            break;
        std::string next;
        next.reserve(size);
        for (std::size_t at = 0; at < out.size();) {
            const Entity* entity = nullptr;
            const std::size_t ref = out[at] == '&' ? EntityReference(out.c_str() + at, entities, entity) : 0;
            if (ref == 0) {
                next += out[at++];
                continue;
            }
            // A null entity with a length is a character reference to white space. Even "&#10;"
            // becomes a space, so it adds no line.
            if (entity)
                next.append(entity->value, entity->valueLength);
            else
                next += ' ';
            at += ref;
            replaced = true;
        }
        out.swap(next);
    }
    // What is left refers to entities nested too deep or past the budget.
    notExpanded = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Entity* entity = nullptr;
        // The last test leaves out character references, for which `entity` is null.
        if (out[i] == '&' && EntityReference(out.c_str() + i, entities, entity) > 0 && entity)
            ++notExpanded;
    }
    expanded.swap(out);
    return true;
}
