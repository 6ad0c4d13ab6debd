// Folders, version texts and the application's images.

#include <gtest/gtest.h>

#include <cstdlib>

#include "AppFolders.h"
#include "BuildInfo.h"
#include "bv/PolygonObject.h"
#include "bv/str.h"
#include "log_capture.h"
#include "temp_dir.h"

namespace {

// Points the application folder elsewhere for one test.
class AppDirScope {
public:
    // The old folder is saved in the initialiser, before the body replaces it. The destructor puts
    // it back even when a failed ASSERT leaves the test early, so later tests find the folder they
    // expect.
    explicit AppDirScope(const std::wstring& dir) : saved(GetAppDir()) { SetAppDir(dir); }
    ~AppDirScope() { SetAppDir(saved); }

private:
    std::wstring saved;
};

TEST(AppFolders, JoinWithOneSeparatorAndEndWithOne)
{
    AppDirScope app(L"/opt/brenvik/");
    EXPECT_EQ(GetImgDir(), L"/opt/brenvik/img/");
    EXPECT_EQ(GetDocsDir(), L"/opt/brenvik/docs/");
    EXPECT_EQ(GetSamplesDir(), L"/opt/brenvik/Sample Files/");
    const std::wstring home = ToWide(std::getenv("HOME"));
    EXPECT_EQ(GetUserDataDir(), home + L"/.Brenvik/");
    EXPECT_EQ(GetMachinesDir(), home + L"/.Brenvik/machines/");
}

// HOME is read as UTF-8 whatever the locale, never traded for the account's
// home from the user database.
TEST(AppFolders, TheUserFolderFollowsHomeWhateverItsName)
{
    TempDir dir;
    // The names cover accented letters, a folder within a folder, characters beyond Latin with a
    // space, and a plain space. The second is why create_directories is used: its parent does not
    // exist yet.
    for (const char* name : {"Jörg", "Téléchargements/Música", "家 フォルダ", "my home"}) {
        SCOPED_TRACE(name);
        const std::string home = dir / name;
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        EXPECT_EQ(GetUserDataDir(), ToWide(home) + L"/.Brenvik/");
        EXPECT_EQ(GetMachinesDir(), ToWide(home) + L"/.Brenvik/machines/");
        // Each home is new in the temporary folder, so this call has to make .Brenvik itself, open
        // to the owner alone.
        EXPECT_TRUE(CreateFolderIfMissing(GetUserDataDir(), 0700));
        EXPECT_TRUE(std::filesystem::is_directory(home + "/.Brenvik"));
    }
}

TEST(AppFolders, ShippedFoldersAreStagedBesideTheProgram)
{
    for (const std::wstring& dir : {GetImgDir(), GetDocsDir(), GetSamplesDir(), GetAppDir() + L"web/"})
        EXPECT_TRUE(std::filesystem::is_directory(ToUtf8(dir))) << ToUtf8(dir);
}

TEST(AppFolders, LoadImageLogsWhatIsMissingOrUnreadable)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "img");
    // The file exists but holds no PNG data, so it must take the unreadable path and not the
    // missing one.
    dir.Write("img/broken.png", "not an image");
    wxImage good(4, 3);
    // Asserted, since a failed save would make the load below fail for a reason that has nothing
    // to do with LoadImage.
    ASSERT_TRUE(good.SaveFile(wxString::FromUTF8(dir / "img/good.png"), wxBITMAP_TYPE_PNG));
    AppDirScope app(ToWide(dir.path().string() + "/"));
    LogCapture log;
    EXPECT_FALSE(LoadImage("missing.png").IsOk());
    EXPECT_FALSE(LoadImage("broken.png").IsOk());
    const wxImage loaded = LoadImage("good.png");
    // The whole log is compared, which also proves that good.png logged nothing and that each
    // failure gave one line, in the order of the calls.
    EXPECT_EQ(log.Text(), "IMAGE NOT FOUND: missing.png\nIMAGE ERROR: broken.png\n");
    ASSERT_TRUE(loaded.IsOk());
    EXPECT_EQ(loaded.GetWidth(), 4);
}

TEST(AppVersion, TextsAndDate)
{
    EXPECT_EQ(GetBuildNumber(), 55);
    EXPECT_EQ(GetVersionString(), L"Brenvik V9.55");
    const wxDateTime date = GetBuildDate();
    ASSERT_TRUE(date.IsValid());
    EXPECT_EQ(date.GetDay(), 29);
    EXPECT_EQ(date.GetMonth(), wxDateTime::Apr);
    EXPECT_EQ(date.GetYear(), 2025);
    const std::string url = GetGettingStartedUrl();
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the address begins with https.
    EXPECT_EQ(url.rfind("https://", 0), 0u);
    // 18 is the length of the expected ending; change both together.
    EXPECT_EQ(url.substr(url.size() - 18), "/gettingstarted-v9");
}

TEST(AppVersion, EdgeSwitchForwardsToTheModels)
{
    // The switch is shared by the whole program. The test sets the opposite of whatever it finds,
    // so that a change is visible from either start, and puts the old value back at the end.
    const bool saved = GetShowEdges();
    SetShowGeometryEdges(!saved);
    EXPECT_EQ(GetShowEdges(), !saved);
    EXPECT_EQ(GetShowGeometryEdges(), !saved);
    SetShowGeometryEdges(saved);
}

}  // namespace
