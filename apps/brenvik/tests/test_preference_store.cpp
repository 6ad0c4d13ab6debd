// The settings file: typed reading with the reader's conversions, defaults that
// never overwrite, the written form, a broken file kept aside, and failed saves.

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <locale>
#include <set>
#include <sstream>

#include "PreferenceStore.h"
#include "bv/str.h"
#include "log_capture.h"
#include "modal_hook.h"
#include "temp_dir.h"
#include "file_bytes.h"

namespace {

class PreferenceStoreTest : public ::testing::Test {
protected:
    std::wstring Config() const { return ToWide(dir / "config.json"); }
    // A store loaded from the given file text.
    void LoadFrom(const std::string& text)
    {
        // Each call replaces the file under the same name, and the store is loaded from that path,
        // so a later Save writes there too.
        dir.Write("config.json", text);
        store.Load(Config());
    }

    // Declared before the store, so the folder still exists while the store is destroyed.
    TempDir dir;
    CPreferenceStore store;
};

// What start-up stores, as its defaults.
void FillStartupDefaults(CPreferenceStore& prefs)
{
    prefs.SetDefaultString("LastOpenPath", L"");
    prefs.SetDefaultDouble("RoughingPercent", 20);
    prefs.SetDefaultBool("DisplayThickLines", true);
    // A dimension keeps its unit when stored: this one is written as "0.1000 in" and reads back as
    // inches.
    prefs.SetDefaultDimension("RetractHeight", Dimension::FromInch(0.1));
    prefs.SetDefaultInt("WindowSizeX", 0);
    prefs.SetDefaultStdString("MachineDefinitionUuid", "");
}

TEST_F(PreferenceStoreTest, AFirstStartWritesSortedTabIndentedSettings)
{
    // No file exists yet; the load gives the store the path that Save writes to.
    store.Load(Config());
    FillStartupDefaults(store);
    store.SetBool("DisplayMM", true);
    store.SetBool("DID_SET_DEFAULT_UNITS", true);
    // SetModified gives access to the whole document, so this member stands beside GLOBAL_PREFS,
    // not among the preferences in it.
    store.SetModified()["roughDefaults"]["depth"].SetInt(1);
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.IsModified());
    const std::string text = ReadAll(dir / "config.json");
    EXPECT_EQ(text.rfind("{\n\"GLOBAL_PREFS\":{\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n\t\"RetractHeight\":\"0.1000 in\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"RoughingPercent\":20.000000"), std::string::npos) << text;
    // Sorting goes by character code: the two names first differ at "I" and "i", and the capital
    // comes first.
    EXPECT_LT(text.find("DID_SET_DEFAULT_UNITS"), text.find("DisplayMM"));
    EXPECT_LT(text.find("GLOBAL_PREFS"), text.find("roughDefaults"));

    // And it reads back as written.
    CPreferenceStore again;
    again.Load(Config());
    Dimension retract;
    ASSERT_TRUE(again.GetDimension("RetractHeight", retract));
    EXPECT_TRUE(retract.IsInch());
    EXPECT_DOUBLE_EQ(retract.GetInch(), 0.1);
    bool mm = false;
    EXPECT_TRUE(again.GetBool("DisplayMM", mm));
    EXPECT_TRUE(mm);
}

TEST_F(PreferenceStoreTest, DefaultsNeverOverwrite)
{
    // Start-up would store 0 for this key, so 1200 can only survive if a default is skipped when
    // the key exists.
    LoadFrom(R"({"GLOBAL_PREFS": {"WindowSizeX": 1200}})");
    FillStartupDefaults(store);
    int width = 0;
    ASSERT_TRUE(store.GetInt("WindowSizeX", width));
    EXPECT_EQ(width, 1200);
}

TEST_F(PreferenceStoreTest, ReadsWithTheReadersConversions)
{
    // Reading as an integer rounds 3.7 down to 3 and turns the text "12" into 12, but "yes" does
    // not convert to a bool.
    LoadFrom(R"({"GLOBAL_PREFS": {"floored": 3.7, "text": "12", "thick": "yes"}})");
    LogCapture log;
    int value = -1;
    EXPECT_TRUE(store.GetInt("floored", value));
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(store.GetInt("text", value));
    EXPECT_EQ(value, 12);
    bool thick = true;
    EXPECT_FALSE(store.GetBool("thick", thick));
    EXPECT_TRUE(thick) << "the caller's default stays";
    // A value of the wrong type fails silently; only a missing key is logged.
    EXPECT_EQ(log.Text(), "");
}

TEST_F(PreferenceStoreTest, MissingKeysAreLoggedAndStillStored)
{
    LogCapture log;
    bool mm = false;
    EXPECT_FALSE(store.GetBool("DisplayMM", mm));
    EXPECT_EQ(log.Text(), "Preference DisplayMM can't be read (Doesn't exist)\n");
    // The first store of a key logs a line as well, since the key is looked up before it is
    // written. The second finds it and logs nothing, which leaves two lines in all.
    store.SetBool("DisplayMM", true);
    store.SetBool("DisplayMM", false);
    EXPECT_EQ(log.Text(), "Preference DisplayMM can't be read (Doesn't exist)\n"
                          "Preference DisplayMM can't be read (Doesn't exist)\n");
    EXPECT_TRUE(store.GetBool("DisplayMM", mm));
    EXPECT_FALSE(mm);
    EXPECT_TRUE(store.IsModified());
}

