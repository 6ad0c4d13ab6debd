// Work the user has not saved: closing the main window or opening a file over
// it asks first, and the one-click job reset can be undone. Driven through the
// real main window, its menu events, links and file drops; the questions are
// answered by the modal recorder and the file prompts by their hook.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/hyperlink.h>
#include <wx/msgdlg.h>
#include <wx/xrc/xmlres.h>

#include "Brenvik.h"
#include "DocTestSupport.h"
#include "LeftPane.h"
#include "MainFrame.h"
#include "MainMenus.h"
#include "app_test_support.h"
#include "dialog_driver.h"
#include "brenvik/DocEdits.h"
#include "brenvik/JobFile.h"
#include "brenvik/ReliefImage.h"
#include "brenvik/ReliefModel.h"
#include "bv/compress.h"
#include "bv/fileutil.h"
#include "bv/str.h"
#include "camlib/CamSetup.h"
#include "camlib/MachineOp.h"
#include "camlib/MachineOpRegistry.h"
#include "commands/FilePrompt.h"
#include "modal_hook.h"
#include "temp_dir.h"
#include "ui_actions.h"

namespace {

// Drives one main window per case: OpenWindowOn fills the document and builds the frame, the test
// changes the job, queues answers for the questions and file prompts, then closes, opens or
// undoes. The document belongs to the application singleton and outlives each test, so TearDown
// has to put an empty model and job back by hand.
class UnsavedChangesGui : public AppTest {
protected:
    void SetUp() override
    {
        CBrenvik::GetInstance();
        AppTest::SetUp();
        // Whatever is still queued would be handled while this test pumps events, so it starts
        // from an empty queue.
        CBrenvik::GetInstance().ClearQueue();
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it has to go before the fixture does.
        SetFilePromptShownHook({});
        // Destroy sends no close event, so a job left with changes raises no question here. The
        // deletion itself waits for idle time, hence the pumping after it.
        if (GetMainFrame())
            GetMainFrame()->Destroy();
        PumpUntilIdle();
        CBrenvik::GetInstance().ClearQueue();
        // The undo entries refer to the old job, so they go first; the fresh model and job then
        // leave nothing of this test for the next one.
        doc().ClearUndo();
        doc().SetGeometry(std::make_shared<CPolygonModel2>());
        doc().SetJob(std::make_shared<CJob>());
        ModalRecorder::Get().Reset();
        AppTest::TearDown();
    }

    static CBrenvikDoc& doc() { return *CBrenvik::GetInstance().GetDoc(); }
    // Counts the operations of the first setup, the one the tests add to.
    static std::size_t OpCount() { return doc().GetJob()->GetSetup(0)->GetOps().size(); }

    // The document holds the model and a fresh job when the window opens, so
    // it starts without changes.
    void OpenWindowOn(std::shared_ptr<CGeometry> model)
    {
        // A test with several cases comes here with the last window still open if that case
        // cancelled the close.
        if (GetMainFrame())
            GetMainFrame()->Destroy();
        PumpUntilIdle();
        doc().ClearUndo();
        doc().SetGeometry(std::move(model));
        doc().SetJob(std::make_shared<CJob>());
        // For the 40 x 30 x 10 box this leaves 5 on each side in X and Y and 2 below it, with the
        // top flush at Z 10.
        doc().GetJob()->SetStock(MakeRectStock(Point(-5, -5, -2), Point(45, 35, 10)));
        frame = CreateMainFrame();
        frame->SetSize(wxSize(1200, 900));
        frame->Show();
        frame->CreateMenus();
        frame->UpdateSetupPanel();
        frame->UpdateToolpathList();
        // ASSERT_TRUE can stand only in a function returning void, so the new window is handed
        // over through the member and not as a result.
        ASSERT_TRUE(WaitUntilShown(frame));
        PumpUntilIdle();
        // Anything recorded while the window came up must not count in the test's own numbers.
        ModalRecorder::Get().Reset();
    }
    void OpenWindowOnBox() { OpenWindowOn(BoxModel(Point(0, 0, 0), Point(40, 30, 10))); }

