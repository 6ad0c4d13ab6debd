/*
 * Takes the choice of a post definition and an output file through its whole course without a
 * window: a scripted dialog answers in place of the save dialog, and the platform's message boxes
 * are answered and recorded. The tests write small definitions into a temporary folder, let the
 * chooser scan them, and compare what the dialog was offered with the paths and preferences that
 * result. Later tests go through PromptForOutputFile, which joins scan, dialog, overwrite
 * question, loading and opening. They check which messages appear, in which order, and that a
 * refusal leaves existing files as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PostChooser.h"
#include "PostsDir.h"
#include "app_test_support.h"
#include "bv/str.h"
#include "camlib/PostOutput.h"
#include "file_bytes.h"

namespace fs = std::filesystem;

namespace {

// Answers the save dialog from a script and keeps what it was asked.
class ScriptedDialog : public PostSaveDialog {
public:
    int answer = kAnswerOK;
    std::wstring path;
    int index = 0;  // -1: keep the preselected filter
    std::vector<Request> requests;

    // Fills in the path and filter whatever the answer is, and records the request first, so a
    // test can count the requests to tell whether the dialog was opened at all.
    int Show(const Request& request, std::wstring& chosenPath, int& filterIndex) override
    {
        requests.push_back(request);
        chosenPath = path;
        filterIndex = index < 0 ? request.filterIndex : index;
        return answer;
    }
};

std::string Definition(const std::string& description, const std::string& extension, const std::string& extra = "")
{
    std::string text = "UNITS = mm\nFEED_RATE_MOVE = G1 [X] [Y] [Z]\nSTART = start\n";
    if (!description.empty())
        text += "DESCRIPTION = \"" + description + "\"\n";
    if (!extension.empty())
        text += "FILE_EXTENSION = \"" + extension + "\"\n";
    return text + extra;
}

class PostChooserTest : public AppTest {
protected:
    TempDir posts;
    TempDir output;
    ScriptedDialog dialog;
    // Ends in a slash, so a test can append a file name directly, or cut this prefix off an
    // entry's path to get the name back.
    std::wstring Folder() const { return ToWide(posts.path().string() + "/"); }
};

}  // namespace

TEST_F(PostChooserTest, AnEmptyOrMissingFolderOffersNothing)
{
    PostChooser chooser(&dialog);
    // Only the missing folder makes the scan fail; an empty one is scanned successfully and yields
    // no entries.
    EXPECT_FALSE(chooser.ScanPosts(ToWide(posts / "missing")));
    EXPECT_TRUE(chooser.ScanPosts(Folder()));
    EXPECT_TRUE(chooser.GetEntries().empty());
    dialog.path = ToWide(output / "part");
    // The script answers OK with filter 0, but there is no entry 0 to pick, so the result is still
    // a cancel.
    EXPECT_EQ(chooser.ShowSaveDialog(L"Top Setup"), kAnswerCancel);
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(dialog.requests[0].filter, L"");
    EXPECT_EQ(dialog.requests[0].message, L"Top Setup");
    int stored = -1;
    EXPECT_TRUE(prefs.GetInt("LastPostIndex", stored));
    EXPECT_EQ(stored, 0);
}

TEST_F(PostChooserTest, DefinitionsAreListedByDescriptionWithAStableOrder)
{
    // The order is by description and case-sensitive: the empty one comes first, and "Zulu"
    // precedes "beta" because capitals sort before small letters. The two "Same" files are written
    // in reverse to show that the path decides between equals. X.CON is accepted despite its
    // capitals, while notes.txt and the directory folder.con are left out.
    posts.Write("b.con", Definition("beta", "nc"));
    posts.Write("a.con", Definition("Zulu", "tap"));
    posts.Write("X.CON", Definition("Alpha", "ngc"));
    posts.Write("plain.con", Definition("", ""));
    posts.Write("same2.con", Definition("Same", "s2"));
    posts.Write("same1.con", Definition("Same", "s1"));
    posts.Write("pipe.con", Definition("Mill | Lathe", "nc"));
    posts.Write("notes.txt", Definition("Not listed", "nc"));
    fs::create_directories(posts.path() / "folder.con");

    PostChooser chooser(&dialog);
    ASSERT_TRUE(chooser.ScanPosts(Folder()));
    std::vector<std::wstring> order;
    for (const PostEntry& e : chooser.GetEntries())
        order.push_back(e.path.substr(Folder().size()));
    EXPECT_EQ(order, (std::vector<std::wstring>{L"plain.con", L"X.CON", L"pipe.con", L"same1.con", L"same2.con",
                                                L"a.con", L"b.con"}));

    // Seven entries have the indexes 0 to 6, so a stored 7 is out of range and the dialog must
    // open with filter 0 instead.
    prefs.SetInt("LastPostIndex", 7);
    dialog.path = ToWide(output / "part");
    dialog.index = 2;
    EXPECT_EQ(chooser.ShowSaveDialog(L"Top Setup"), kAnswerOK);
    EXPECT_EQ(dialog.requests[0].filterIndex, 0);
    // Description and pattern alternate, separated by bars, so a bar inside a description would
    // shift every later pair; it becomes an underscore. The definition with neither description
    // nor extension gives the leading "|*.".
    EXPECT_EQ(dialog.requests[0].filter, L"|*.|Alpha|*.ngc|Mill _ Lathe|*.nc|Same|*.s1|Same|*.s2|Zulu|*.tap|beta|*.nc");
    // The third filter is the definition with the "|" in its description.
    EXPECT_EQ(chooser.GetPostPath(), Folder() + L"pipe.con");
    EXPECT_EQ(chooser.GetFilePath(), ToWide(output / "part.nc"));
    int stored = -1;
    prefs.GetInt("LastPostIndex", stored);
    EXPECT_EQ(stored, 2);

    dialog.index = 7;  // a filter the toolkit should never return
    EXPECT_EQ(chooser.ShowSaveDialog(L"Top Setup"), kAnswerCancel);
    // The second dialog preselects 2, the choice stored by the first call.
    EXPECT_EQ(dialog.requests[1].filterIndex, 2);
}

TEST_F(PostChooserTest, TheExtensionIsAddedWhenItDiffers)
{
    // The comparison is case-sensitive and looks only at the file name's ending: "part.TAP" still
    // gets ".tap", and the dot in the folder "v1.2" does not count as an extension. An empty
    // extension still adds its dot.
    const struct {
        const char* chosen;
        const char* extension;
        const char* written;
    } cases[] = {
        {"part", "tap", "part.tap"},       {"part.tap", "tap", "part.tap"}, {"part.TAP", "tap", "part.TAP.tap"},
        {"part.nc", "NC", "part.nc.NC"},   {"part", "", "part."},          {"part.nc", "", "part.nc."},
        {"v1.2/part", "tap", "v1.2/part.tap"},
    };
    for (const auto& c : cases) {
        PostChooser chooser(&dialog);
        dialog.path = ToWide(output / c.chosen);
        // No folder is scanned here; the extension comes from the caller, and the post path stays
        // empty.
        EXPECT_EQ(chooser.ShowSaveDialogForPost(L"", L"Loaded", ToWide(c.extension)), kAnswerOK);
        EXPECT_EQ(chooser.GetFilePath(), ToWide(output / c.written)) << c.chosen;
        EXPECT_EQ(chooser.GetPostPath(), L"");
    }
}

TEST_F(PostChooserTest, PromptLoadsTheDefinitionAndOpensTheFile)
{
    // Both warnings are expected in a single message box, one to a line.
    posts.Write("mill.con", Definition("Mill", "nc", "WARNING = \"Check the zero.\"\nWARNING = \"No coolant.\"\n"));
    prefs.SetString("LastSavePath", ToWide(output.path().string()));
    dialog.path = ToWide(output / "job");

    // The warning answered with Cancel skips the setup.
    platform().answers = {false};
    CPostOutput refused(Dimension::FromMM(0.01));
    EXPECT_FALSE(PromptForOutputFile(refused, L"Top Setup", Folder(), &dialog));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Check the zero.\nNo coolant.\n");
    EXPECT_EQ(platform().shown[0].title, L"Post Processor Warning");
    EXPECT_FALSE(refused.IsLoaded());

    CPostOutput out(Dimension::FromMM(0.01));
    ASSERT_TRUE(PromptForOutputFile(out, L"", Folder(), &dialog));
    EXPECT_EQ(dialog.requests.back().message, L"Enter a filename");
    EXPECT_EQ(dialog.requests.back().folder, ToWide(output.path().string()));
    EXPECT_TRUE(out.IsLoaded());
    EXPECT_EQ(out.GetOutputPath(), ToWide(output / "job.nc"));
    // Start puts out the definition's START text, which is all the file holds once it is closed.
    out.Start();
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(ReadAll(output / "job.nc"), "start\n");

    // The folder of the file written is where the next dialog opens.
    std::wstring last;
    // Emptied so that the value read below can only come from the second prompt.
    prefs.SetString("LastSavePath", L"");
    // Declared before the output that opens a file in it, so the folder is removed only after that
    // output is gone.
    TempDir elsewhere;
    dialog.path = ToWide(elsewhere / "second");
    CPostOutput second(Dimension::FromMM(0.01));
    ASSERT_TRUE(PromptForOutputFile(second, L"Bottom Setup", Folder(), &dialog));
    EXPECT_TRUE(prefs.GetString("LastSavePath", last));
    EXPECT_EQ(last, ToWide(elsewhere.path().string()));
    second.Discard();
}

TEST_F(PostChooserTest, ExistingFilesAndBrokenDefinitions)
{
    posts.Write("mill.con", Definition("Mill", "nc"));
    const std::string existing = output.Write("part.nc", "keep me\n");
    // The path already ends in the definition's extension, so nothing is added and it meets the
    // existing file.
    dialog.path = ToWide(existing);

    platform().answers = {false};
    CPostOutput out(Dimension::FromMM(0.01));
    EXPECT_FALSE(PromptForOutputFile(out, L"Top Setup", Folder(), &dialog));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, ToWide(existing) + L" exists.  Overwrite?");
    EXPECT_EQ(platform().shown[0].title, L"Warning");
    EXPECT_EQ(ReadAll(existing), "keep me\n");
    std::wstring last = L"unchanged";
    // A declined overwrite must not store the folder either: the key is still missing.
    EXPECT_FALSE(prefs.GetString("LastSavePath", last));

    // A definition that does not load: its error behind the heading.
    posts.Write("mill.con", Definition("Mill", "nc", "FORMAT = [X|@|X|1.33]\n"));
    platform().shown.clear();
    CPostOutput broken(Dimension::FromMM(0.01));
    EXPECT_FALSE(PromptForOutputFile(broken, L"Top Setup", Folder(), &dialog));
    ASSERT_EQ(platform().shown.size(), 2u);  // the overwrite question, then the error
    EXPECT_EQ(platform().shown[1].message,
              L"Error loading post processor:\nPost Processor Error in line 6: Bad Variable Format\n");
    EXPECT_EQ(platform().shown[1].title, L"Error");
    // The overwrite was agreed to this time, yet the file is intact: the definition has to load
    // before the output is opened for writing.
    EXPECT_EQ(ReadAll(existing), "keep me\n");

    platform().shown.clear();
    EXPECT_FALSE(CheckPostsFolder(ToWide(posts / "missing/")));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"Cannot open post processor directory " + ToWide(posts / "missing/"));
    EXPECT_EQ(platform().shown[0].title, L"Error");
    EXPECT_TRUE(CheckPostsFolder(Folder()));
}

TEST_F(PostChooserTest, APromptThatCannotEndInAFileSaysWhy)
{
    // No definition: said before a prompt that could offer no file type.
    CPostOutput none(Dimension::FromMM(0.01));
    dialog.path = ToWide(output / "part");
    EXPECT_FALSE(PromptForOutputFile(none, L"Top Setup", Folder(), &dialog));
    EXPECT_TRUE(dialog.requests.empty());
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message, L"No post configuration specified - Toolpath canceled\n");
    // The check on its own reports the same lack, adding a second message.
    EXPECT_FALSE(CheckPostDefinitions(Folder()));
    EXPECT_EQ(platform().shown.size(), 2u);

    // A file in a folder that is not there.
    posts.Write("mill.con", Definition("Mill", "nc"));
    EXPECT_TRUE(CheckPostDefinitions(Folder()));
    platform().shown.clear();
    dialog.path = ToWide(output / "missing/part");
    CPostOutput out(Dimension::FromMM(0.01));
    EXPECT_FALSE(PromptForOutputFile(out, L"Top Setup", Folder(), &dialog));
    ASSERT_EQ(platform().shown.size(), 1u);
    EXPECT_EQ(platform().shown[0].message,
              L"The G-code file could not be written:\n" + ToWide(output / "missing/part.nc"));
    // The missing folder is reported, not created. The message names the path with its extension
    // already added.
    EXPECT_FALSE(std::filesystem::exists(output / "missing"));
}

TEST_F(PostChooserTest, NamedDefinitionsStayInsideTheFolder)
{
    posts.Write("mill.con", Definition("Mill", "nc"));
    TempDir outside;
    outside.Write("evil.con", Definition("Evil", "nc"));
    // The link has an acceptable name and lies in the folder, but its target is outside, so
    // checking the name alone would let it through.
    fs::create_symlink(outside.path() / "evil.con", posts.path() / "link.con");
    fs::create_directories(posts.path() / "sub");
    posts.Write("sub/inner.con", Definition("Inner", "nc"));

    // Only a plain .con file directly in the folder may be named: parent steps, subfolders with
    // either kind of slash, absolute paths, other extensions and the empty name are all refused.
    for (const wchar_t* refused : {L"../evil.con", L"link.con", L"sub/inner.con", L".", L"..", L"mill.txt",
                                   L"/etc/passwd", L"sub\\inner.con", L""}) {
        CPostOutput out(Dimension::FromMM(0.01));
        EXPECT_FALSE(LoadNamedPost(out, refused, Folder())) << ToUtf8(refused);
        EXPECT_FALSE(out.IsLoaded());
    }
    CPostOutput out(Dimension::FromMM(0.01));
    EXPECT_TRUE(LoadNamedPost(out, L"mill.con", Folder()));
    EXPECT_EQ(out.GetDescription(), "Mill");
    EXPECT_FALSE(LoadNamedPost(out, L"mill.con", ToWide(posts / "missing")));
}

// Uses the real posts folder, which CheckPostsFolder and LoadNamedPost fall back on when no folder
// is passed. Adding or renaming a shipped definition means changing the list below.
TEST_F(PostChooserTest, TheShippedDefinitionsAreListed)
{
    PostChooser chooser(&dialog);
    ASSERT_TRUE(CheckPostsFolder());
    ASSERT_TRUE(chooser.ScanPosts(GetPostsDir()));
    std::vector<std::wstring> descriptions;
    for (const PostEntry& e : chooser.GetEntries()) {
        descriptions.push_back(e.description);
        EXPECT_FALSE(e.extension.empty());
    }
    EXPECT_EQ(descriptions,
              (std::vector<std::wstring>{L"GRBL (inch)", L"GRBL (mm)", L"LinuxCNC (inch)", L"LinuxCNC (mm)"}));
    CPostOutput out(Dimension::FromMM(0.01));
    EXPECT_TRUE(LoadNamedPost(out, L"LinuxCNC_mm.con"));
}
