// Start-up's boxes and the interface language, as real dialogs on the display.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/intl.h>

#include "AppFolders.h"
#include "BrenvikAppChecks.h"
#include "BrenvikAppLanguage.h"
#include "PreferenceStore.h"
#include "PrintfTranslation.h"
#include "app_test_support.h"
#include "bv/dimension.h"
#include "bv/platform/screen_dpi.h"
#include "bv/selftest.h"
#include "bv/str.h"
#include "camlib/Translate.h"
#include "command_fixtures.h"
#include "modal_hook.h"
#include "temp_dir.h"

namespace {

// Uses an expectation that goes on, since an assertion that returns cannot stand in a function
// with a result. With no box recorded it returns an empty static one, so the caller's comparisons
// fail instead of reading past the list. The reference points into the recorder's list and should
// not be kept across a Reset.
const ModalRecorder::Shown& OnlyBox()
{
    const auto& shown = ModalRecorder::Get().shown;
    EXPECT_EQ(shown.size(), 1u);
    static const ModalRecorder::Shown none;
    return shown.empty() ? none : shown.front();
}

// The user's "locale" folder with a language-less "xx" and a German catalog.
class GermanCatalogGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        userDir = GetUserDataDir();
        const std::filesystem::path locale = ToUtf8(userDir) + "locale";
        // Both folders get the same catalog, so "xx" can be passed over only because its name is
        // no language.
        std::filesystem::create_directories(locale / "xx");
        std::filesystem::create_directories(locale / "de");
        // copy_file throws when the target exists, so the user folder must not hold these catalogs
        // yet.
        std::filesystem::copy_file(TEST_CATALOG_DE, locale / "xx" / "brenvik.mo");
        std::filesystem::copy_file(TEST_CATALOG_DE, locale / "de" / "brenvik.mo");
        ModalRecorder::Get().showForReal = true;
    }
    void TearDown() override
    {
        // Deleting null does nothing, so this also holds for a test that ended before a language
        // was loaded.
        delete language;  // the previous language and C locale come back
        // The translator and the DPI provider are process-wide; empty ones keep later tests from
        // using those installed here.
        bv::SetTranslator({});
        bv::SetDpiProvider({});
    }

    std::wstring userDir;
    // Owned by the fixture: a test stores the result of LoadInterfaceLanguage here and TearDown
    // deletes it, even after a failed assertion.
    wxLocale* language = nullptr;
};

}  // namespace

TEST(StartupGui, WithoutSse2TheErrorBoxShowsAndStartupStops)
{
    ModalRecorder::Get().showForReal = true;
    // The processor question is passed in, so the refusal can be tested on a machine that does
    // have SSE2.
    EXPECT_FALSE(ProcessorIsSupported([] { return false; }));
    const auto& box = OnlyBox();
    EXPECT_TRUE(box.wasOnScreen);
    EXPECT_EQ(box.caption, L"Error");
    EXPECT_EQ(box.message, L"Brenvik Requires SSE2 support.  You must have a Pentium 4 or newer CPU.");
    EXPECT_EQ(box.parent, nullptr);

    // Clears the first box, so that the empty list below speaks for the second call alone.
    ModalRecorder::Get().Reset();
    EXPECT_TRUE(ProcessorIsSupported());  // this machine's processor
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());
}

// Fails one case; the checks after it still run.
class FailingLengthCheck : public bv::CTest {
public:
    FailingLengthCheck() : CTest("failing") {}
    bool Run() override
    {
        // One inch is 25.4 mm, so the comparison with 25.0 is false and the check fails.
        BV_SELFCHECK(Dimension::InchToMM(1.0) == 25.0);
        return true;
    }
};

class LaterCheck : public bv::CTest {
public:
    LaterCheck() : CTest("later") {}
    // The assignment is also the result: it notes the run and reports success.
    bool Run() override { return ran = true; }
    bool ran = false;
};