    // Every file prompt is answered with the next path (empty: Cancel).
    void AnswerPrompts(std::deque<std::wstring> paths)
    {
        // Each call replaces the paths still waiting, so answers from an earlier step cannot slip
        // into this one.
        promptPaths = std::move(paths);
        // With one path queued, the first prompt gets it and a second one is cancelled. Both
        // returns must be std::wstring for the lambda's type to be deduced.
        SetFilePromptShownHook([this](wxFileDialog&) {
            if (promptPaths.empty())
                return std::wstring();
            std::wstring path = promptPaths.front();
            promptPaths.pop_front();
            return path;
        });
    }
    // Saves through "SaveJob" as the user does.
    void SaveTo(const std::string& path)
    {
        // This replaces the queued prompt answers, so call SaveTo before AnswerPrompts sets up the
        // step under test.
        AnswerPrompts({ToWide(path)});
        ASSERT_TRUE(RunCommandJson("SaveJob"));
        ASSERT_TRUE(std::filesystem::exists(path));
    }
    static std::string FileBytes(const std::string& path)
    {
        // The bytes as stored, still compressed: right for showing that a file was not rewritten.
        // Two separate saves are compared with FileText instead.
        std::string bytes;
        ReadFileToString(ToWide(path), bytes);
        return bytes;
    }
    // The JSON text inside the job file.
    static std::string FileText(const std::string& path)
    {
        std::string text;
        // Complete is required so that a stream cut short is reported and not compared as if it
        // were the whole job.
        EXPECT_EQ(bv::InflateString(FileBytes(path), text), bv::InflateResult::Complete);
        return text;
    }
    // Program zero, depth and two operations of the job's own, saved as
    // "before.bvf"; its path.
    std::string SaveJobOfItsOwn()
    {
        // The job is changed directly and then saved, which makes this state the one without
        // changes. A later Undo has to come back to exactly this, so the values differ from those
        // of a fresh job.
        CJob& job = *doc().GetJob();
        job.SetProgramZero(Point(5, 5, 5));
        job.SetMaxDepth(3);
        job.AddMachineOp(CreateMachineOp("drilling"));
        job.AddMachineOp(CreateMachineOp("drilling"));
        // The edits above went past the user interface, so the panel has to be told about them.
        frame->UpdateSetupPanel();
        const std::string before = folder / "before.bvf";
        SaveTo(before);
        return before;
    }
    static std::size_t OpsInFile(const std::string& path)
    {
        // Reads into a document of its own, so the open one and its unsaved state are not touched.
        // It is held by a shared_ptr because documents hand out shared_from_this().
        auto read = std::make_shared<CBrenvikDoc>();
        EXPECT_TRUE(LoadJobFile(*read, ToWide(path)));
        return read->GetJob()->GetSetup(0)->GetOps().size();
    }
    void SendMenu(int id)
    {
        // ProcessWindowEvent runs the handler before it returns, so an Undo sent this way can be
        // checked on the next line.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }
    // A closed window is deleted later, from the event loop, so this waits for the global pointer
    // to clear instead of testing it once.
    static bool WindowGone() { return WaitFor([] { return GetMainFrame() == nullptr; }); }
    static const std::vector<ModalRecorder::Shown>& Shown() { return ModalRecorder::Get().shown; }

    // Belongs to wxWidgets. After a close that went through it points to a deleted window;
    // OpenWindowOn sets it anew.
    CMainFrame* frame = nullptr;
    std::deque<std::wstring> promptPaths;
    // Lives for the whole test, so the cases of one test share it and overwrite each other's
    // files.
    TempDir folder;
};

// CloseBox calls Close on the frame, CloseItem sends the menu's exit command; both have to reach
// the same question.
enum class Route { CloseBox, CloseItem };

TEST_F(UnsavedChangesGui, ClosingAJobWithChangesAsksToSaveThem)
{
    struct Case {
        const char* name;
        Route route;
        int answer;
        std::wstring savePath;  // the prompt's answer after Save; empty cancels it
        // Whether the window is expected to go. If not, the same frame must remain with its change
        // still unsaved.
        bool closes;
        // Whether the file on disk ends up with the added operation; otherwise it must stay the
        // same byte for byte.
        bool fileGetsTheChange;
    };
    const Case cases[] = {
        {"Cancel", Route::CloseBox, wxID_CANCEL, L"", false, false},
        {"Save", Route::CloseItem, wxID_YES, L"same", true, true},
        {"Save, its prompt cancelled", Route::CloseBox, wxID_YES, L"", false, false},
        {"Don't Save", Route::CloseBox, wxID_NO, L"", true, false},
        {"Don't Save from the menu", Route::CloseItem, wxID_NO, L"", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindowOnBox();
        const std::string path = folder / "job.bvf";
        SaveTo(path);
        const std::string saved = FileBytes(path);
        // The one change: the file has no operation, the open job has one, so either count tells
        // which state was kept.
        doc().GetJob()->AddMachineOp(CreateMachineOp("drilling"));

        // SaveTo has just run, so the record is cleared before the answer is queued and the count
        // below covers this close alone.
        ModalRecorder::Get().Reset();
        ModalRecorder::Get().answers = {c.answer};
        // The table's "same" is a mark, not a path: any text there means the prompt returns the
        // job's own file, and an empty one cancels it.
        AnswerPrompts({c.savePath.empty() ? L"" : ToWide(path)});
        // Close(false) lets the close handler veto, which is what Cancel relies on.
        if (c.route == Route::CloseBox)
            frame->Close(false);
        else
            SendMenu(wxID_EXIT);
        PumpUntilIdle();

        // One question even in the rows that go on to a file prompt: the hook answers that one, so
        // it is not in this list.
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].yesLabel, L"Save");
        EXPECT_EQ(Shown()[0].noLabel, L"Don't Save");
        EXPECT_TRUE(Shown()[0].style & wxCANCEL);
        if (c.closes) {
            EXPECT_TRUE(WindowGone());
        } else {
            EXPECT_EQ(GetMainFrame(), frame);
            EXPECT_TRUE(doc().HasUnsavedChanges());
            EXPECT_EQ(OpCount(), 1u);
        }
        if (c.fileGetsTheChange)
            EXPECT_EQ(OpsInFile(path), 1u);
        else
            EXPECT_EQ(FileBytes(path), saved);
    }
}

TEST_F(UnsavedChangesGui, ClosingWithoutChangesAsksNothing)
{
    struct Case {
        const char* name;
        // Runs once the window is open and leaves the document without changes, each case by its
        // own way.
        std::function<void()> before;
    };
    const Case cases[] = {
        {"untouched", [] {}},
        {"an edit undone", [this] {
             // Goes through the undo stack, unlike the direct edits elsewhere, so that the menu's
             // Undo has an entry to take back.
             doc().PushUndo(SetStockUndoable(doc().shared_from_this(), MakeRectStock(Point(0, 0, 0), Point(9, 9, 9))));
             ASSERT_TRUE(doc().HasUnsavedChanges());
             SendMenu(wxID_UNDO);
         }},
        {"saved after an edit", [this] {
             doc().GetJob()->SetMaxDepth(2);
             SaveTo(folder / "saved.bvf");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindowOnBox();
        c.before();
        // Clears what the steps above recorded, so that an empty list speaks for the close alone.
        ModalRecorder::Get().Reset();
        frame->Close(false);
        EXPECT_TRUE(WindowGone());
        EXPECT_TRUE(Shown().empty());
    }
}

// A relief job cannot be saved: the only question is whether to drop the changes.
TEST_F(UnsavedChangesGui, AJobThatCannotBeSavedOffersOnlyToDiscard)
{
    // One white pixel at column 20, row 15, the middle of 41 x 31, is enough to make a relief; the
    // test needs no particular shape.
    ReliefImage image(41, 31);
    image.SetRGB(20, 15, 255, 255, 255);
    auto relief = std::make_shared<bvReliefModel>();
    ASSERT_TRUE(relief->SetImage(image, 1.0, 10.0, false, nullptr));
    OpenWindowOn(relief);
    doc().GetJob()->SetMaxDepth(2);

    // One answer for each close, taken in order: No keeps the window the first time, Yes drops the
    // changes the second time.
    ModalRecorder::Get().answers = {wxID_NO, wxID_YES};
    frame->Close(false);
    PumpUntilIdle();
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].yesLabel, L"Discard Changes");
    // No already means staying in the job, so a third button would add nothing.
    EXPECT_FALSE(Shown()[0].style & wxCANCEL);
    EXPECT_EQ(GetMainFrame(), frame);

    frame->Close(false);
    EXPECT_TRUE(WindowGone());
    // The record was not reset between the two closes, so 2 is the total of both.
    EXPECT_EQ(Shown().size(), 2u);
}

enum class Way { Drop, RecentFile, OpenCommand };

TEST_F(UnsavedChangesGui, OpeningOverChangesAsksFirst)
{
    struct Case {
        const char* name;
        Way way;
        int answer;
        bool opens;
    };
    // The Save row has to stay last: the folder is shared by the rows, and its changes.bvf would
    // still exist for a row after it that expects none.
    const Case cases[] = {
        {"dropped, Cancel", Way::Drop, wxID_CANCEL, false},
        {"recent file, Cancel", Way::RecentFile, wxID_CANCEL, false},
        {"File > Open, Cancel", Way::OpenCommand, wxID_CANCEL, false},
        {"dropped, Don't Save", Way::Drop, wxID_NO, true},
        {"File > Open, Save", Way::OpenCommand, wxID_YES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindowOnBox();
        const std::string path = folder / "open me.bvf";
        SaveTo(path);
        doc().GetJob()->AddMachineOp(CreateMachineOp("drilling"));
        // Holding the old model keeps its address in use, so a newly loaded one cannot land there
        // and pass for the same object.
        const std::shared_ptr<CGeometry> model = doc().GetGeometry();
        // A different file from the one being opened, so saving the changes cannot alter what is
        // then loaded.
        const std::string savedAs = folder / "changes.bvf";

        ModalRecorder::Get().Reset();
        ModalRecorder::Get().answers = {c.answer};
        // Open is given its file name directly, so a prompt here can come only from answering
        // Save.
        AnswerPrompts({ToWide(savedAs)});
        switch (c.way) {
        case Way::Drop: {
            wxArrayString files;
            files.Add(wxString::FromUTF8(path));
            EXPECT_TRUE(OpenDroppedFiles(files));
            break;
        }
        case Way::RecentFile:
            // The entry just added takes the first place in the list, which is why the first
            // recent-file id opens it.
            frame->AddRecentFile(ToWide(path));
            SendMenu(kFirstRecentFileId);
            break;
        case Way::OpenCommand:
            EXPECT_TRUE(RunCommandJson("Open", "{\"filename\": \"" + path + "\"}"));
            break;
        }
        // An empty queue alone could also mean that the request has not started, so the wait asks
        // for the question as well.
        ASSERT_TRUE(WaitFor([] { return !Shown().empty() && CBrenvik::GetInstance().GetQueue().empty(); }));
        PumpUntilIdle();
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].noLabel, L"Don't Save");
        if (c.opens) {
            EXPECT_NE(doc().GetGeometry(), model);
            // The file was saved before the operation was added, so loading it brings the count
            // from 1 to 0.
            EXPECT_EQ(OpCount(), 0u);
            EXPECT_FALSE(doc().HasUnsavedChanges());
        } else {
            EXPECT_EQ(doc().GetGeometry(), model);
            EXPECT_EQ(OpCount(), 1u);
            EXPECT_TRUE(doc().HasUnsavedChanges());
        }
        EXPECT_EQ(std::filesystem::exists(savedAs), c.answer == wxID_YES);
        if (c.answer == wxID_YES)
            EXPECT_EQ(OpsInFile(savedAs), 1u);
    }
}

