// Cancel while a picture opens: the decoder cannot stop part way, so it runs
// in the worker program, which the Cancel ends. The open stops before the image
// settings are asked, the worker is gone, and the document that was open stays
// as it was. Nearing what the computer holds stops it the same way, naming
// memory.

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <wx/image.h>

#include "brenvik/Job.h"
#include "camlib/CamSetup.h"
#include "bv/MemoryNeed.h"
#include "dialog_driver.h"
#include "last_frame_press.h"
#include "press_sweep.h"
#include "bv/str.h"
#include "open_cancel_support.h"
#include "temp_dir.h"
#include "unreaped_children.h"

namespace {

class OpenImageCancelGui : public OpenCancelTest {
protected:
    // A picture of grey noise, which no decoder reads quickly.
    std::string NoisePng(int width, int height)
    {
        wxImage picture(width, height, false);
        std::mt19937 random(7);
        unsigned char* rgb = picture.GetData();
        for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i)
            rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = static_cast<unsigned char>(random());
        const std::string path = dir / "noise.png";
        picture.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, 1);
        EXPECT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
        return path;
    }
    std::shared_ptr<CancelLog> Open(const std::string& path, int cancelFrom)
    {
        auto log = std::make_shared<CancelLog>();
        // The image settings are asked only once the picture is read: an open
        // that gets that far is turned back there.
        ModalRecorder::Get().drive = [this](wxDialog* shown) {
            ++dialogs;
            PressButton(shown, wxID_CANCEL);
        };
        SetProgressWindowFactory([log, cancelFrom](const std::wstring&, const std::wstring&, int, ProgressWindowStyle) {
            return std::make_unique<CancellingWindow>(log, cancelFrom);
        });
        EXPECT_FALSE(RunCommandJson("open_image_file", R"({"filename": ")" + path + "\"}"));
        SetProgressWindowFactory(nullptr);
        EXPECT_EQ(log->open, 0) << "a progress window outlived the open";
        EXPECT_FALSE(FindCommand("open_image_file")->IsRunning());
        return log;
    }
    void ExpectEarlierJob(const std::shared_ptr<CGeometry>& model, const std::shared_ptr<CJob>& job)
    {
        EXPECT_EQ(doc().GetGeometry(), model);
        EXPECT_EQ(doc().GetJob(), job);
        EXPECT_EQ(doc().GetJob()->GetSetup(0)->GetOps().size(), 1u);
        EXPECT_EQ(doc().GetUndoCount(), 1u);
        EXPECT_FALSE(doc().HasUnsavedChanges());
    }

    TempDir dir;
    int dialogs = 0;
};

TEST_F(OpenImageCancelGui, CancelDuringTheDecodeEndsItsProcessAndLeavesTheEarlierJob)
{
    const std::string path = NoisePng(6000, 6000);
    OpenEarlierJob();
    const auto model = doc().GetGeometry();
    const auto job = doc().GetJob();
    const auto log = Open(path, 0);
    ASSERT_EQ(log->cancelledAt, 0);
    ASSERT_FALSE(log->messages.empty());
    EXPECT_EQ(log->messages.back(), L"Stopping\u2026");
    EXPECT_EQ(log->windows, 1);
    EXPECT_EQ(UnreapedChildren(), "") << "the decoding process outlived the Cancel";
    // Neither the image settings nor a message: the open stopped at the decode.
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(ModalRecorder::Get().shown.empty()) << "a cancel is no failure";
    ExpectEarlierJob(model, job);
}

TEST_F(OpenImageCancelGui, NearingWhatTheComputerHoldsStopsTheDecodeNamingMemory)
{
    const std::string path = NoisePng(3000, 3000);
    OpenEarlierJob();
    const auto model = doc().GetGeometry();
    const auto job = doc().GetJob();
    malloc_trim(0);
    {
        const bv::ScopedComputerMemory small(std::uint64_t(32) << 20);
        Open(path, -1);
    }
    EXPECT_EQ(UnreapedChildren(), "");
    EXPECT_EQ(dialogs, 0) << "the image settings were asked";
    ASSERT_EQ(ModalRecorder::Get().shown.size(), 1u);
    const std::wstring& message = ModalRecorder::Get().shown[0].message;
    EXPECT_NE(message.find(L" stopped: the program was about to run out of memory (it held "), std::wstring::npos)
        << ToUtf8(message);
    EXPECT_NE(message.find(L"noise.png"), std::wstring::npos) << ToUtf8(message);
    ExpectEarlierJob(model, job);
}

} // namespace

