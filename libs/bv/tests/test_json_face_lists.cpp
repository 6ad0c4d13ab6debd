/*
 * Compares two ways of loading the triangles of a polygon object: through the parsed tree alone,
 * or with face lists taken straight from the text during the parse. ReadObject runs either way on
 * the same text and returns an Outcome, so that results can be compared face by face. Job, Face
 * and PointText build the texts, with control over how each number is spelled. The second test
 * looks at the lists themselves: which are taken, what the tree holds in their place, and how they
 * are handed over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bv/JsonFaceLists.h"
#include "bv/PolygonObject.h"
#include "bv/json.h"

namespace {

// Where the lists to be taken sit: in model, under objects, in an element of that array, as its
// triangles.
const std::vector<std::string> kPath = {"model", "objects", "", "triangles"};

struct Outcome {
    // Kept apart from read because a text can be valid JSON and still hold a list that the binding
    // refuses.
    bool parsed = false;
    bool read = false;
    std::vector<CFace2> faces;
};

// The first object of the text read as the polygon object binding reads it,
// from a tree alone or with the lists the parse read straight from the text.
Outcome ReadObject(const std::string& text, bool straight)
{
    Outcome o;
    json_value root;
    // It has to live until the binding has run: after a straight parse the tree has only an empty
    // array where a taken list was, and the faces are in here.
    json_face_lists lists(kPath);
    o.parsed = straight ? ParseJson(text, root, lists) : root.Parse(text);
    // A failed parse leaves nothing to index, so the outcome is returned with read false and no
    // faces.
    if (!o.parsed)
        return o;
    json_value& object = root["model"]["objects"][0];
    bvPolygonObject read;
    // With a null pointer the binding has the tree alone to read from, which gives the reference
    // result.
    o.read = JsonArchive(object, 1, read, nullptr, straight ? &lists : nullptr);
    o.faces = read.Triangles();
    return o;
}

// Coordinates are passed as text so that a case can choose the exact spelling, such as 1e2,
// -0.000000 or a quoted number.
std::string PointText(const char* x, const char* y, const char* z)
{
    return std::string("{\n\t\"x\":") + x + ",\n\t\"y\":" + y + ",\n\t\"z\":" + z + "\n}\n";
}

// Exact on purpose: both ways must arrive at the same float. Negative zero still equals zero here.
bool Same(const Pointf& a, const Pointf& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The normal goes last. A caller can append more to n, as the case with a fifth point does.
std::string Face(const std::string& a, const std::string& b, const std::string& c, const std::string& n)
{
    return "[" + a + "," + b + "," + c + "," + n + "]";
}

// The text in before is placed directly ahead of the triangles member and must bring its own
// trailing comma.
std::string Job(const std::string& triangles, const std::string& before = "")
{
    const std::string corner = "{\"x\":0,\"y\":0,\"z\":0}";
    return "{\"model\":{\"objects\":[{\"bounds\":{\"min\":" + corner + ",\"max\":" + corner +
           "},\"edges\":[],\"name\":\"a\",\"type\":0," + before + "\"triangles\":" + triangles + "}]}}";
}

}  // namespace

// Lists read straight from the text give the faces the tree gives, and every
// list in another form (or refused by the binding) is left to the tree, so
// the outcome is the same either way.
TEST(JsonFaceLists, StraightReadsGiveWhatTheTreeGives)
{
    const std::string p = PointText("1.500000", "-2.250000", "3.000000");
    const std::string q = PointText("0", "-0.000000", "12345678.900000");
    const std::string n = PointText("0.000000", "0.000000", "1.000000");
    const std::string face = Face(p, q, p, n);
    // The same face as twelve bare numbers, the corners p, q, p and then the normal, with
    // spellings mixed: 3.000000 beside 3, and 1e0 for 1.
    const std::string flat = "[1.500000,-2.250000,3.000000, 0,-0.000000,12345678.900000,1.5,-2.25,3,0,0,1e0]";
    // Each text parses, so read tells whether the binding accepts the list. The two forms differ
    // in strictness: a face of point objects may have a fifth point or a coordinate given as text,
    // while a flat face needs exactly twelve numbers.
    const struct {
        const char* name;
        std::string text;
        bool read;
        std::size_t faces;
    } cases[] = {
        {"as written", Job("[" + face + "," + Face(q, p, q, n) + "]"), true, 2},
        {"empty", Job("[]"), true, 0},
        {"blanks everywhere", Job(" [ \n" + face + " ,\t" + face + "\r\n]"), true, 2},
        {"exponents and integers", Job("[" + Face(PointText("1e2", "-3", "2.5E-1"), q, p, n) + "]"), true, 1},
        {"keys in another order", Job("[" + Face("{\"y\":1,\"x\":2,\"z\":3}", q, p, n) + "]"), true, 1},
        {"a fifth point", Job("[" + Face(p, q, p, n + "," + p) + "]"), true, 1},
        {"a trailing comma", Job("[" + face + ",]"), true, 1},
        {"a coordinate as text", Job("[" + Face(PointText("\"1.5\"", "2", "3"), q, p, n) + "]"), true, 1},
        {"three points", Job("[[" + p + "," + q + "," + n + "]]"), false, 0},
        {"beyond a float", Job("[" + Face(PointText("1e39", "0", "0"), q, p, n) + "]"), false, 0},
        {"a missing coordinate", Job("[" + Face("{\"x\":1,\"y\":2}", q, p, n) + "]"), false, 0},
        {"not a list", Job("{}"), false, 0},
        {"a repeated key keeps the last list", Job("[" + face + "," + face + "]", "\"triangles\":[],"), true, 2},
        {"flat, as written", Job("[" + flat + "," + flat + "]"), true, 2},
        {"flat beside point objects", Job("[" + face + ",\n" + flat + "]"), true, 2},
        {"flat of eleven coordinates", Job("[[1,2,3,4,5,6,7,8,9,10,11]]"), false, 0},
        {"flat of thirteen coordinates", Job("[[1,2,3,4,5,6,7,8,9,10,11,12,13]]"), false, 0},
        {"flat beyond a float", Job("[[1e39,2,3,4,5,6,7,8,9,10,11,12]]"), false, 0},
        {"flat with a coordinate as text", Job("[[1,2,\"3\",4,5,6,7,8,9,10,11,12]]"), false, 0},
        {"flat with a point object", Job("[[1,2,3," + p + ",7,8,9,10,11,12]]"), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome tree = ReadObject(c.text, false);
        const Outcome straight = ReadObject(c.text, true);
        ASSERT_TRUE(tree.parsed);
        ASSERT_TRUE(straight.parsed);
        // Both results are checked against the table and not only against each other, so a mistake
        // shared by both ways would still show.
        EXPECT_EQ(tree.read, c.read);
        EXPECT_EQ(straight.read, c.read);
        // The counts are asserted because the loop below indexes both lists up to c.faces.
        ASSERT_EQ(tree.faces.size(), c.faces);
        ASSERT_EQ(straight.faces.size(), c.faces);
        for (std::size_t i = 0; i < c.faces; ++i)
            for (int k = 0; k < 3; ++k) {
                EXPECT_TRUE(Same(straight.faces[i].v[k], tree.faces[i].v[k])) << i;
                EXPECT_TRUE(Same(straight.faces[i].normal, tree.faces[i].normal)) << i;
            }
    }
}

// Only the lists at the path are taken: a "triangles" member anywhere else,
// and a text that fails to parse, come out as the plain parse gives them.
TEST(JsonFaceLists, OnlyListsAtThePathAreTaken)
{
    const std::string face = Face(PointText("1", "2", "3"), PointText("4", "5", "6"), PointText("7", "8", "9"),
                                  PointText("0", "0", "1"));
    // Four lists named triangles: at the root, in an element of objects, directly in model, and in
    // an element of other. Only the second is at the path; the other three must stay in the tree
    // with their one face.
    const std::string text = "{\"triangles\":[" + face + "],\"model\":{\"objects\":[{\"triangles\":[" + face +
                             "]}],\"triangles\":[" + face + "]},\"other\":[{\"triangles\":[" + face + "]}]}";
    json_value plain, straight;
    ASSERT_TRUE(plain.Parse(text));
    json_face_lists lists(kPath);
    ASSERT_TRUE(ParseJson(text, straight, lists));
    EXPECT_EQ(straight.Get("triangles").Size(), 1);
    EXPECT_EQ(straight.Get("model").Get("triangles").Size(), 1);
    EXPECT_EQ(straight.Get("other").Item(0).Get("triangles").Size(), 1);
    // The tree keeps an empty array in place of the list taken, and that very node is what Take
    // uses to find the faces.
    const json_value& standIn = straight.Get("model").Get("objects").Item(0).Get("triangles");
    EXPECT_TRUE(standIn.IsArray());
    EXPECT_EQ(standIn.Size(), 0);
    std::vector<CFace2> faces;
    EXPECT_TRUE(lists.Take(standIn, faces));
    EXPECT_EQ(faces.size(), 1u);
    // The faces are handed over once, so a second Take for the same node fails.
    EXPECT_FALSE(lists.Take(standIn, faces));
    // This list was left in the tree, so there is nothing to take for it.
    EXPECT_FALSE(lists.Take(straight.Get("triangles"), faces));

    // The first 60 characters end inside the bounds, so the parse fails, and the Int set
    // beforehand must survive in the root.
    json_value kept = json_value::Int(7);
    json_face_lists unused(kPath);
    EXPECT_FALSE(ParseJson(Job("[" + face + "]").substr(0, 60), kept, unused));
    EXPECT_EQ(kept.GetType(), json_value::Type::Int);
}