// The Job Type link of a job around a drawing resets it at once; Undo gives
// the job back as it was, to the last byte of its file.
TEST_F(UnsavedChangesGui, TheJobTypeResetOfADrawingIsUndoneExactly)
{
    auto drawing = BoxModel(Point(0, 0, 0), Point(40, 30, 10));
    // The flag makes the program treat the box as a drawing, whose link resets without the dialog.
    drawing->SetIs2D(true);
    OpenWindowOn(drawing);
    const std::string before = SaveJobOfItsOwn();

    LeftPane& pane = *frame->GetLeftPane();
    wxGenericHyperlinkCtrl* link = pane.GetLink("Job Type");
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->IsShown());
    // The link's position is relative to the visible part, so the scrolled distance is added back.
    // With the view at 100 and the link at 300 this scrolls to 380, which leaves it 20 below the
    // top, where a real click can reach it.
    pane.Scroll(0, link->GetPosition().y + pane.GetViewStart().y - 20);
    PumpUntilIdle();
    ModalRecorder::Get().Reset();
    ClickWindow(link);
    ASSERT_TRUE(WaitFor([] { return OpCount() == 0; }));
    EXPECT_TRUE(Shown().empty()) << "nothing to ask: the reset can be undone";
    EXPECT_TRUE(doc().HasUnsavedChanges());

    SendMenu(wxID_UNDO);
    EXPECT_EQ(OpCount(), 2u);
    // Undo has to bring back the saved mark as well as the content, or closing would still ask.
    EXPECT_FALSE(doc().HasUnsavedChanges());
    const std::string after = folder / "after.bvf";
    SaveTo(after);
    EXPECT_EQ(FileText(after), FileText(before));
}

