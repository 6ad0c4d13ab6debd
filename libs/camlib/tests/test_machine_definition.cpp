/*
 * Checks a machine's limits and identity as they go from defaults and presets to JSON text, back
 * through the strict reader, and into a folder of machine files. The uuid ties these together: it
 * is derived from a name or made fresh, it has to survive the round trip, and it becomes the file
 * name. Most reading tests start from a valid written machine and change one member, so a refusal
 * can be put down to that member alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../bv/tests/temp_dir.h"
#include "bv/BoundingBox.h"
#include "bv/dimension.h"
#include "bv/json.h"
#include "bv/sha256.h"
#include "bv/str.h"
#include "camlib/MachineDefinition.h"
#include "camlib/MachineFiles.h"
#include "json_text.h"

namespace {

// Goes through ToJSON, so the text has the number kinds the reader insists on.
std::string WrittenText(const MachineDefinition& m)
{
    std::string text;
    m.ToJSON().Write(text);
    return text;
}

// The text of a valid machine file with one member's written value replaced.
std::string MachineText(const std::string& key, const std::string& value)
{
    MachineDefinition m("test-machine");
    std::string text = WrittenText(m);
    // Searching with both quotes and the colon keeps "x" from matching inside a longer key such as
    // "maxRPM".
    const std::size_t at = text.find("\"" + key + "\":");
    EXPECT_NE(at, std::string::npos) << key;
    // Skips two quotes and a colon besides the key: for "x" that is 1 + 3 = 4 characters.
    const std::size_t start = at + key.size() + 3;
    // The old value ends at the next comma or closing brace, so it must contain neither. Quotes
    // around a text are replaced with it, so a new text value has to bring its own.
    const std::size_t end = text.find_first_of(",}", start);
    return text.replace(start, end - start, value);
}

// One corner stays at the origin, so x, y and z are the box's extents when they are not negative.
BoundingBox Box(double x, double y, double z)
{
    BoundingBox b;
    b.Extend(Point(0, 0, 0));
    b.Extend(Point(x, y, z));
    return b;
}

void WriteFile(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test reads the folder. Binary mode keeps line ends as given.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(MachineDefinition, DefaultsAndIdentity)
{
    const MachineDefinition a, b;
    EXPECT_EQ(a.x, 406.4);
    EXPECT_EQ(a.z, 76.2);
    EXPECT_EQ(a.maxFeedrate, 1524);
    EXPECT_EQ(a.maxRPM, 30000);
    EXPECT_EQ(a.minRPM, 10000);
    EXPECT_EQ(a.roundRPM, 500);
    EXPECT_EQ(a.builtIn, 0);
    EXPECT_EQ(a.machineName, "NEW MACHINE");
    EXPECT_EQ(a.GetUnits(), Dimension::kMM);
    // Two unnamed machines must differ, or saving one would take the other's file name; a named
    // one gets the hash of its name and is the same each time.
    EXPECT_NE(a.uuid, b.uuid);
    EXPECT_TRUE(IsMachineUuid(a.uuid));
    EXPECT_EQ(MachineDefinition("shapeoko").uuid, bv::Sha256Hex("shapeoko"));
}

TEST(MachineDefinition, PresetsCarryTheTableAndStableIdentities)
{
    const auto& presets = MachineDefinition::GetPresets();
    ASSERT_EQ(presets.size(), 17u);
    for (const auto& m : presets) {
        EXPECT_EQ(m.builtIn, 1) << m.machineName;
        EXPECT_EQ(m.roundRPM, 500) << m.machineName;
        EXPECT_TRUE(IsMachineUuid(m.uuid)) << m.machineName;
    }
    // Both calls must return the same table, not a fresh copy.
    EXPECT_EQ(&presets, &MachineDefinition::GetPresets());

    struct Row {
        int index;
        const char* company;
        const char* name;
        double x, y, z, maxTool, maxFeed, watts;
        int maxRPM, minRPM;
    };
    // Rows are looked up by position, so reordering the presets breaks this test even when their
    // values are unchanged.
    const Row rows[] = {
        {0, "Carbide 3D", "Nomad 3", 203, 205, 75, 7, 2000, 30, 24000, 12000},
        {3, "Carbide 3D", "Shapeoko XL", 838.2, 406.4, 75, 7, 3000, 600, 25000, 15000},
        {6, "GENERIC", "3018", 300, 200, 75, 7, 1500, 20, 10000, 3000},
        {10, "Haas", "VF-5", 1016, 660.4, 508, 120, 8000, 12000, 8100, 500},
        {12, "GENERIC", "48x96 Router", 1219.2, 2438.4, 127, 50, 4000, 1500, 30000, 8000},
        {14, "Tormach", "770", 355.6, 190.5, 342.9, 120, 3302, 760, 10000, 1000},
        {16, "Sherline", "2000", 200, 178, 137, 7, 1000, 60, 10000, 1000},
    };
    for (const Row& r : rows) {
        const MachineDefinition& m = presets[static_cast<std::size_t>(r.index)];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(m.machineCompany, r.company);
        EXPECT_EQ(m.machineName, r.name);
        EXPECT_DOUBLE_EQ(m.x, r.x);
        EXPECT_DOUBLE_EQ(m.y, r.y);
        EXPECT_DOUBLE_EQ(m.z, r.z);
        EXPECT_DOUBLE_EQ(m.maxToolDiameter, r.maxTool);
        EXPECT_DOUBLE_EQ(m.maxFeedrate, r.maxFeed);
        EXPECT_DOUBLE_EQ(m.spindlePowerWatts, r.watts);
        EXPECT_EQ(m.maxRPM, r.maxRPM);
        EXPECT_EQ(m.minRPM, r.minRPM);
    }

    // A variant's identity is a hash of its base machine's hash followed by a suffix, so a changed
    // base name or suffix would give the preset a new uuid.
    const std::string shapeoko = bv::Sha256Hex("shapeoko");
    EXPECT_EQ(presets[2].uuid, shapeoko);
    EXPECT_EQ(presets[3].uuid, bv::Sha256Hex(shapeoko + "XL"));
    EXPECT_EQ(presets[4].uuid, bv::Sha256Hex(shapeoko + "XXL"));
    EXPECT_EQ(presets[9].uuid, bv::Sha256Hex(bv::Sha256Hex("vf2") + "4"));
    EXPECT_EQ(presets[15].uuid, bv::Sha256Hex(bv::Sha256Hex("tormach1100") + "440"));
}

TEST(MachineDefinition, WrittenFormHasNoPresetFlagAndReadsBackAsTheUsers)
{
    const MachineDefinition& preset = MachineDefinition::GetPresets()[5];
    const json_value v = preset.ToJSON();
    EXPECT_EQ(v.MemberCount(), 12);
    EXPECT_FALSE(v.HasMember("builtIn"));
    // The kind matters as well as the value: a length written without a decimal point would be
    // refused on reading.
    EXPECT_TRUE(v.Get("x").IsDouble());
    EXPECT_TRUE(v.Get("maxRPM").IsInt());

    MachineDefinition back;
    ASSERT_TRUE(back.FromJSON(Parse(WrittenText(preset))));
    // The preset itself has builtIn 1; since the flag is not written, the copy read back counts as
    // a user's machine.
    EXPECT_EQ(back.builtIn, 0);
    EXPECT_EQ(back.uuid, preset.uuid);
    EXPECT_EQ(back.machineName, "Shapeoko HDM");
    EXPECT_DOUBLE_EQ(back.x, 690);
    EXPECT_EQ(back.minRPM, 10000);
}

TEST(MachineDefinition, ReadingIsStrictAboutKindsAndGoesOnAfterAFailure)
{
    MachineDefinition m;
    EXPECT_TRUE(m.FromJSON(Parse(MachineText("x", "406.0"))));
    EXPECT_EQ(m.x, 406.0);

    struct Case {
        const char* key;
        const char* value;
    };
    const Case refused[] = {
        {"x", "406"},           // a length without a decimal point
        {"maxRPM", "30000.0"},  // a speed with one
        {"machineName", "7"},   // a number for a text
        {"uuid", "7"},
    };
    for (const Case& c : refused) {
        MachineDefinition r;
        EXPECT_FALSE(r.FromJSON(Parse(MachineText(c.key, c.value)))) << c.key << "=" << c.value;
        // The members after the failing one were still read.
        EXPECT_EQ(r.uuid == MachineDefinition("test-machine").uuid, std::string(c.key) != "uuid");
    }

    // A missing member fails the read just as one of the wrong kind does.
    json_value noUuid = Parse(WrittenText(MachineDefinition("a")));
    noUuid.RemoveMember("uuid");
    EXPECT_FALSE(MachineDefinition().FromJSON(noUuid));
}

TEST(MachineDefinition, LimitsThatWouldStallTheFeedCalculationAreRefused)
{
    // Each value is written in the kind its member requires, 0.0 for a length or power and 0 for a
    // speed, so it is the value that gets refused and not its form.
    const std::pair<const char*, const char*> unusable[] = {
        {"roundRPM", "0"},          {"roundRPM", "-500"},      {"spindlePowerWatts", "0.0"},
        {"spindlePowerWatts", "-1.0"}, {"maxFeedrate", "0.0"}, {"maxRPM", "0"},
    };
    for (const auto& [key, value] : unusable) {
        MachineDefinition m;
        EXPECT_FALSE(m.FromJSON(Parse(MachineText(key, value)))) << key << "=" << value;
    }
}

TEST(MachineDefinition, FitsInTravelIsInclusiveInEitherUnit)
{
    const MachineDefinition m;
    EXPECT_TRUE(m.FitsInTravel(Box(406.4, 406.4, 76.2), Dimension::kMM));
    EXPECT_FALSE(m.FitsInTravel(Box(406.401, 406.4, 76.2), Dimension::kMM));
    EXPECT_FALSE(m.FitsInTravel(Box(406.4, 406.4, 76.201), Dimension::kMM));
    // 16 inches is 406.4 mm and 3 inches is 76.2 mm, so this box exactly fills the default travel.
    EXPECT_TRUE(m.FitsInTravel(Box(16, 16, 3), Dimension::kInch));
    EXPECT_FALSE(m.FitsInTravel(Box(16.001, 16, 3), Dimension::kInch));
}

TEST(MachineFiles, SavedMachinesListBackAndOnlyIdentifiersBecomeFileNames)
{
    TempDir dir;
    const std::wstring folder = ToWide(dir.path().string());

    MachineDefinition mine;
    mine.machineName = "Garage mill";
    ASSERT_TRUE(SaveMachineFile(folder, mine));
    EXPECT_TRUE(std::filesystem::exists(dir / (mine.uuid + ".js")));

    // Files that are not complete machines are skipped: an integer length, a uuid
    // that would name a file elsewhere, plain junk. The extension does not matter.
    WriteFile(dir / "a.js", MachineText("x", "406"));
    // The replacement includes its quotes, so this is well-formed JSON whose uuid is a text of the
    // right kind but not a valid identifier.
    WriteFile(dir / "b.js", MachineText("uuid", "\"../../escape\""));
    WriteFile(dir / "c.js", "not json");
    const MachineDefinition other("other");
    WriteFile(dir / "d.txt", WrittenText(other));

    const auto files = ReadMachineFiles(folder);
    ASSERT_EQ(files.size(), 2u);
    for (const MachineFile& file : files) {
        // The order of the listing is not assumed; each entry is recognised by its uuid.
        const bool isMine = file.machine.uuid == mine.uuid;
        EXPECT_TRUE(isMine || file.machine.uuid == other.uuid);
        EXPECT_EQ(std::filesystem::path(ToUtf8(file.path)).filename().string(),
                  isMine ? mine.uuid + ".js" : std::string("d.txt"));
    }
    // Removing the second valid machine leaves one entry for the folder reading below.
    std::filesystem::remove(dir / "d.txt");

    const auto listed = ReadMachineFolder(folder);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].uuid, mine.uuid);
    EXPECT_EQ(listed[0].machineName, "Garage mill");
    EXPECT_EQ(listed[0].builtIn, 0);

    // Saving, deleting and building a path must each refuse a bad identifier, because all three
    // would turn it into a file name.
    for (const char* bad : {"../../escape", "", "ABCDEF", "/etc/passwd"}) {
        MachineDefinition m;
        m.uuid = bad;
        EXPECT_FALSE(SaveMachineFile(folder, m)) << bad;
        EXPECT_FALSE(DeleteMachineFile(folder, bad)) << bad;
        EXPECT_TRUE(MachineFilePath(folder, bad).empty()) << bad;
    }
    // The rest of this uuid is valid, so the capital letter alone causes the refusal.
    std::string upper = mine.uuid;
    upper[0] = 'A';
    EXPECT_FALSE(IsMachineUuid(upper));

    EXPECT_TRUE(DeleteMachineFile(folder, mine.uuid));
    // The files a.js, b.js and c.js are still there, so an empty list also shows that they are
    // skipped. A folder that does not exist reads as empty too.
    EXPECT_TRUE(ReadMachineFolder(folder).empty());
    EXPECT_TRUE(ReadMachineFolder(folder + L"/missing").empty());
}
