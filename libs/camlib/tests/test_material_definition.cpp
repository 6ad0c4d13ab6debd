/*
 * The tests drive one function, Bind, in both directions: with 0 it writes a definition's fields
 * into a JSON object, with 1 it reads them back into a definition. Reading goes member by member,
 * so its result tells whether everything was read, while the fields that could be read are stored
 * even when it reports failure. The failure tests edit one sample text and check both that result
 * and the fields left behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "bv/json.h"
#include "bv/sha256.h"
#include "camlib/MaterialDefinition.h"
#include "json_text.h"

namespace {

// Name, group, chipload and plungeConstant differ from the default record, so a test can tell a
// value that was read from one that was kept. The tests edit this text by searching for exact
// substrings; changing its spacing or number format makes find return npos, and replace then
// throws.
constexpr const char* kWoodMDF =
    R"({"name":"MDF","group":"Wood","uuid":"u1","desc":"Wood - MDF","finishAllowance":0.02,)"
    R"("chipload":0.004,"sfm":900,"power":120,"maxdoc":2,"plungeConstant":3,"isMM":false})";

}  // namespace

TEST(MaterialDefinition, DefaultRecordWritesAluminiumWithEmptyIdentity)
{
    MaterialDefinition m;
    json_value v;
    ASSERT_TRUE(MaterialDefinition::Bind(v, 0, m));
    std::string name, group, uuid, desc;
    // Starts as true so that the false expected below can only come from the read.
    bool isMM = true;
    double chipload = 0, plunge = 0;
    EXPECT_TRUE(v.Get("name").GetString(name));
    EXPECT_TRUE(v.Get("group").GetString(group));
    EXPECT_TRUE(v.Get("uuid").GetString(uuid));
    EXPECT_TRUE(v.Get("desc").GetString(desc));
    EXPECT_TRUE(v.Get("isMM").GetBool(isMM));
    EXPECT_TRUE(v.Get("chipload").GetDouble(chipload));
    EXPECT_TRUE(v.Get("plungeConstant").GetDouble(plunge));
    EXPECT_EQ(name, "6061");
    EXPECT_EQ(group, "Aluminum");
    EXPECT_EQ(uuid, "");
    EXPECT_EQ(desc, "");
    EXPECT_FALSE(isMM);
    EXPECT_EQ(chipload, 0.05);
    EXPECT_EQ(plunge, 4);
    // Four strings, six numbers and isMM make eleven; the count also covers the four numbers not
    // read one by one here.
    EXPECT_EQ(v.MemberCount(), 11);
}

TEST(MaterialDefinition, ValueConstructorDescribesAndNamesTheMaterial)
{
    const MaterialDefinition mdf("Wood", "MDF", 0.004, 900, 120, 2, 0.02, 3);
    EXPECT_EQ(mdf.desc, "Wood - MDF");
    // The identity is a hash of the description alone, so the same group and name give the same
    // uuid whatever the cutting values, and another name gives another one.
    EXPECT_EQ(mdf.uuid, bv::Sha256Hex("MAT-Wood - MDF"));
    EXPECT_EQ(mdf.uuid, MaterialDefinition("Wood", "MDF", 1, 1, 1, 1, 1, 1).uuid);
    EXPECT_NE(mdf.uuid, MaterialDefinition("Wood", "Oak", 0.004, 900, 120, 2, 0.02, 3).uuid);
    EXPECT_EQ(mdf.chipload, 0.004);
    EXPECT_EQ(mdf.plungeConstant, 3);

    // With an empty group the " - " separator is dropped too, from the description and so from the
    // hashed text.
    const MaterialDefinition wax("", "Wax", 0.01, 600, 50, 3, 0.01, 4);
    EXPECT_EQ(wax.desc, "Wax");
    EXPECT_EQ(wax.uuid, bv::Sha256Hex("MAT-Wax"));
}

TEST(MaterialDefinition, RoundTripKeepsEveryValue)
{
    MaterialDefinition in("Plastic", "HDPE", 0.006, 700, 80, 1.5, 0.03, 2.5);
    json_value v;
    MaterialDefinition::Bind(v, 0, in);
    std::string text;
    v.Write(text);
    json_value back = Parse(text);
    MaterialDefinition out;
    ASSERT_TRUE(MaterialDefinition::Bind(back, 1, out));
    EXPECT_EQ(out.name, in.name);
    EXPECT_EQ(out.group, in.group);
    EXPECT_EQ(out.desc, in.desc);
    EXPECT_EQ(out.uuid, in.uuid);
    EXPECT_DOUBLE_EQ(out.chipload, in.chipload);
    EXPECT_DOUBLE_EQ(out.sfm, in.sfm);
    EXPECT_DOUBLE_EQ(out.power, in.power);
    EXPECT_DOUBLE_EQ(out.maxdoc, in.maxdoc);
    EXPECT_DOUBLE_EQ(out.finishAllowance, in.finishAllowance);
    EXPECT_DOUBLE_EQ(out.plungeConstant, in.plungeConstant);
}

TEST(MaterialDefinition, PartialReadsStoreWhatReadsAndReportFailure)
{
    // A chip load written as text still reads as a number.
    std::string text = kWoodMDF;
    text.replace(text.find("0.004"), 5, "\"0.004\"");
    json_value v = Parse(text);
    MaterialDefinition m;
    EXPECT_TRUE(MaterialDefinition::Bind(v, 1, m));
    EXPECT_EQ(m.chipload, 0.004);

    // A number where the name should be fails that member only.
    text = kWoodMDF;
    // The quotes in the search matter: they match the name and not the tail of "Wood - MDF".
    text.replace(text.find("\"MDF\""), 5, "42");
    v = Parse(text);
    // A field that cannot be read keeps its value, so without this reset the "MDF" from the read
    // above would hide the default.
    m = MaterialDefinition();
    EXPECT_FALSE(MaterialDefinition::Bind(v, 1, m));
    EXPECT_EQ(m.name, "6061");
    EXPECT_EQ(m.group, "Wood");
    EXPECT_EQ(m.sfm, 900);
    EXPECT_EQ(m.plungeConstant, 3);

    // Without "isMM" every value is read, and the read still reports failure.
    text = kWoodMDF;
    // The 13 characters include the leading comma, which keeps the remaining text a valid object.
    text.replace(text.find(",\"isMM\":false"), 13, "");
    v = Parse(text);
    m = MaterialDefinition();
    EXPECT_FALSE(MaterialDefinition::Bind(v, 1, m));
    EXPECT_EQ(m.name, "MDF");
    EXPECT_EQ(m.desc, "Wood - MDF");
    EXPECT_EQ(m.uuid, "u1");
    EXPECT_EQ(m.finishAllowance, 0.02);
    EXPECT_EQ(m.maxdoc, 2);
    EXPECT_FALSE(v.HasMember("isMM"));  // reading adds nothing to the object
}

// An infinite or NaN number cannot be written back (it would become null and the
// material be lost at its next save), so reading refuses it and keeps the field.
TEST(MaterialDefinition, NumbersThatAreNotFiniteAreRefusedAndKeepTheField)
{
    // ("0e999" reads as the 0 it is.)
    for (const char* bad : {"1e999", "-1e999"}) {
        std::string text = kWoodMDF;
        text.replace(text.find("0.004"), 5, bad);
        json_value v = Parse(text);
        MaterialDefinition m;
        EXPECT_FALSE(MaterialDefinition::Bind(v, 1, m)) << bad;
        EXPECT_EQ(m.chipload, MaterialDefinition().chipload) << bad;
        // The member after the refused one is still read.
        EXPECT_EQ(m.sfm, 900) << bad;
    }
}
