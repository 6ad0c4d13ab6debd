#pragma once
// A <switch> draws the first of its children whose conditions hold and none
// of the others: drawings carry a program's own data beside what any viewer
// draws (a foreignObject asking for the program's extension, then a group),
// or one drawing per language.

#include <cstddef>
#include <string>
#include <vector>

// Whether an element's conditions hold for this reader, which has no
// extension and reads in English: requiredExtensions fails (whatever it
// names, even nothing), systemLanguage holds when it names "en" or a kind of
// it ("en-GB"), requiredFeatures holds (what it asks of SVG 1.1 is drawn).
// Attributes as the parser gives them: names and values in turn, then null.
bool SvgConditionsHold(const char** attr);

// Follows the elements as they open and close and tells which of them are
// passed over, with all they hold: those a <switch> does not choose, and
// those whose own conditions fail wherever they stand. The elements
// conditions apply to, and a switch chooses among, are those that draw
// (shapes, groups, images, text, uses, nested viewports and switches, links,
// foreignObjects); titles, descriptions and elements SVG does not have are
// never drawn by a switch.
class SvgSwitches {
public:
    // Whether the element now opened (its name without a prefix) is drawn.
    // `referenced`: it is what a <use> draws, which its own conditions do not
    // keep from being drawn there (they only keep it from being drawn where
    // it stands).
    bool Open(const char* name, const char** attr, bool referenced = false);
    // Whether the element now closed was; false for one passed over.
    bool Close();
    // The name of the element whose own conditions failed and that holds the
    // one passed over now, the first time this is asked while within it;
    // null after, and within what a switch passes over.
    const char* NameHiddenByConditions();

private:
    struct Opened {
        bool isSwitch = false;
        bool chosen = false;  // for a switch, whether a child was drawn
    };
    std::vector<Opened> opened_;
    // The depth inside an element passed over, 0 outside one.
    std::size_t passedOver_ = 0;
    // The element passed over for its own conditions, and whether it was named.
    std::string hiddenBy_;
    bool hiddenNamed_ = false;
};