TEST_F(PreferenceStoreTest, ClearDontAskRemovesOnlyRememberedAnswers)
{
    // Only names in GLOBAL_PREFS that begin with exactly "dontask_" are removed. Different case, a
    // missing underscore, the text further inside the name, or a place outside GLOBAL_PREFS each
    // keep a key.
    LoadFrom(R"({"GLOBAL_PREFS": {"dontask_DPITooHigh": 1, "DontAsk_x": 1, "dontaskX": 1, "xdontask_": 1},
                 "dontask_top": 1})");
    store.ClearDontAsk();
    EXPECT_FALSE(store.HasKey("dontask_DPITooHigh"));
    for (const char* kept : {"DontAsk_x", "dontaskX", "xdontask_"})
        EXPECT_TRUE(store.HasKey(kept)) << kept;
    EXPECT_TRUE(store.SetModified().HasMember("dontask_top"));
}

TEST(PreferenceStore, SavesNothingWithoutAPath)
{
    // Load was never called, so there is no path. Save then counts as successful and shows no
    // message.
    CPreferenceStore store;
    store.SetInt("x", 1);
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());
}

TEST_F(PreferenceStoreTest, ABrokenFileIsKeptAsideNotReplaced)
{
    // An empty file, one cut off in the middle, and valid JSON whose top level is an array instead
    // of an object: all three count as broken.
    for (const char* broken : {"", "{\"GLOBAL_PREFS\": {\"WindowSizeX\": 12", "[1, 2]"}) {
        SCOPED_TRACE(broken);
        TempDir folder;
        const std::string path = folder.Write("config.json", broken);
        // The recorder is shared, so it is emptied for each pass to make the count of one message
        // hold.
        ModalRecorder::Get().Reset();
        CPreferenceStore prefs;
        LogCapture log;
        prefs.Load(ToWide(path));
        EXPECT_NE(log.Text().find("ERROR: the preferences JSON document is not well-formed"), std::string::npos);
        EXPECT_EQ(ModalRecorder::Get().shown.size(), 1u);
        FillStartupDefaults(prefs);
        // Saving the defaults must succeed without touching the copy, which is checked to hold the
        // broken text unchanged.
        ASSERT_TRUE(prefs.Save());
        int kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.path().filename().string().rfind("config.json.bad-", 0) == 0) {
                EXPECT_EQ(ReadAll(entry.path().string()), broken);
                ++kept;
            }
        EXPECT_EQ(kept, 1);
    }
}

TEST_F(PreferenceStoreTest, TwoBrokenFilesInOneSecondAreBothKept)
{
    LoadFrom("first");
    LoadFrom("second");
    // Collects contents, not names: if the second copy had replaced the first, "first" would be
    // missing from the set.
    std::set<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        kept.insert(ReadAll(entry.path().string()));
    EXPECT_EQ(kept, (std::set<std::string>{"first", "second"}));
}

TEST_F(PreferenceStoreTest, AFailedSaveSaysSoAndKeepsTheSettings)
{
    // The folder does not exist, so Save cannot open the file for writing.
    store.Load(ToWide(dir / "missing-folder/config.json"));
    store.SetInt("WindowSizeX", 640);
    EXPECT_FALSE(store.Save());
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    EXPECT_EQ(ModalRecorder::Get().shown[0].message, L"Coudn't open preferences file for writing");
    EXPECT_EQ(ModalRecorder::Get().shown[0].caption, L"Error");
    int width = 0;
    EXPECT_TRUE(store.GetInt("WindowSizeX", width));
    EXPECT_EQ(width, 640);
    // The settings still count as modified after the failure, so they are not taken for saved.
    EXPECT_TRUE(store.IsModified());
}

TEST_F(PreferenceStoreTest, NumbersDoNotFollowTheLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text the pointer
    // refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    // German writes a decimal comma. Both the C locale and the C++ global locale are switched,
    // since number formatting and parsing may follow either.
    const std::locale savedGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
    store.Load(Config());
    store.SetDouble("RoughingPercent", 20.5);
    store.SetDimension("RetractHeight", Dimension::FromInch(0.1));
    // The results are kept in variables and asserted only after both locales are restored; an
    // assertion that returned earlier would leave the German locale set for the tests that follow.
    const bool saved_ok = store.Save();
    CPreferenceStore again;
    again.Load(Config());
    double percent = 0;
    const bool read = again.GetDouble("RoughingPercent", percent);
    std::locale::global(savedGlobal);
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(saved_ok);
    const std::string text = ReadAll(dir / "config.json");
    EXPECT_NE(text.find("20.500000"), std::string::npos) << text;
    EXPECT_NE(text.find("0.1000 in"), std::string::npos) << text;
    EXPECT_TRUE(read);
    EXPECT_DOUBLE_EQ(percent, 20.5);
}

}  // namespace
