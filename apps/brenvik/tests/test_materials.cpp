// The built-in material table and the material a run starts with.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Brenvik.h"
#include "Materials.h"
#include "app_test_support.h"
#include "brenvik/BrenvikDoc.h"
#include "bv/Identifiers.h"

namespace {

// Checks the built-in materials against a full expected table, then how a stored description picks
// one and how picking one writes the description back. The description is the key throughout: the
// UUID is made from it and the preference holds it. The controller is one object for the whole
// process, so the last test needs a process in which nothing has asked for it yet.
TEST(Materials, TheTableHoldsThirteenRowsInOrder)
{
    struct Row {
        const char* desc;
        double chipload, sfm, power, maxdoc, finishAllowance, plungeConstant;
    };
    const Row expected[] = {
        {"Wood - Hard", 0.005, 1000, 228, 0, 0.03, 1},
        {"Wood - Soft", 0.006, 1000, 190, 0, 0.05, 2},
        {"Wood - MDF", 0.005, 1000, 190, 0, 0.05, 2},
        {"Plastic - ABS", 0.003, 400, 266, 0, 0.01, 2},
        {"Plastic - Acrylic", 0.004, 400, 266, 0, 0.01, 2},
        {"Plastic - Delrin", 0.003, 600, 152, 0, 0.01, 2},
        {"Plastic - HDPE", 0.003, 400, 220, 0, 0.01, 2},
        {"Plastic - Polycarbonate", 0.003, 400, 266, 0, 0.01, 2},
        {"Other - Wax", 0.008, 800, 75, 0, 0.02, 1},
        {"Other - Aluminum Composite Panel", 0.004, 400, 280, 0, 0.03, 3},
        {"Other - Renshape", 0.005, 800, 75, 0, 0.02, 1},
        {"Metal - Aluminum", 0.0005, 400, 300, 0.25, 0.008, 3},
        {"Metal - Brass", 0.0005, 175, 556, 0.25, 0.008, 3},
    };
    const auto& table = CBrenvik::GetInstance().GetMaterials();
    // Stops here on a different count, since the loop indexes both tables by the same row.
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(expected[i].desc);
        const MaterialDefinition& m = table[i];
        EXPECT_EQ(m.desc, expected[i].desc);
        EXPECT_EQ(m.group + " - " + m.name, m.desc);
        // The UUID follows from the description, so rewording a row also changes its UUID.
        EXPECT_EQ(m.uuid, MakeUUID("MAT", expected[i].desc));
        EXPECT_EQ(m.chipload, expected[i].chipload);
        EXPECT_EQ(m.sfm, expected[i].sfm);
        EXPECT_EQ(m.power, expected[i].power);
        EXPECT_EQ(m.maxdoc, expected[i].maxdoc);
        EXPECT_EQ(m.finishAllowance, expected[i].finishAllowance);
        EXPECT_EQ(m.plungeConstant, expected[i].plungeConstant);
    }
    // Compares addresses: the controller hands out the shared table itself, not a copy.
    EXPECT_EQ(&table, &GetMaterialTable());
}

TEST(Materials, TheStoredDescriptionChoosesTheStartMaterialExactly)
{
    const struct {
        const wchar_t* stored;
        const char* chosen;
    } cases[] = {
        {L"Metal - Brass", "Metal - Brass"},
        {L"metal - brass", "Wood - Hard"},
        {L"", "Wood - Hard"},
        {L"Plastic - HDPE", "Plastic - HDPE"},
        {L"Plastic - HDPE ", "Wood - Hard"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseStartMaterial(c.stored).desc, c.chosen) << c.chosen;
}

class ControllerMaterials : public AppTest {
protected:
    void SetUp() override
    {
        // The first call makes the controller, so its construction is over before the base fixture
        // sets up.
        CBrenvik::GetInstance();
        AppTest::SetUp();
    }
};

TEST_F(ControllerMaterials, TheChosenMaterialIsStoredByItsDescription)
{
    CBrenvik& controller = CBrenvik::GetInstance();
    // Index 12 is the last row, Metal - Brass. It differs from the fallback, so the round trip
    // below cannot pass by default.
    controller.SetCurrentMaterial(controller.GetMaterials()[12]);
    std::wstring stored;
    ASSERT_TRUE(prefs.GetString("Material", stored));
    EXPECT_EQ(stored, L"Metal - Brass");
    EXPECT_EQ(ChooseStartMaterial(stored).uuid, controller.GetMaterials()[12].uuid);
}

}  // namespace

namespace {

// Runs as a process of its own (the CTest cases app.start_material_*), so that
// the controller is made here, after the stored choice is written.
TEST(ControllerStart, TheStoredMaterialBecomesTheDocumentsMaterial)
{
    const char* stored = std::getenv("BRENVIK_TEST_STORED_MATERIAL");
    const char* expected = std::getenv("BRENVIK_TEST_EXPECTED_MATERIAL");
    if (!stored || !expected)
        GTEST_SKIP() << "runs as a process of its own";
    // Replaces any config.json under HOME, so the process needs a HOME of its own.
    const std::filesystem::path folder = std::filesystem::path(std::getenv("HOME")) / ".Brenvik";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // controller reads it. The description goes into the JSON unescaped and must hold no quotes or
    // backslashes.
    std::ofstream(folder / "config.json") << R"({"GLOBAL_PREFS": {"Material": ")" << stored << R"("}})";
    EXPECT_EQ(CBrenvik::GetInstance().GetDoc()->GetMaterial().desc, expected);
}

}  // namespace
