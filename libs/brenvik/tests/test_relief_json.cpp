#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ReliefTestSupport.h"
#include "bv/JsonArchive.h"
#include "bv/json.h"

namespace {

json_value Parse(const std::string& text)
{
    json_value v;
    EXPECT_TRUE(v.Parse(text)) << text;
    return v;
}

// A 2 x 2 relief in job-file form with the given sizes and data.
std::string ReliefText(int w, int h, const std::string& data, const std::string& image = "AAAAAAAAAAAAAAAA")
{
    return "{\"image\":{\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) + ",\"data\":\"" + image +
           "\"},\"relief\":{\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) + ",\"data\":" + data +
           "},\"startPoint\":{\"x\":1,\"y\":2,\"z\":3},\"dx\":0.5,\"dy\":0.25}";
}

} // namespace

TEST(ReliefJobFile, RoundTripKeepsPictureGridStartAndPitch)
{
    ReliefImage image(3, 2);
    image.SetRGB(0, 0, 1, 2, 3);
    image.SetRGB(2, 1, 250, 128, 7);
    auto relief = std::make_shared<bvReliefModel>();
    ASSERT_TRUE(relief->SetImage(image, 0.123456, 4.0, false, nullptr));
    relief->Translate(Point(-1.5, 2.25, 0.125));
    json_value stored;
    ASSERT_TRUE(JsonArchive(stored, 0, *relief));
    // Through the text, as the job file keeps it.
    std::string text;
    stored.Write(text);
    json_value reread = Parse(text);

    bvReliefModel back;
    ASSERT_TRUE(JsonArchive(reread, 1, back));
    ASSERT_EQ(back.GetWidth(), 3);
    ASSERT_EQ(back.GetHeight(), 2);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back.HeightAt(i, j), relief->HeightAt(i, j), 1e-6);
    EXPECT_NEAR(back.GetDx(), 0.123456, 1e-6);
    EXPECT_NEAR(back.GetDy(), 0.123456, 1e-6);
    EXPECT_NEAR(back.GetStart().x, -1.5, 1e-6);
    EXPECT_NEAR(back.GetStart().z, 0.125, 1e-6);
    ASSERT_EQ(back.GetImage().GetWidth(), 3);
    EXPECT_EQ(back.GetImage().GetRed(0, 0), 1);
    EXPECT_EQ(back.GetImage().GetBlue(0, 0), 3);
    EXPECT_EQ(back.GetImage().GetGreen(2, 1), 128);
}

TEST(ReliefJobFile, ShortDataGivesZerosOfTheStatedSize)
{
    json_value v = Parse(ReliefText(2, 2, "[1,2,3]"));
    bvReliefModel relief;
    EXPECT_FALSE(JsonArchive(v, 1, relief));
    ASSERT_EQ(relief.GetWidth(), 2);
    ASSERT_EQ(relief.GetHeight(), 2);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(relief.HeightAt(i, j), 3.0);  // start z only
    // The other keys are still read.
    EXPECT_EQ(relief.GetDy(), 0.25);

    json_value full = Parse(ReliefText(2, 2, "[1,2,3,4,5]"));
    EXPECT_TRUE(JsonArchive(full, 1, relief));
    EXPECT_EQ(relief.HeightAt(1, 1), 7.0);
}

TEST(ReliefJobFile, HostileSizesAreRefusedBeforeAnyAllocation)
{
    // Each case would ask for a huge or negative picture or grid.
    for (auto [w, h] : {std::pair{-1, 2}, {0, 5}, {65536, 65536}, {2147483647, 2}, {200000, 200000}}) {
        json_value v = Parse(ReliefText(w, h, "[0]"));
        bvReliefModel relief;
        EXPECT_FALSE(JsonArchive(v, 1, relief)) << w << "x" << h;
        // The default relief is left as it was.
        EXPECT_EQ(relief.GetWidth(), 100) << w << "x" << h;
        EXPECT_EQ(relief.GetImage().GetWidth(), 100) << w << "x" << h;
    }
}

TEST(ReliefJobFile, ShortDataAtASizeNoPictureBacksIsRefused)
{
    // Within the cap, but neither the heights nor the picture carry the data for
    // 8000 x 8000 cells: nothing of that size is made and the grid stays.
    {
        json_value v = Parse(ReliefText(8000, 8000, "[0]"));
        bvReliefModel relief;
        EXPECT_FALSE(JsonArchive(v, 1, relief));
        EXPECT_EQ(relief.GetWidth(), 100);
        EXPECT_EQ(relief.GetHeight(), 100);
    }
    // A complete picture of another size backs no short heights either.
    {
        std::string text = ReliefText(2, 2, "[1,2,3]");
        const std::string stated = "\"relief\":{\"w\":2";
        text.replace(text.find(stated), stated.size(), "\"relief\":{\"w\":3");
        json_value v = Parse(text);
        bvReliefModel relief;
        EXPECT_FALSE(JsonArchive(v, 1, relief));
        EXPECT_EQ(relief.GetImage().GetWidth(), 2);
        EXPECT_EQ(relief.GetWidth(), 100);
    }
}

TEST(ReliefJobFile, ShortPictureBadPitchOrNonNumberIsRefused)
{
    {
        // 12 bytes are needed for 2 x 2 pixels; "AAAA" decodes to 3.
        json_value v = Parse(ReliefText(2, 2, "[0,0,0,0]", "AAAA"));
        bvReliefModel relief;
        EXPECT_FALSE(JsonArchive(v, 1, relief));
        EXPECT_EQ(relief.GetImage().GetWidth(), 100);
        EXPECT_EQ(relief.GetWidth(), 2);
    }
    for (const char* pitch : {"0", "-1", "\"x\""}) {
        std::string text = ReliefText(2, 2, "[0,0,0,0]");
        text.replace(text.find("\"dx\":0.5"), 8, std::string("\"dx\":") + pitch);
        json_value v = Parse(text);
        bvReliefModel relief;
        EXPECT_FALSE(JsonArchive(v, 1, relief)) << pitch;
        EXPECT_EQ(relief.GetDx(), 0.01) << pitch;
    }
    json_value bad = Parse(ReliefText(2, 2, "[0,\"a\",0,0]"));
    bvReliefModel relief;
    EXPECT_THROW(JsonArchive(bad, 1, relief), json_archive_error);
}

// Heights are checked like the start and the pitches: one that is not finite, or
// that overflows the float the grid keeps, refuses the relief.
TEST(ReliefJobFile, HeightsThatAreNotFiniteFloatsAreRefused)
{
    for (const char* bad : {"1e39", "-1e39", "1e999"}) {
        json_value v = Parse(ReliefText(2, 2, std::string("[0,1,") + bad + ",2]"));
        bvReliefModel relief;
        EXPECT_FALSE(JsonArchive(v, 1, relief)) << bad;
        for (int j = 0; j < relief.GetHeight(); ++j)
            for (int i = 0; i < relief.GetWidth(); ++i)
                EXPECT_TRUE(std::isfinite(relief.HeightAt(i, j))) << bad;
    }
}
