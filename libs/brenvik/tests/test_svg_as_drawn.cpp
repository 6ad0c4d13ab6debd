// SVG drawings read as the SVG standard draws them, or what is not drawn
// named: each small drawing's outlines against figures worked out by hand.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "svg_rings.h"

namespace {

using svgtest::ReadInPageFrame;

constexpr double kPi = 3.14159265358979323846;

// A page of 100 x 100 mm whose user unit is the millimetre.
std::string MmPage(const std::string& body)
{
    return R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )svg"
           R"svg(width="100mm" height="100mm" viewBox="0 0 100 100">)svg" +
           body + "</svg>";
}

struct ExpectedRing {
    double area, cx, cy;
};

struct DrawnCase {
    const char* name;
    std::string svg;
    double pageHeight;
    std::vector<ExpectedRing> rings;  // ordered by centroid, x then y
    std::map<std::string, std::size_t> unread;
    std::size_t open = 0;
    double tolerance = 1e-6;  // of positions (mm) and, relative, of areas
};

const char* const kUse = "<use> whose target cannot be drawn";
const char* const kInError = "path or points data after an error";

std::vector<DrawnCase> DrawnCases()
{
    const double hole = 16 * kPi;  // r 4
    return {
        // <use>: translated by x and y after its transform; targets before or after it, in <defs> or not.
        {"use places its target",
         MmPage(R"svg(<defs><circle id="h" r="4"/><rect id="sq" width="10" height="10"/></defs>)svg"
                R"svg(<use xlink:href="#h" x="30" y="20"/><use href="#h" transform="translate(60 20) scale(2)"/>)svg"
                R"svg(<use href="#sq" x="5" y="5" transform="scale(2)"/><use href="#later" x="10"/>)svg"
                R"svg(<rect id="later" x="70" y="70" width="10" height="20"/>)svg"),
         100,
         {{400, 20, 20}, {hole, 30, 20}, {64 * kPi, 60, 20}, {200, 75, 80}, {200, 85, 80}},
         {},
         0,
         2e-3},
        // A symbol's viewBox fitted into the use's width and height: xMidYMid meet by default.
        {"use draws a symbol as a viewport",
         MmPage(R"svg(<defs><symbol id="s" viewBox="0 0 10 10"><rect width="10" height="10"/></symbol>)svg"
                R"svg(<symbol id="t" viewBox="0 0 10 10" preserveAspectRatio="none"><rect width="10" height="10"/>)svg"
                R"svg(</symbol></defs><use href="#s" x="10" y="10" width="20" height="40"/>)svg"
                R"svg(<use href="#s" x="50" y="10" width="40" height="20" preserveAspectRatio="none"/>)svg"
                R"svg(<use href="#t" x="52" y="50" width="40" height="20"/>)svg"),
         100,
         {{400, 20, 30}, {400, 70, 20}, {800, 72, 60}},
         {}},
        {"use that cannot be drawn is named",
         MmPage(R"svg(<use href="#none"/><g id="self"><use href="#self"/></g>)svg"
                R"svg(<g id="a"><use href="#b"/></g><g id="b"><use href="#a"/></g><rect width="10" height="10"/>)svg"),
         100,
         {{100, 5, 5}},
         {{kUse, 4}}},
        // Ends that meet close the path, within 0.001 mm; farther apart they stay open.
        {"ends that meet close",
         MmPage(R"svg(<path d="M10 10 L40 10 L40 40 L10 40 L10 10"/>)svg"
                R"svg(<polyline points="50,60 80,60 65,90 50,60"/>)svg"
                R"svg(<path d="M50 10 L80 10 L80 40 L50.0005 10"/>)svg"
                R"svg(<path d="M10 60 L40 60 L40 90 L10.01 60"/>)svg"),
         100,
         {{900, 25, 25}, {450, 65, 70}, {450, 70, 20}},
         {},
         1,
         1e-3},
        // Elements the page draws but the reader does not are named; those in <defs> draw nothing.
        {"text and images are named",
         MmPage(R"svg(<rect x="10" y="10" width="50" height="30"/><text x="10" y="80">A<tspan>B</tspan></text>)svg"
                R"svg(<image width="10" height="10" href="a.png"/><defs><text>not drawn</text></defs>)svg"
                R"svg(<switch><foreignObject requiredExtensions="http://example.com/x"/></switch>)svg"
                R"svg(<foreignObject width="5" height="5"/>)svg"),
         100,
         {{1500, 35, 25}},
         {{"<text>", 1}, {"<image>", 1}, {"<foreignObject>", 1}}},
        {"svg namespace prefix",
         R"svg(<svg:svg xmlns:svg="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100">)svg"
         R"svg(<svg:g transform="translate(10 10)"><svg:rect width="40" height="20"/></svg:g></svg:svg>)svg",
         100,
         {{800, 30, 20}},
         {}},
        // Containers the page does not draw, outside <defs>.
        {"hidden containers draw nothing",
         MmPage(R"svg(<rect x="10" y="10" width="40" height="40"/><clipPath><rect width="100" height="100"/></clipPath>)svg"
                R"svg(<symbol><rect x="60" y="60" width="30" height="30"/></symbol><mask><rect width="9" height="9"/></mask>)svg"
                R"svg(<marker><circle cx="80" cy="80" r="5"/></marker><pattern><rect width="20" height="20"/></pattern>)svg"
                R"svg(<defs><defs/><rect width="5" height="5"/></defs>)svg"),
         100,
         {{1600, 30, 30}},
         {}},
        // A nested svg is a viewport; after it the page's frame holds again.
        {"nested svg is a viewport",
         MmPage(R"svg(<svg x="40" y="40" width="50" height="50" viewBox="0 0 10 10"><rect width="10" height="5"/></svg>)svg"
                R"svg(<rect x="5" y="60" width="20" height="20"/>)svg"),
         100,
         {{400, 15, 70}, {1250, 65, 52.5}},
         {}},
        // Page 200 x 100 mm, viewBox 100 x 100, no preserveAspectRatio: uniform and centred.
        {"page aspect defaults to xMidYMid meet",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="100mm" viewBox="0 0 100 100">)svg"
         R"svg(<rect x="10" y="10" width="80" height="40"/></svg>)svg",
         100,
         {{3200, 100, 30}},
         {}},
        {"page aspect xMinYMax",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="200mm" viewBox="0 0 100 100" )svg"
         R"svg(preserveAspectRatio="xMinYMax meet"><rect x="10" y="10" width="80" height="40"/></svg>)svg",
         200,
         {{3200, 50, 130}},
         {}},
        {"page aspect xMaxYMin slice",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 100" )svg"
         R"svg(preserveAspectRatio="xMaxYMin slice"><rect x="10" y="10" width="80" height="40"/></svg>)svg",
         50,
         {{3200, 50, 30}},
         {}},
        {"link transform",
         MmPage(R"svg(<a href="#x" transform="translate(40 30)"><rect width="20" height="10"/></a>)svg"),
         100,
         {{200, 50, 35}},
         {}},
        // Flags of one digit without separators: from (10,0) back to (0,0), sweeping clockwise on the page.
        {"arc flags without separators",
         MmPage(R"svg(<path d="M0 50 h10 a5 5 0 01-10 0z"/><path d="M50 50h10a5 5 0 0 1-10 0z"/>)svg"),
         100,
         {{12.5 * kPi, 5, 50 + 20 / (3 * kPi)}, {12.5 * kPi, 55, 50 + 20 / (3 * kPi)}},
         {},
         0,
         2e-3},
        // Twenty decimals: 10.99999999999999999999 is 11 to a double.
        {"numbers of many decimals",
         MmPage(R"svg(<rect x="10.99999999999999999999" y="20.12345678901234567890" width="9.00000000000000000001" )svg"
                R"svg(height="0.99999999999999999999e1"/><path d="M60.5 60.25 h20.0000000000000000000001 v20 h-20z"/>)svg"),
         100,
         {{90, 15.5, 20.1234567890123456789 + 5}, {400, 70.5, 70.25}},
         {}},
        // A negative size is an error: the page is laid out as without it, never mirrored.
        {"negative page size",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="-100" height="100" viewBox="0 0 100 100">)svg"
         R"svg(<rect x="10" y="10" width="30" height="20"/></svg>)svg",
         100 * 25.4 / 72,
         {{600 * (25.4 / 72) * (25.4 / 72), 25 * 25.4 / 72, 20 * 25.4 / 72}},
         {}},
        // The document's own entities, markup and numbers alike, nested; references to white space.
        {"XML entities are expanded",
         R"svg(<?xml version="1.0"?><!DOCTYPE svg [ <!ENTITY ns "http://www.w3.org/2000/svg">)svg"
         R"svg(<!ENTITY box "<rect x='10' y='10' width='20' height='20'/>"> <!ENTITY d "M50 50 h10 v10 h-10 z">)svg"
         R"svg(<!ENTITY both "&box;<circle cx='80' cy='20' r='5'/>"> ]>)svg"
         R"svg(<svg xmlns="&ns;" width="100mm" height="100mm" viewBox="0 0 100 100">&both;<path d="&d;"/>)svg"
         R"svg(<path d="M70&#10;70 h5&#x20;v5 h-5z"/></svg>)svg",
         100,
         {{400, 20, 20}, {100, 55, 55}, {25, 72.5, 72.5}, {25 * kPi, 80, 20}},
         {},
         0,
         2e-3},
        // Character references and the predefined entities in attribute values, without a DOCTYPE: line breaks
        // and digits in path data, numbers and transforms; an id written with a reference, named with the
        // character itself; an id with an ampersand.
        {"references in attribute values",
         MmPage(R"svg(<path d="M10&#32;10&#10;h20&#xA;v20&#x9;h-20&#13;z"/><circle cx="5&#48;" cy="50" r="5"/>)svg"
                R"svg(<g transform="translate(&#x35;0,&#32;0)"><rect x="20" y="70" width="10" height="10"/></g>)svg"
                R"svg(<defs><rect id="caf&#233;" width="4" height="4"/><rect id="a&amp;b" width="2" height="2"/></defs>)svg"
                "<use href=\"#caf\xC3\xA9\" x=\"90\" y=\"10\"/>"
                R"svg(<use href="#a&#38;b" x="90" y="90"/>)svg"),
         100,
         {{400, 20, 20}, {25 * kPi, 50, 50}, {100, 75, 75}, {4, 91, 91}, {16, 92, 12}},
         {},
         0,
         2e-3},
        // Markup read as XML reads it: comments, CDATA sections, processing instructions and a DOCTYPE's
        // internal subset hold no elements, whatever tags and '>' they contain; '>' in a quoted value ends
        // no tag.
        {"markup read as XML",
         R"svg(<?xml version="1.0"?><!DOCTYPE svg [ <!ATTLIST svg note CDATA "a>b"> )svg"
         R"svg(<!-- <rect x="90" y="0" width="5" height="5"/> --> ]>)svg" +
             MmPage(R"svg(<!-- old: <g> <rect x="0" y="0" width="50" height="50"/> </g> -->)svg"
                    R"svg(<!-- <style>rect { transform: scale(2) }</style> -->)svg"
                    R"svg(<!-- a > b <rect x="50" y="50" width="50" height="50"/> -->)svg"
                    R"svg(<script><![CDATA[ if (a > b) s = "<rect x='0' y='50' width='5' height='5'/>"; ]]></script>)svg"
                    R"svg(<rect data-note="w > h" x="10" y="10" width="20" height="10"/>)svg"
                    R"svg(<circle title='a>b' cx="70" cy="30" r="5"/>)svg"
                    R"svg(<?note <rect x="80" y="80" width="5" height="5"/> ?>)svg"),
         100,
         {{200, 20, 15}, {25 * kPi, 70, 30}},
         {},
         0,
         2e-3},
        // Lengths between spaces, as CSS reads them.
        {"lengths between spaces",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" width=" 100mm " height="100mm " viewBox=" 0 0 100 100 ">)svg"
         R"svg(<rect x=" 10" y="10 " width=" 20 " height="	10"/><circle cx=" 70" cy="30 " r=" 5 "/></svg>)svg",
         100,
         {{200, 20, 15}, {25 * kPi, 70, 30}},
         {},
         0,
         2e-3},
        // A style sheet's transforms: rules of a type, class or id are applied (over the element's own transform
        // attribute, under its style attribute); others are named.
        {"style sheet transforms",
         MmPage(R"svg(<style><![CDATA[ .m { transform: translate(10px, 20px) rotate(90deg) } rect.w, #k { fill: red; )svg"
                R"svg(transform: translateY(5px) scaleX(2) } g > rect { transform: scale(3) } .o { transform: rotate(1rad) } )svg"
                R"svg(.n { transform: none } ]]></style><rect class="a m" width="10" height="10"/>)svg"
                R"svg(<rect class="w" x="20" width="10" height="10"/><rect id="k" x="40" y="40" width="10" height="5"/>)svg"
                R"svg(<rect class="n" transform="translate(50 50)" x="60" y="60" width="2" height="2"/>)svg"
                R"svg(<rect class="m" style="transform: translate(1px, 1px)" x="70" y="70" width="2" height="2"/>)svg"
                R"svg(<style/><style>.x { fill: red }</style>)svg"),
         100,
         {{100, 5, 25}, {200, 50, 10}, {4, 61, 61}, {4, 72, 72}, {100, 90, 47.5}},
         {{"style sheet rule with a transform not read", 2}}},
        // Data in error: drawn up to the error, as SVG draws it (a polygon of the points before it, the
        // subpaths closed before it, the one it cuts short left open), never with a vertex made up or
        // skipped; each element named.
        {"data in error is drawn up to the error and named",
         MmPage(R"svg(<polygon points="10,10 50,10 50,50 junk"/><path d="M10 10 L60 10 L60 nan L10 60 Z"/>)svg"
                R"svg(<path d="M1 1 L2 2 3"/><path d="L5 5"/><path d="M0 0 a1 1 0 2 0 4 4"/>)svg"
                R"svg(<path d="M10 60 h20 v20 h-20 z m40 0 h5 v5 k 1 1"/><polyline points="60,20 90,20 90,50 x"/>)svg"
                R"svg(<rect x="70" y="70" width="10" height="10"/>)svg"),
         100,
         {{400, 20, 70}, {800, 110.0 / 3, 70.0 / 3}, {100, 75, 75}},
         {{kInError, 7}},
         4},
        // Points of an odd count of numbers: the last is dropped and the shape drawn (a square with a
        // triangular hole, a triangle closed by its ends meeting, an open line).
        {"odd coordinates drop the last",
         MmPage(R"svg(<polygon points="10,10 50,10 50,50 10,50 7"/><polygon points="20 20 40 20 30 40 1e3"/>)svg"
                R"svg(<polyline points="60 60 90 60 75 90 60 60 5"/><polyline points="60 10 90 10 90 40 -2"/>)svg"),
         100,
         {{1600, 30, 30}, {200, 30, 80.0 / 3}, {450, 75, 70}},
         {},
         1},
        // Elements SVG 1.1 does not have, and all they hold, draw nothing: an editor's flowed text keeps its
        // frame as a <rect>; editors' own elements. Each that held a shape is named once.
        {"elements SVG does not have draw nothing",
         MmPage(R"svg(<g transform="translate(5 5)"><flowRoot transform="scale(2)"><flowRegion>)svg"
                R"svg(<rect x="10" y="10" width="50" height="50"/></flowRegion><flowPara>A</flowPara></flowRoot></g>)svg"
                R"svg(<rect x="70" y="70" width="10" height="10"/><sodipodi:namedview><inkscape:grid/></sodipodi:namedview>)svg"
                R"svg(<custom><g><circle r="3"/><path d="M0 0 h1 v1z"/></g></custom><custom><rect width="1" height="1"/></custom>)svg"),
         100,
         {{100, 75, 75}},
         {{"<flowRoot>, which SVG does not draw, and the shapes in it", 1},
          {"<custom>, which SVG does not draw, and the shapes in it", 2}}},
        // A viewBox of no width or height disables the element: on a nested viewport or a symbol,
        // its content; on the page, the whole drawing.
        {"viewBox of no size draws nothing",
         MmPage(R"svg(<svg x="10" y="10" width="50" height="50" viewBox="0 0 0 10"><rect width="10" height="10"/></svg>)svg"
                R"svg(<svg viewBox="0 0 0 0"><rect width="10" height="10"/></svg><rect x="70" y="70" width="10" height="10"/>)svg"
                R"svg(<defs><symbol id="z" viewBox="0 0 10 0"><rect width="10" height="10"/></symbol></defs>)svg"
                R"svg(<use href="#z" width="20" height="20"/>)svg"),
         100,
         {{100, 75, 75}},
         {}},
        // A switch draws the first of its children that draw and whose conditions hold: no extension (even
        // none named), a language that is English or a kind of it, any feature; titles and elements SVG does not
        // have are passed over, and so is all that follows the one drawn.
        {"switch draws its first child whose conditions hold",
         MmPage(R"svg(<switch><rect requiredExtensions="http://example.org/x" x="5" y="5" width="10" height="10"/>)svg"
                R"svg(<rect requiredExtensions="" x="5" y="20" width="10" height="10"/><title>t</title><desc/>)svg"
                R"svg(<circle systemLanguage="fr, de" cx="30" cy="10" r="5"/><custom><rect width="9" height="9"/></custom>)svg"
                R"svg(<g systemLanguage="english"><rect width="8" height="8"/></g>)svg"
                R"svg(<g systemLanguage="fr, en-GB" requiredFeatures="http://www.w3.org/TR/SVG11/feature#Shape">)svg"
                R"svg(<rect x="10" y="40" width="20" height="10"/></g><rect x="60" y="60" width="30" height="30"/></switch>)svg"
                R"svg(<switch><switch systemLanguage="de"><rect x="0" y="90" width="5" height="5"/></switch>)svg"
                R"svg(<switch><rect systemLanguage="EN" x="40" y="70" width="10" height="20"/><rect width="1" height="1"/>)svg"
                R"svg(</switch><rect x="95" y="95" width="2" height="2"/></switch>)svg"),
         100,
         {{200, 20, 45}, {200, 45, 80}},
         {}},
        // Conditions hide any element that draws and fails them, in a switch or not, with all it holds: named
        // once for each that holds a shape, where the page draws it. What a <use> draws is drawn there whatever
        // its own conditions say; those of what it holds hide it as anywhere.
        {"conditions hide any element that fails them",
         MmPage(R"svg(<rect systemLanguage="fr" x="0" y="0" width="5" height="5"/>)svg"
                R"svg(<g requiredExtensions="http://example.org/x"><rect x="0" y="10" width="5" height="5"/>)svg"
                R"svg(<circle cx="3" cy="30" r="2"/></g><g systemLanguage="de"><g><text>x</text></g></g>)svg"
                R"svg(<a systemLanguage="fr"><rect x="0" y="50" width="5" height="5"/></a><text systemLanguage="fr">t</text>)svg"
                R"svg(<g><rect systemLanguage="fr" x="0" y="60" width="5" height="5"/>)svg"
                R"svg(<rect x="10" y="60" width="10" height="10"/></g>)svg"
                R"svg(<g systemLanguage="en-US"><rect x="30" y="10" width="20" height="20"/></g>)svg"
                R"svg(<circle requiredFeatures="http://www.w3.org/TR/SVG11/feature#Shape" cx="70" cy="20" r="5"/>)svg"
                R"svg(<svg systemLanguage="fr" x="60" y="60" width="10" height="10"><rect width="10" height="10"/></svg>)svg"
                R"svg(<foreignObject requiredExtensions="http://example.org/x" width="5" height="5">)svg"
                R"svg(<rect width="5" height="5"/></foreignObject><use href="#k" systemLanguage="fr"/>)svg"
                R"svg(<defs><g systemLanguage="fr"><rect width="9" height="9"/></g>)svg"
                R"svg(<rect id="k" systemLanguage="fr" x="80" y="80" width="10" height="10"/>)svg"
                R"svg(<g id="m"><rect systemLanguage="fr" x="40" y="40" width="5" height="5"/>)svg"
                R"svg(<rect x="40" y="50" width="4" height="5"/></g></defs><use href="#k"/><use href="#m" x="10"/>)svg"),
         100,
         {{100, 15, 65}, {400, 40, 20}, {20, 52, 52.5}, {25 * kPi, 70, 20}, {100, 85, 85}},
         {{"<rect> whose conditions this reader does not meet, and the shapes in it", 3},
          {"<g> whose conditions this reader does not meet, and the shapes in it", 2},
          {"<a> whose conditions this reader does not meet, and the shapes in it", 1},
          {"<text> whose conditions this reader does not meet, and the shapes in it", 1},
          {"<svg> whose conditions this reader does not meet, and the shapes in it", 1},
          {"<foreignObject> whose conditions this reader does not meet, and the shapes in it", 1},
          {"<use> whose conditions this reader does not meet, and the shapes in it", 1}},
         0,
         2e-3},
        // A program's own data beside what any viewer draws; what a switch passes over may still be drawn by a
        // <use>, and the text it draws is named.
        {"switch passes over a program's own data",
         MmPage(R"svg(<switch><foreignObject requiredExtensions="http://ns.adobe.com/AdobeIllustrator/10.0/" )svg"
                R"svg(width="1" height="1"><text>x</text><rect width="50" height="50"/></foreignObject>)svg"
                R"svg(<g><circle cx="70" cy="20" r="5"/></g><text>not drawn</text></switch>)svg"
                R"svg(<switch><text>drawn</text><rect id="v" x="80" y="40" width="4" height="4"/></switch>)svg"
                R"svg(<use href="#v" x="-70" y="40"/>)svg"),
         100,
         {{16, 12, 82}, {25 * kPi, 70, 20}},
         {{"<text>", 1}},
         0,
         2e-3},
        {"page viewBox of no width",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 0 100">)svg"
         R"svg(<rect x="10" y="10" width="30" height="20"/><g><rect width="5" height="5"/></g></svg>)svg",
         100,
         {},
         {}},
        {"page viewBox of no size",
         R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 0 0"><rect x="10" y="10" width="30" height="20"/></svg>)svg",
         100,
         {},
         {}},
    };
}

TEST(SvgAsDrawn, EachDrawingReadsAsSvgDrawsItOrIsNamed)
{
    for (const DrawnCase& c : DrawnCases()) {
        SCOPED_TRACE(c.name);
        const svgtest::Reading r = ReadInPageFrame(c.svg, c.pageHeight);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.leftOut.unread, c.unread);
        EXPECT_EQ(r.open, c.open);
        ASSERT_EQ(r.rings.size(), c.rings.size());
        for (std::size_t i = 0; i < c.rings.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(r.rings[i].area, c.rings[i].area, c.tolerance * c.rings[i].area);
            EXPECT_NEAR(r.rings[i].cx, c.rings[i].cx, c.tolerance * 10);
            EXPECT_NEAR(r.rings[i].cy, c.rings[i].cy, c.tolerance * 10);
        }
    }
}

// A document in UTF-16, with or without its byte order mark, reads as in UTF-8; a
// character past the basic plane (a surrogate pair) in an id a <use> names.
TEST(SvgAsDrawn, DocumentsInUtf16ReadAsInUtf8)
{
    const std::u16string id = u"p\U0001F600";
    const std::u16string doc = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
                               u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                               u"viewBox=\"0 0 100 100\"><rect x=\"10\" y=\"10\" width=\"80\" height=\"60\"/>"
                               u"<defs><circle id=\"" + id + u"\" r=\"5\"/></defs><use href=\"#" + id +
                               u"\" x=\"30\" y=\"30\"/></svg>";
    const auto encode = [&](bool bigEndian, bool mark) {
        std::string bytes;
        if (mark)
            bytes += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : doc) {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    for (const bool bigEndian : {false, true})
        for (const bool mark : {true, false}) {
            SCOPED_TRACE(testing::Message() << "big endian " << bigEndian << ", mark " << mark);
            const svgtest::Reading r = ReadInPageFrame(encode(bigEndian, mark), 100);
            ASSERT_TRUE(r.ok);
            EXPECT_TRUE(r.leftOut.unread.empty());
            ASSERT_EQ(r.rings.size(), 2u);
            EXPECT_NEAR(r.rings[0].area, 25 * kPi, 25 * kPi * 2e-3);
            EXPECT_NEAR(r.rings[0].cx, 30, 1e-6);
            EXPECT_NEAR(r.rings[0].cy, 30, 1e-6);
            EXPECT_NEAR(r.rings[1].area, 4800, 1e-6);
            EXPECT_NEAR(r.rings[1].cx, 50, 1e-9);
            EXPECT_NEAR(r.rings[1].cy, 40, 1e-9);
        }
}

// Uses that draw uses that draw ... repeat the document past any size: the
// reading stops at a budget of text and names what it did not draw.
TEST(SvgAsDrawn, UsesThatMultiplyAreBoundedAndNamed)
{
    std::string body = R"svg(<defs><rect id="l0" width="1" height="1"/>)svg";
    for (int level = 1; level <= 12; ++level) {
        body += "<g id=\"l" + std::to_string(level) + "\">";
        for (int k = 0; k < 10; ++k)
            body += "<use href=\"#l" + std::to_string(level - 1) + "\" x=\"" + std::to_string(k) + "\"/>";
        body += "</g>";
    }
    body += R"svg(</defs><use href="#l12"/>)svg";
    const svgtest::Reading r = ReadInPageFrame(MmPage(body), 100);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.leftOut.unread.count(kUse), 1u);
    EXPECT_GT(r.leftOut.unread.at(kUse), 0u);
}

// Entities of entities of ... grow past any size: expanded up to a budget, the rest named.
TEST(SvgAsDrawn, EntitiesThatMultiplyAreBoundedAndNamed)
{
    std::string doctype = R"svg(<!DOCTYPE svg [<!ENTITY e0 "<rect width='1' height='1'/>">)svg";
    for (int level = 1; level <= 9; ++level) {
        doctype += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int k = 0; k < 10; ++k)
            doctype += "&e" + std::to_string(level - 1) + ";";
        doctype += "\">";
    }
    const svgtest::Reading r =
        ReadInPageFrame(doctype + R"svg(]><svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">&e9;</svg>)svg",
                        10 * 25.4 / 72);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.leftOut.unread.count("XML entity reference not expanded"), 1u);
    EXPECT_GT(r.leftOut.unread.at("XML entity reference not expanded"), 0u);
}

// A document may declare more entities than are read (256): those past them
// are no entities, their references left as text, and those read draw.
// Data cut short by an error anywhere in it - before the first command, inside a command's numbers, just
// after a close, in a points list after an odd count - over paths of several subpaths and polygons: the
// closed outlines are those SVG draws, the subpaths closed before the error and a polygon of the whole
// pairs before it (three or more), worked out from the tokens written, and the element is named once.
TEST(SvgAsDrawn, DataCutShortByAnErrorIsDrawnUpToIt)
{
    struct Expected {
        std::vector<ExpectedRing> rings;
        std::size_t open = 0;
    };
    // A convex polygon of `n` corners round the centre of cell `cell` (15 mm cells, 6 to a row).
    const auto corners = [](std::mt19937& random, int cell, int n) {
        // Each corner somewhere in the first half of its own share of the turn: none are one.
        std::uniform_real_distribution<double> within(0, kPi / n);
        std::vector<double> angles;
        for (int i = 0; i < n; ++i)
            angles.push_back(2 * kPi * i / n + within(random));
        std::vector<std::pair<double, double>> out;
        for (const double a : angles)
            // As written, to the thousandth.
            out.emplace_back(std::round((8 + 15 * (cell % 6) + 5 * std::cos(a)) * 1000) / 1000,
                             std::round((8 + 15 * (cell / 6) + 5 * std::sin(a)) * 1000) / 1000);
        return out;
    };
    const auto ringOf = [](const std::vector<std::pair<double, double>>& c) {
        double twice = 0, sx = 0, sy = 0;
        for (std::size_t i = 0; i < c.size(); ++i) {
            const auto [ax, ay] = c[i];
            const auto [bx, by] = c[(i + 1) % c.size()];
            const double cross = ax * by - bx * ay;
            twice += cross;
            sx += (ax + bx) * cross;
            sy += (ay + by) * cross;
        }
        return ExpectedRing{std::fabs(twice) / 2, sx / (3 * twice), sy / (3 * twice)};
    };
    const char* const junk[] = {"x", "nan", "#", "k"};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        std::string body;
        Expected expected;
        int cell = 0;
        const int elements = pick(1, 3);
        for (int e = 0; e < elements; ++e) {
            const bool polygon = pick(0, 1) == 1;
            // Tokens, and for each the corners of the outline it completes (a close) or the subpath it
            // makes drawable (its first whole segment).
            std::vector<std::string> tokens;
            std::vector<std::vector<std::pair<double, double>>> closes(1), opens(1);
            const auto number = [&](double v) {
                tokens.push_back(fmt::format("{:.3f}", v));
                closes.emplace_back();
                opens.emplace_back();
            };
            const auto word = [&](const char* w) {
                tokens.emplace_back(w);
                closes.emplace_back();
                opens.emplace_back();
            };
            if (polygon) {
                const auto c = corners(random, cell++, pick(3, 7));
                for (std::size_t i = 0; i < c.size(); ++i) {
                    number(c[i].first);
                    number(c[i].second);
                    // The pairs so far, once three: the polygon drawn when the error follows.
                    if (i >= 2)
                        closes.back().assign(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(i + 1));
                }
            } else {
                for (int sub = pick(1, 3); sub > 0; --sub) {
                    const auto c = corners(random, cell++, pick(3, 6));
                    word("M");
                    number(c[0].first);
                    number(c[0].second);
                    for (std::size_t i = 1; i < c.size(); ++i) {
                        if (i == 1 || pick(0, 1) == 1)
                            word("L");
                        number(c[i].first);
                        number(c[i].second);
                        if (i == 1)
                            opens.back() = c;
                    }
                    word("Z");
                    closes.back() = c;
                }
            }
            const std::size_t at = static_cast<std::size_t>(pick(0, static_cast<int>(tokens.size())));
            std::string data;
            std::vector<std::pair<double, double>> polygonDrawn;
            std::size_t begun = 0, closed = 0;
            for (std::size_t t = 0; t <= tokens.size(); ++t) {
                if (t == at)
                    data += std::string(junk[pick(0, 3)]) + " ";
                if (t == tokens.size())
                    break;
                data += tokens[t] + " ";
                if (t >= at)
                    continue;
                if (!opens[t + 1].empty())
                    ++begun;
                if (!closes[t + 1].empty()) {
                    if (polygon) {
                        polygonDrawn = closes[t + 1];
                    } else {
                        expected.rings.push_back(ringOf(closes[t + 1]));
                        ++closed;
                    }
                }
            }
            if (polygon && !polygonDrawn.empty())
                expected.rings.push_back(ringOf(polygonDrawn));
            expected.open += begun - closed;
            body += polygon ? "<polygon points=\"" + data + "\"/>" : "<path d=\"" + data + "\"/>";
        }
        SCOPED_TRACE(body);
        std::sort(expected.rings.begin(), expected.rings.end(),
                  [](const ExpectedRing& a, const ExpectedRing& b) { return a.cx != b.cx ? a.cx < b.cx : a.cy < b.cy; });
        const svgtest::Reading r = ReadInPageFrame(MmPage(body), 100);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.leftOut.unread, (std::map<std::string, std::size_t>{{kInError, elements}}));
        EXPECT_EQ(r.open, expected.open);
        ASSERT_EQ(r.rings.size(), expected.rings.size());
        for (std::size_t i = 0; i < r.rings.size(); ++i) {
            EXPECT_NEAR(r.rings[i].area, expected.rings[i].area, 1e-6 * expected.rings[i].area);
            EXPECT_NEAR(r.rings[i].cx, expected.rings[i].cx, 1e-6);
            EXPECT_NEAR(r.rings[i].cy, expected.rings[i].cy, 1e-6);
        }
    }
}

TEST(SvgAsDrawn, EntitiesPastTheMostReadAreLeftAsText)
{
    std::string doctype = "<!DOCTYPE svg [";
    for (int i = 0; i < 400; ++i)
        doctype += "<!ENTITY e" + std::to_string(i) + " \"<rect x='" + std::to_string(i % 10 * 10) + "' y='" +
                   std::to_string(i / 10 * 2) + "' width='4' height='1'/>\">";
    const svgtest::Reading r =
        ReadInPageFrame(doctype + "]>" + MmPage("&e0;&e255;&e256;&e399;"), 100);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.rings.size(), 2u);
    EXPECT_NEAR(r.rings[0].cx, 2, 1e-9);
    EXPECT_NEAR(r.rings[0].cy, 0.5, 1e-9);
    EXPECT_NEAR(r.rings[1].cx, 52, 1e-9);
    EXPECT_NEAR(r.rings[1].cy, 50.5, 1e-9);
}

}  // namespace