// The toolkit's prompt on this platform leaves a typed name as it is: the
// program gives it the job's extension, so File > Open takes the file back.
TEST_F(UnsavedChangesGui, AJobSavedUnderANameWithoutItsExtensionOpensAgain)
{
    OpenWindowOnBox();
    doc().GetJob()->AddMachineOp(CreateMachineOp("drilling"));
    // Typed without an extension; the two checks after the save show that the file got one and
    // that nothing was written under the bare name.
    const std::string typed = folder / "partA_job";
    const std::string written = typed + ".bvf";
    AnswerPrompts({ToWide(typed)});
    ASSERT_TRUE(RunCommandJson("SaveJob"));
    EXPECT_TRUE(std::filesystem::exists(written));
    EXPECT_FALSE(std::filesystem::exists(typed));
    EXPECT_FALSE(doc().HasUnsavedChanges());

    // Another operation, not kept: the one in the file comes back.
    doc().GetJob()->AddMachineOp(CreateMachineOp("drilling"));
    ModalRecorder::Get().Reset();
    ModalRecorder::Get().answers = {wxID_NO};
    // Open has no file name this time, so it takes this path from its own prompt. Answering No
    // raises no save prompt that could use it up first.
    AnswerPrompts({ToWide(written)});
    ASSERT_TRUE(RunCommandJson("Open"));
    ASSERT_TRUE(WaitFor([] { return CBrenvik::GetInstance().GetQueue().empty(); }));
    PumpUntilIdle();
    ASSERT_EQ(Shown().size(), 1u) << "only the question about the change not kept";
    EXPECT_EQ(Shown()[0].noLabel, L"Don't Save");
    // Two operations were in memory and one in the file, so 1 shows that the file was really
    // loaded.
    EXPECT_EQ(OpCount(), 1u);
    EXPECT_FALSE(doc().HasUnsavedChanges());

    // Saved again under the name it has, it keeps it.
    AnswerPrompts({ToWide(written)});
    ASSERT_TRUE(RunCommandJson("SaveJob"));
    // The extension must not be added twice, as in partA_job.bvf.bvf.
    EXPECT_FALSE(std::filesystem::exists(written + ".bvf"));
}