namespace {

// The windows of a picture's open, in order: each one's positions, and the
// model the document held when a window said it was finishing.
struct PictureWindows {
    std::vector<std::vector<int>> positions;
    std::vector<std::shared_ptr<CGeometry>> modelAtFinishing;
    int settingsAnswered = -1;
};

class RecordingWindow : public ProgressWindow {
public:
    explicit RecordingWindow(PictureWindows& seen) : seen(seen), index(seen.positions.size())
    {
        seen.positions.emplace_back();
    }
    bool Update(int position, const std::wstring&) override
    {
        seen.positions[index].push_back(position);
        return true;
    }
    bool IsShown() const override { return true; }
    void Repaint() override {}
    bool Finishing(const std::wstring&) override
    {
        seen.modelAtFinishing.push_back(CBrenvik::GetInstance().GetDoc()->GetGeometry());
        return true;
    }
    bool HandOver() override { return true; }

private:
    PictureWindows& seen;
    std::size_t index;
};

// From the settings' OK to the relief in place the work is under one window,
// whose bar only moves forward over the shrink and the heights, and which
// takes its Cancel away before the document changes.
TEST_F(OpenImageCancelGui, ThePictureIsBuiltUnderOneWindowFromTheSettingsOk)
{
    const std::string path = NoisePng(900, 600);
    OpenEarlierJob();
    const auto earlier = doc().GetGeometry();
    PictureWindows seen;
    ModalRecorder::Get().drive = [&](wxDialog* shown) {
        seen.settingsAnswered = static_cast<int>(seen.positions.size());
        PressButton(shown, wxID_OK);
    };
    SetProgressWindowFactory([&](const std::wstring&, const std::wstring&, int, ProgressWindowStyle) {
        return std::make_unique<RecordingWindow>(seen);
    });
    EXPECT_TRUE(RunCommandJson("open_image_file", R"({"filename": ")" + path + "\"}"));
    SetProgressWindowFactory(nullptr);
    EXPECT_NE(doc().GetGeometry(), earlier) << "the relief is in place";
    ASSERT_EQ(seen.settingsAnswered, 1) << "the picture was read under a window of its own";
    ASSERT_EQ(seen.positions.size(), 2u) << "one window from the settings' OK on";
    EXPECT_FALSE(seen.positions[1].empty());
    EXPECT_TRUE(std::is_sorted(seen.positions[1].begin(), seen.positions[1].end()))
        << "the building window moved its bar back";
    // Each window takes its Cancel away as its work ends: the picture's
    // when it is read, the relief's before it goes in.
    ASSERT_EQ(seen.modelAtFinishing.size(), 2u);
    EXPECT_EQ(seen.modelAtFinishing[1], earlier) << "the Cancel went away before the document changed";
}

// A press on the last live frame of either window of the open (the
// picture's decode, then the relief's, whose last frames come as its view is
// prepared), made after the work's last answer and before the window took its
// Cancel away: heard, and the earlier job stays whole.
TEST_F(OpenImageCancelGui, APressOnEitherWindowsLastLiveFrameKeepsTheEarlierJob)
{
    const std::string path = NoisePng(300, 200);
    for (const int window : {0, 1})
        for (const LastFramePress how : kEveryPress) {
            SCOPED_TRACE(std::string(window == 0 ? "the decode's window" : "the relief's window") +
                         ", " + PressName(how));
            OpenEarlierJob();
            const auto model = doc().GetGeometry();
            const auto job = doc().GetJob();
            ModalRecorder::Get().drive = [](wxDialog* shown) { PressButton(shown, wxID_OK); };
            ExpectAPressOnTheLastLiveFrameHeard("Load Image", how, [&] {
                EXPECT_FALSE(RunCommandJson("open_image_file", R"({"filename": ")" + path + "\"}"));
            }, window);
            ModalRecorder::Get().drive = nullptr;
            ExpectEarlierJob(model, job);
            EXPECT_FALSE(FindCommand("open_image_file")->IsRunning());
        }
}

// Presses of Cancel, by each door, from the open's working threads, mid-way
// and over the last frames of either window: every press the screen showed
// on a live Cancel keeps the earlier job whole.
class OpenImageSweepGui : public OpenImageCancelGui, public testing::WithParamInterface<LastFramePress> {};

TEST_P(OpenImageSweepGui, PressesSweptOverEitherWindowsLastFramesKeepTheEarlierJobWhenShownLive)
{
    const std::string path = NoisePng(200, 200);
    std::shared_ptr<CGeometry> model;
    std::shared_ptr<CJob> job;
    SweptCommand command;
    command.what = "a picture's open";
    command.prepare = [&] {
        OpenEarlierJob();
        model = doc().GetGeometry();
        job = doc().GetJob();
    };
    command.run = [&] {
        ModalRecorder::Get().drive = [](wxDialog* shown) { PressButton(shown, wxID_OK); };
        RunCommandJson("open_image_file", R"({"filename": ")" + path + "\"}");
        ModalRecorder::Get().drive = nullptr;
        EXPECT_FALSE(FindCommand("open_image_file")->IsRunning());
    };
    command.committed = [&] {
        if (doc().GetGeometry() != model)
            return true;
        ExpectEarlierJob(model, job);
        return false;
    };
    EXPECT_GT(SweepPresses(command, GetParam()), 0) << "the door met no live Cancel";
}

INSTANTIATE_TEST_SUITE_P(EachDoor, OpenImageSweepGui, testing::ValuesIn(kSweepDoors), DoorTestName);

}  // namespace