TEST(StartupGui, AFailingSelfCheckIsShownAndStopsStartup)
{
    ModalRecorder::Get().showForReal = true;
    EXPECT_TRUE(StartupChecksPass()) << "the shipped checks pass";
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());

    // Made after the first call, which therefore saw just the shipped checks. The order of these
    // two matters: the later check shows that the failure before it did not end the round.
    FailingLengthCheck failing;
    LaterCheck later;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(StartupChecksPass());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(later.ran);
    const auto& box = OnlyBox();
    EXPECT_TRUE(box.wasOnScreen);
    EXPECT_EQ(box.caption, L"Error");
    // Stops at the colon before the line number, so moving the check within the file does not
    // break the comparison.
    const std::wstring expected = L"Brenvik cannot start: a built-in self-check failed:\n"
                                  L"failing: Dimension::InchToMM(1.0) == 25.0 failed at "
                                  L"apps/brenvik/tests/test_startup_gui.cpp:";
    EXPECT_EQ(box.message.substr(0, expected.size()), expected);
    // With the start position 0, rfind can match at the very beginning or not at all: the error
    // stream must begin with the box's text, and more may follow.
    EXPECT_EQ(err.rfind(ToUtf8(box.message), 0), 0u) << err;
}

TEST_F(GermanCatalogGui, GermanIsChosenAndTheDispatcherBoxReadsFehler)
{
    language = LoadInterfaceLanguage(userDir);
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->GetLanguage(), wxLANGUAGE_GERMAN);
    // Connects the library's own Translate to the loaded language, which the next line asks for a
    // German text.
    InstallLibraryHooks();
    EXPECT_EQ(bv::Translate("Error"), L"Fehler") << "the machining library's texts are translated too";

    // The exception leaves the command, and the dispatcher must turn it into a false result and a
    // box with a translated title.
    TestCommand failing("failing", [](TestCommand&, json_value&) -> bool { throw std::runtime_error("no tool"); });
    EXPECT_FALSE(RunCommandJson("failing"));
    const auto& box = OnlyBox();
    EXPECT_TRUE(box.wasOnScreen);
    EXPECT_EQ(box.caption, L"Fehler");
}

TEST_F(GermanCatalogGui, NumbersInFilesKeepTheirPointUnderGerman)
{
    language = LoadInterfaceLanguage(userDir);
    ASSERT_NE(language, nullptr);
    // A null locale name just asks for the current setting. Under German number rules the print
    // below would give "20,000000" with a comma.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char printed[32];
    std::snprintf(printed, sizeof printed, "%f", 20.0);
    EXPECT_STREQ(printed, "20.000000");

    const std::wstring config = userDir + L"config.json";
    {
        // The block ends the first store before the file is read back.
        CPreferenceStore store;
        store.Load(config);
        store.SetDefaultDouble("RoughingPercent", 20);
        ASSERT_TRUE(store.Save());
    }
    std::ifstream in(ToUtf8(config));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"RoughingPercent\":20.000000"), std::string::npos) << text.str();
    // A second store has nothing in memory, so the value it returns must have been parsed from the
    // file.
    CPreferenceStore again;
    again.Load(config);
    double percent = 0;
    ASSERT_TRUE(again.GetDouble("RoughingPercent", percent));
    EXPECT_EQ(percent, 20.0);
}

TEST_F(GermanCatalogGui, APrintfTranslationWithOtherConversionsIsNotUsed)
{
    language = LoadInterfaceLanguage(userDir);
    ASSERT_NE(language, nullptr);
    // Here the translation keeps "%s" and "%ld" in their order, so it is used.
    EXPECT_EQ(TranslatePrintf("%s Build %ld"), "%s Ausgabe %ld");
    // The catalog's text has a "%d" before the "%s": formatting with it would
    // read the path as a number.
    const char* settings = "Your settings file could not be read. It was kept as\n%s\nand the default settings are used.";
    EXPECT_NE(wxGetTranslation(settings), settings) << "the catalog does translate it";
    // Falls back to the English text, whose conversion fits the argument the caller passes.
    EXPECT_EQ(TranslatePrintf(settings), settings);
}