// Job Setup > Set Job Type on a 3-D model rebuilds the job through the real
// dialog without a question, and Undo gives it back to the last byte of its file.
TEST_F(UnsavedChangesGui, SetJobTypeOnAModelIsUndoneExactly)
{
    // Both buttons rebuild the job, so each has to be undone on its own, starting from a new
    // window and a newly saved file.
    for (const char* button : {"ID_FLIP", "ID_3AXIS"}) {
        SCOPED_TRACE(button);
        OpenWindowOnBox();
        const std::string before = SaveJobOfItsOwn();

        ModalRecorder::Get().Reset();
        int dialogs = 0;
        // Called for the dialog while it is up. The counter is held by reference and shows that
        // exactly one dialog appeared; pressing the button is what ends it.
        ModalRecorder::Get().drive = [&dialogs, button](wxDialog* dialog) {
            ++dialogs;
            PressButton(dialog, wxXmlResource::GetXRCID(button));
        };
        ASSERT_TRUE(RunCommandJson("SetJobType"));
        PumpUntilIdle();
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(OpCount(), 0u);
        EXPECT_TRUE(Shown().empty()) << "nothing to ask: the rebuild can be undone";
        EXPECT_TRUE(doc().HasUnsavedChanges());

        SendMenu(wxID_UNDO);
        EXPECT_EQ(OpCount(), 2u);
        const std::string after = folder / "after.bvf";
        SaveTo(after);
        EXPECT_EQ(FileText(after), FileText(before));
    }
}

}  // namespace