TEST(StartupGui, WithoutALanguageFolderTextsStayEnglishAndTheFoldersAreMade)
{
    const std::wstring userDir = GetUserDataDir();
    std::filesystem::create_directories(ToUtf8(userDir) + "locale/de");  // no catalog in it
    EXPECT_EQ(LoadInterfaceLanguage(userDir), nullptr);
    EXPECT_EQ(wxGetTranslation("Error"), "Error");

    TempDir fresh;
    // The folder "user" does not exist yet, so both it and "locale" inside it have to be made by
    // the call.
    const std::wstring another = ToWide((fresh.path() / "user").string()) + L"/";
    EXPECT_EQ(LoadInterfaceLanguage(another), nullptr);
    // The mask keeps the nine permission bits and drops others, such as a set-group bit taken over
    // from the parent folder. What remains must be 0700, the owner's rights alone.
    const auto mode = std::filesystem::status(ToUtf8(another) + "locale").permissions();
    EXPECT_EQ(mode & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST(StartupGui, TheScreenDpiIsTheToolkits)
{
    InstallLibraryHooks();
    const wxSize ppi = wxGetDisplayPPI();
    EXPECT_EQ(bv::GetScreenDpi(), (std::pair<double, double>(ppi.x, ppi.y)));
    // This test has no fixture to clean up after it, so it takes the process-wide hooks out
    // itself.
    bv::SetTranslator({});
    bv::SetDpiProvider({});
}

TEST(StartupGui, AnExceptionLeavingAnEventHandlerIsShownAndTheProgramGoesOn)
{
    ModalRecorder::Get().showForReal = true;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "handler");
    auto* button = new wxButton(frame, wxID_ANY, "Go");
    button->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { throw std::runtime_error("handler failed"); });
    frame->Show();
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // HandleWindowEvent catches what a handler throws and passes it to the application's exception
    // handling, so the exception does not reach the test.
    button->HandleWindowEvent(click);
    PumpUntilIdle();
    const auto& box = OnlyBox();
    EXPECT_TRUE(box.wasOnScreen);
    EXPECT_EQ(box.caption, L"Error");
    EXPECT_EQ(box.message, L"Error: handler failed\nProgram may be in an unstable state.\nPlease exit and restart.\n");
    // Destroy puts off deleting a top-level window until idle time, hence the pumping after it.
    frame->Destroy();
    PumpUntilIdle();
}

TEST(StartupGui, ImagesOfTheCommonFormatsLoad)
{
    TempDir app;
    // The application folder is shared by the whole process, so the old one is kept and put back
    // at the end.
    const std::wstring savedAppDir = GetAppDir();
    SetAppDir(ToWide(app.path().string()) + L"/");
    std::filesystem::create_directories(app.path() / "img");
    // Width and height differ, so a loader that swapped them would be noticed.
    wxImage image(8, 6);
    image.SetRGB(wxRect(0, 0, 8, 6), 200, 40, 10);
    const struct {
        const char* name;
        wxBitmapType type;
    } formats[] = {{"a.png", wxBITMAP_TYPE_PNG}, {"a.jpg", wxBITMAP_TYPE_JPEG}, {"a.bmp", wxBITMAP_TYPE_BMP}};
    for (const auto& f : formats) {
        ASSERT_TRUE(image.SaveFile((app.path() / "img" / f.name).string(), f.type)) << f.name;
        const wxImage loaded = LoadImage(f.name);
        ASSERT_TRUE(loaded.IsOk()) << f.name;
        EXPECT_EQ(loaded.GetSize(), wxSize(8, 6)) << f.name;
        // JPEG is lossy, so a red value of 200 may come back as anything from 192 to 208.
        EXPECT_NEAR(loaded.GetRed(3, 3), 200, 8) << f.name;
    }
    SetAppDir(savedAppDir);
}
