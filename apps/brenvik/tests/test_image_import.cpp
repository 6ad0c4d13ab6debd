// From image file to relief without a dialog: the file check, the shrink to the
// chosen resolution and the build with its pitch and height mapping.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <wx/image.h>

#include "../../../libs/bv/tests/quiet_progress_bar.h"
#include "brenvik/ReliefModel.h"
#include "bv/progress.h"
#include "commands/CMDOpenImage.h"
#include "bv/Exception.h"
#include "bv/platform/WorkerProcess.h"
#include "worker_room.h"
#include "bv/str.h"
#include "commands/ImageWorkerAnswer.h"
#include "commands/ImageWorkerLoad.h"
#include "ImageFileLoad.h"
#include "temp_dir.h"

namespace {

// Drives the route from image file to relief at several levels. ImageToRelief and ShrinkImage run
// in this process on pictures made in memory, LoadImageFile reads files the tests write to a
// temporary folder, and LoadImageFileInWorker has a separate process decode them. The last tests
// need neither file nor process: they feed hand-made frames to ImageWorkerAnswer, which must get
// them in order through Take and then one Finish with the worker's ending. Failures come in
// different forms, and the tests keep them apart: a refusal returns a result and fills the
// message, a lack of memory or a lying worker throws, and a Cancel gives an empty image or false.
ImageReliefSettings Defaults()
{
    ImageReliefSettings settings;
    // 150 dots per inch over 25.4 mm per inch, about 5.9055 pixels per mm.
    settings.pixelsPerMM = 150 / 25.4;
    return settings;
}

// Left half black, right half white.
ReliefImage HalfBlack(int width, int height)
{
    // Only the right part is written below, so the black half rests on a new ReliefImage starting
    // out black. With an odd width the middle column is white: width 5 starts the white at x = 2.
    ReliefImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.SetRGB(x, y, 255, 255, 255);
    return image;
}

} // namespace

// The target width is the relief's X size, 200 mm by default, times the density: 200 * 5.9055 =
// 1181.1, so 1181 pixels, and the height follows the picture's ratio, 1181 * 2000 / 3000 = 787. A
// picture of 800 pixels is already below 1181 and keeps its size. With allowResize off the density
// has no say, which the -1 shows.
TEST(ImageImport, ShrinksToTheResolutionButNeverEnlarges)
{
    const struct {
        int width, height;
        bool allowResize;
        double pixelsPerMM;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {3000, 2000, true, 150 / 25.4, 1181, 787},
        {800, 600, true, 150 / 25.4, 800, 600},
        {3000, 2000, false, -1, 3000, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " resize " << c.allowResize);
        ImageReliefSettings settings = Defaults();
        settings.allowResize = c.allowResize;
        settings.pixelsPerMM = c.pixelsPerMM;
        bvReliefModel relief;
        ASSERT_TRUE(ImageToRelief(ReliefImage(c.width, c.height), settings, relief, nullptr));
        EXPECT_EQ(relief.GetWidth(), c.expectedWidth);
        EXPECT_EQ(relief.GetHeight(), c.expectedHeight);
        // The first and last columns lie on the relief's edges, so 200 mm is divided by the gaps
        // between columns, one fewer than the columns. One pitch serves both axes, or the picture
        // would be stretched.
        EXPECT_DOUBLE_EQ(relief.GetDx(), 200.0 / (c.expectedWidth - 1));
        EXPECT_DOUBLE_EQ(relief.GetDy(), relief.GetDx());
    }
}

// The full range of grey spans zSize, and blackIsLow picks which end is the bottom. With zSize 4,
// black lies at 0 and white at 4, or the other way round.
TEST(ImageImport, HeightMappingFollowsTheChoice)
{
    for (const bool blackIsLow : {true, false}) {
        SCOPED_TRACE(blackIsLow);
        ImageReliefSettings settings = Defaults();
        settings.blackIsLow = blackIsLow;
        settings.zSize = 4;
        bvReliefModel relief;
        ASSERT_TRUE(ImageToRelief(HalfBlack(10, 6), settings, relief, nullptr));
        // Column 0 is in the black half and column 9 in the white one, both away from the step
        // between columns 4 and 5. Subtracting the start's Z measures from the relief's own base,
        // wherever that is placed.
        const double black = relief.HeightAt(0, 2) - relief.GetStart().z;
        const double white = relief.HeightAt(9, 2) - relief.GetStart().z;
        EXPECT_NEAR(black, blackIsLow ? 0 : 4, 1e-4);
        EXPECT_NEAR(white, blackIsLow ? 4 : 0, 1e-4);
    }
}

TEST(ImageImport, FileCheckRefusesUnusableFilesWithTheirName)
{
    TempDir dir;
    // One pixel across leaves no gap between columns to take a pitch from, so the check wants two
    // at least.
    wxImage small(1, 50);
    ASSERT_TRUE(small.SaveFile(dir / "narrow.png", wxBITMAP_TYPE_PNG));
    wxImage pcx(12, 8);
    // The left six columns are white and the rest stay black, so the pixel checks at the end can
    // tell a true decode from an empty or mirrored picture.
    pcx.SetRGB(wxRect(0, 0, 6, 8), 255, 255, 255);
    ASSERT_TRUE(pcx.SaveFile(dir / "toolkit_only.pcx", wxBITMAP_TYPE_PCX));
    dir.Write("garbage.png", "\x89PNG\r\n\x1a\n not really");
    // A 33-byte header claiming 60000 x 60000 pixels.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\xea\x60\0\0\xea\x60\x08\x02\0\0\0", 29);
    // The literal above needs its explicit length of 29, as it holds NUL bytes that would end it
    // early; these four bytes stand where the chunk's checksum goes and bring the header to 33.
    // The claim of 3.6 thousand million pixels has to be refused from the header, for no pixel
    // data follows.
    huge += std::string("\x00\x00\x00\x00", 4);
    dir.Write("huge.png", huge);
    // Headers the toolkit's loaders would decode into pictures of zeros: 128
    // bytes of PCX claiming 10000 x 10000, and a TIFF of 14000 x 14000 whose
    // strip lies past its end.
    const auto le16 = [](unsigned v) { return std::string{char(v & 0xff), char(v >> 8)}; };
    const auto le32 = [&](std::uint32_t v) { return le16(v & 0xffff) + le16(v >> 16); };
    std::string pcxHeader(128, '\0');
    pcxHeader.replace(0, 4, std::string("\x0a\x05\x01\x08", 4));
    // PCX stores the last column and row, not the size. The first ones stay zero, so 9999 means
    // 10000 pixels each way.
    pcxHeader.replace(8, 4, le16(9999) + le16(9999));
    pcxHeader.replace(65, 3, std::string(1, '\x01') + le16(10000));
    dir.Write("header_only.pcx", pcxHeader);
    // A little-endian TIFF whose directory starts at byte 8 and has six entries. The count must
    // match the list below, since a reader finds the directory's end by it.
    std::string tiff = std::string("II*\0", 4) + le32(8) + le16(6);
    // Tags must rise in this order. The strip is said to start at byte 1000 and hold 14000 * 14000
    // = 196000000 bytes, while the whole file is 86 bytes long.
    for (const auto& [tag, value] : {std::pair{256u, 14000u}, {257u, 14000u}, {258u, 8u}, {273u, 1000u},
                                     {278u, 14000u}, {279u, 196000000u}})
        tiff += le16(tag) + le16(4) + le32(1) + le32(value);
    dir.Write("strip_past_end.tif", tiff + le32(0));

    const struct {
        const char* file;
        bool loads;
        const wchar_t* message;
    } cases[] = {
        {"narrow.png", false, L"at least 2 pixels"},
        {"garbage.png", false, L"File could not be opened"},
        {"missing.png", false, L"File could not be opened"},
        {"huge.png", false, L"too many pixels"},
        // A format our decoder does not know goes to the toolkit's loaders.
        {"toolkit_only.pcx", true, L""},
        {"header_only.pcx", false, L"fewer pixels than its header claims"},
        {"strip_past_end.tif", false, L"File could not be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Image and message are new for each file, so an image that is OK or a text that matches
        // can only come from this load.
        ReliefImage image;
        std::wstring message;
        const std::wstring path = wxString::FromUTF8(dir / c.file).ToStdWstring();
        EXPECT_EQ(LoadImageFile(path, image, message), c.loads);
        EXPECT_EQ(image.IsOk(), c.loads);
        if (!c.loads) {
            EXPECT_NE(message.find(c.message), std::wstring::npos) << message;
            // The reason alone is not enough: the user must also learn which file was refused.
            EXPECT_NE(message.find(wxString::FromUTF8(c.file).ToStdWstring()), std::wstring::npos) << message;
        }
    }
    ReliefImage image;
    std::wstring message;
    ASSERT_TRUE(LoadImageFile(wxString::FromUTF8(dir / "toolkit_only.pcx").ToStdWstring(), image, message));
    EXPECT_EQ(image.GetWidth(), 12);
    EXPECT_EQ(image.GetRed(0, 0), 255);
    EXPECT_EQ(image.GetRed(11, 0), 0);
}

namespace {

// Answers Cancel from its `cancelAt`-th update on; counts the updates.
class ShrinkCancellingBar : public QuietProgressBar {
public:
    explicit ShrinkCancellingBar(int cancelAt) : cancelAt(cancelAt) {}
    // The count goes up before the comparison, so the refused update is counted too. With cancelAt
    // 2 the first call gives 1 < 2 and goes on, the second gives 2 < 2 and cancels.
    bool Update(unsigned) override { return ++updates < cancelAt; }
    int cancelAt;
    int updates = 0;
};

} // namespace

TEST(ImageImport, ShrinkGivesTheToolkitsNormalResamplingAndHearsCancel)
{
    // Reliefs opened before keep their heights: each pixel as the toolkit's
    // normal-quality scale takes it, odd ratios and a thin strip included.
    const struct {
        int width, height, toWidth, toHeight;
    } cases[] = {{300, 200, 118, 78}, {301, 97, 300, 96}, {1000, 3, 7, 2}, {5, 700, 2, 333}};
    // The fixed seed gives the same noise on every run, so a mismatch can be repeated. Noise also
    // shows up a wrong weight or offset that a flat picture would hide.
    std::mt19937 random(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        wxImage picture(c.width, c.height, false);
        for (int i = 0; i < c.width * c.height * 3; ++i)
            picture.GetData()[i] = static_cast<unsigned char>(random());
        const ReliefImage image(c.width, c.height, picture.GetData());
        const wxImage expected = picture.Scale(c.toWidth, c.toHeight, wxIMAGE_QUALITY_NORMAL);
        const ReliefImage shrunk = ShrinkImage(image, c.toWidth, c.toHeight);
        // The sizes must agree before the bytes are compared: the comparison's length comes from
        // the shrunk picture, and a larger one would read past the end of the expected data.
        ASSERT_EQ(shrunk.GetWidth(), c.toWidth);
        ASSERT_EQ(shrunk.GetHeight(), c.toHeight);
        EXPECT_EQ(std::memcmp(shrunk.GetData(), expected.GetData(), shrunk.GetByteCount()), 0);
    }

    // A Cancel while a picture shrinks gives no picture, and no relief.
    ShrinkCancellingBar bar(2);
    EXPECT_FALSE(ShrinkImage(HalfBlack(2000, 2000), 500, 500, &bar).IsOk());
    // Exactly two: the refused update has to be the last one, so the shrink may not ask again or
    // report its end.
    EXPECT_EQ(bar.updates, 2) << "the shrink went on after the Cancel";
    ImageReliefSettings settings = Defaults();
    // 50 mm at 5.9055 pixels per mm is about 295 pixels, far below 2000, so this build has to
    // shrink the picture first.
    settings.xSize = 50;
    bvReliefModel relief;
    EXPECT_FALSE(ImageToRelief(HalfBlack(2000, 2000), settings, relief, std::make_shared<ShrinkCancellingBar>(1)));
}

// The decode runs in the worker program. A picture it has no memory for
// ends the open naming memory, never as a file that could not be read; with
// room, the same picture loads whole.
TEST(ImageImport, APictureTheWorkerCannotHoldEndsItsOpenNamingMemory)
{
#ifdef BRENVIK_WORKER_SANITIZED
    GTEST_SKIP() << "the sanitizers' runtimes take address space far past the room played here";
#endif
    TempDir dir;
    // The decoded pixels take 4000 * 3000 * 3 = 36000000 bytes, more than twice the 16 MiB
    // (16777216 bytes) allowed below.
    wxImage grey(4000, 3000, false);
    std::memset(grey.GetData(), 128, std::size_t(4000) * 3000 * 3);
    // Level 1 is the fastest compression, and PNG is lossless at every level, so the grey of 128
    // comes back exactly.
    grey.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, 1);
    const std::string path = dir / "grey.png";
    ASSERT_TRUE(grey.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    ReliefImage image;
    std::wstring message;
    {
        // The limit lasts only for this block. It has to be gone before the second load, which
        // must succeed on the very same file.
        const ScopedWorkerAddressSpace room(std::uint64_t(16) << 20);
        try {
            LoadImageFileInWorker(path, image, message, bv::progress::Create());
            // Any return is a failure here, a refusal included: the lack of memory must arrive as
            // an exception.
            ADD_FAILURE() << "loaded, or refused as: " << ToUtf8(message);
        } catch (const bv::Exception& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("grey.png"), std::string::npos) << what;
            EXPECT_NE(what.find("memory"), std::string::npos) << what;
        }
    }
    ASSERT_EQ(LoadImageFileInWorker(path, image, message, bv::progress::Create()), ImageLoadOutcome::Loaded)
        << ToUtf8(message);
    EXPECT_EQ(image.GetWidth(), 4000);
    EXPECT_EQ(image.GetHeight(), 3000);
    // The red byte of the last pixel, index 35999997. Finding the grey there shows that the
    // picture arrived to its end.
    EXPECT_EQ(image.GetData()[3 * (4000 * 3000 - 1)], 128);
}

// A file name is bytes: one that is not UTF-8 opens in the worker as the
// STEP import opens it, and the command hands the name on as it came.
TEST(ImageImport, ANameThatIsNotUtf8Opens)
{
    TempDir dir;
    wxImage grey(3, 2, false);
    std::memset(grey.GetData(), 200, 3 * 2 * 3);
    const std::string made = dir / "made.png";
    // Saved under a plain name and renamed afterwards, because wxString::FromUTF8 gives an empty
    // string for bytes that are not UTF-8 and so could not carry the names below.
    ASSERT_TRUE(grey.SaveFile(wxString::FromUTF8(made), wxBITMAP_TYPE_PNG));
    // Three ways of not being UTF-8: Latin-1 letters, bytes that never occur in UTF-8, and a lead
    // byte whose second byte is missing.
    for (const std::string name : {"gr\xfc\xdf.png", "\xff\xfe.png", "caf\xc3.png"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir.path() / name).string();
        ASSERT_EQ(std::rename(made.c_str(), path.c_str()), 0);
        ReliefImage image;
        std::wstring message;
        EXPECT_EQ(LoadImageFileInWorker(path, image, message, bv::progress::Create()), ImageLoadOutcome::Loaded)
            << ToUtf8(message);
        EXPECT_EQ(image.GetWidth(), 3);
        // Moved back so that the next name finds the file under its first one again.
        ASSERT_EQ(std::rename(path.c_str(), made.c_str()), 0);
    }
}

// The worker watches every allocation for a failure, and hands each on to the
// allocator that would have had it: one the user preloads makes and frees
// every block, and the picture loads.
TEST(ImageImport, APictureLoadsBesideAPreloadedAllocator)
{
#ifdef BRENVIK_WORKER_SANITIZED
    GTEST_SKIP() << "the sanitizers' runtimes keep the allocation functions for themselves";
#endif
    TempDir dir;
    wxImage grey(300, 200, false);
    std::memset(grey.GetData(), 90, 300 * 200 * 3);
    const std::string path = dir / "grey.png";
    ASSERT_TRUE(grey.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    // Set after the picture is saved and kept to the end of the test, so the worker started below
    // falls within it.
    const ScopedWorkerPreload allocator(TAGGED_ALLOCATOR_LIBRARY);
    ReliefImage image;
    std::wstring message;
    EXPECT_EQ(LoadImageFileInWorker(path, image, message, bv::progress::Create()), ImageLoadOutcome::Loaded)
        << ToUtf8(message);
    EXPECT_EQ(image.GetWidth(), 300);
}

// What the picture's worker sends is outside input: a worker the file has
// corrupted, or any program in its place, may send any frame. Each lie ends
// the load as a worker that lied, and nothing of it is taken.
namespace {

// The kind is a plain char and not an ImageFrame, so that a test can also send kinds the
// enumeration lacks.
struct PictureFrame {
    char kind;
    std::string payload;
};

// The size goes out as the raw bytes of the struct, unchecked, so that zero, negative and huge
// sizes can be sent as well.
PictureFrame SizeFrame(std::int32_t width, std::int32_t height)
{
    const ImageFrameSize size{width, height};
    return {char(ImageFrame::Size), std::string(reinterpret_cast<const char*>(&size), sizeof size)};
}

// n counts bytes, not pixels: a picture of 2 x 3 needs 18.
PictureFrame PixelFrame(std::size_t n) { return {char(ImageFrame::Pixels), std::string(n, '\x7f')}; }

// A message of these bytes, as a worker's text: its length, then the bytes.
PictureFrame MessageFrame(const std::string& bytes)
{
    // The length is a 64-bit number in the machine's own byte order, so "abc" makes a payload of
    // 11 bytes.
    const std::uint64_t length = bytes.size();
    return {char(ImageFrame::Message), std::string(reinterpret_cast<const char*>(&length), sizeof length) + bytes};
}

// Picture and Refusal are the true and false of Finish; Lie stands for a WorkerSentNonsense thrown
// by either Take or Finish.
enum class Verdict { Picture, Refusal, Lie };

struct Received {
    Verdict answer;
    ReliefImage image;
    std::wstring message;
};

// Plays the part of the loader: takes the frames in order, then closes with the worker's ending. A
// lie may surface at a frame or only at the end, and both give the same verdict. Any other
// exception passes through and fails the test.
Received ReadPictureFrames(const std::vector<PictureFrame>& frames, bv::WorkerEnding ending)
{
    ImageWorkerAnswer answer;
    Received read{Verdict::Lie, {}, {}};
    try {
        for (const PictureFrame& frame : frames)
            answer.Take(frame.kind, frame.payload);
        // Finish writes straight into the result, so anything it filled in before throwing would
        // still be there for the tests to find.
        read.answer = answer.Finish(ending, read.image, read.message) ? Verdict::Picture : Verdict::Refusal;
    } catch (const bv::WorkerSentNonsense&) {
        read.answer = Verdict::Lie;
    }
    return read;
}

} // namespace

TEST(ImageWorkerAnswer, TheTwoAnswersAreTaken)
{
    // Pixel frames may be cut anywhere: 10 bytes end inside the fourth pixel, and the next 8
    // complete the 18 that 2 x 3 pixels need.
    const Received picture = ReadPictureFrames({SizeFrame(2, 3), PixelFrame(10), PixelFrame(8)}, bv::WorkerEnding::Finished);
    ASSERT_EQ(picture.answer, Verdict::Picture);
    EXPECT_EQ(picture.image.GetWidth(), 2);
    EXPECT_EQ(picture.image.GetHeight(), 3);
    const Received refusal =
        ReadPictureFrames({MessageFrame("File could not be opened \xC3\xA4.png")}, bv::WorkerEnding::Refused);
    ASSERT_EQ(refusal.answer, Verdict::Refusal);
    EXPECT_EQ(refusal.message, L"File could not be opened \u00E4.png");
}

TEST(ImageWorkerAnswer, EveryLieEndsTheLoadAndNothingIsTaken)
{
    using E = bv::WorkerEnding;
    // One byte short of a whole size. The 12 bytes of pixels sent after it would suit the 2 x 2
    // picture, so the length alone is wrong.
    std::string shortSize = SizeFrame(2, 2).payload;
    shortSize.pop_back();
    // Some cases sit right at a limit. The huge size makes 1.2e19 bytes, past a signed 64-bit
    // number, so the check must not overflow. The message longer than its frame states 3 bytes but
    // carries 2, as the cut at 10 leaves 8 of length and "ab". Among the bad letters, ED A0 80
    // would be the surrogate U+D800, F4 90 80 80 would be U+110000, one past the last code point,
    // and C0 AF is a slash spelt in two bytes.
    const struct {
        const char* name;
        std::vector<PictureFrame> frames;
        // In most cases the ending suits the frames, so that only the frames are at fault. In the
        // last group each frame is well formed, and the lie is in how they fit the ending: 11
        // bytes of the 12 for 2 x 2, or a message from a worker that says it finished.
        E ending;
    } cases[] = {
        {"a kind no task sends", {{'Z', "x"}}, E::Finished},
        {"a kind no task sends, after a picture", {SizeFrame(1, 1), PixelFrame(3), {'\0', ""}}, E::Finished},
        {"a size of the wrong length", {{char(ImageFrame::Size), shortSize}, PixelFrame(12)}, E::Finished},
        {"a size of no pixels", {SizeFrame(0, 5)}, E::Finished},
        {"a negative size", {SizeFrame(-4, 4), PixelFrame(48)}, E::Finished},
        {"a size past any picture read", {SizeFrame(2'000'000'000, 2'000'000'000)}, E::Finished},
        {"two sizes", {SizeFrame(1, 1), SizeFrame(1, 1), PixelFrame(3)}, E::Finished},
        {"pixels before the size", {PixelFrame(3), SizeFrame(1, 1)}, E::Finished},
        {"more pixels than the size", {SizeFrame(1, 1), PixelFrame(3), PixelFrame(1)}, E::Finished},
        {"more pixels in one frame", {SizeFrame(1, 1), PixelFrame(4)}, E::Finished},
        {"a message after a size", {SizeFrame(1, 1), MessageFrame("no")}, E::Refused},
        {"a frame after a message", {MessageFrame("no"), PixelFrame(3)}, E::Refused},
        {"two messages", {MessageFrame("no"), MessageFrame("no")}, E::Refused},
        {"an empty message", {MessageFrame("")}, E::Refused},
        {"a message longer than its frame", {{char(ImageFrame::Message), MessageFrame("abc").payload.substr(0, 10)}},
         E::Refused},
        {"a message cut inside a letter", {MessageFrame("a\xC3")}, E::Refused},
        {"a message far past a line", {MessageFrame(std::string(70000, 'a'))}, E::Refused},
        {"a message holding a NUL", {MessageFrame(std::string("a\0b", 3))}, E::Refused},
        {"a message holding a DEL", {MessageFrame("a\x7F")}, E::Refused},
        {"a message holding a C1 control", {MessageFrame("a\xC2\x85")}, E::Refused},
        {"a message holding half a letter", {MessageFrame("\xED\xA0\x80")}, E::Refused},
        {"a message past every letter", {MessageFrame("\xF4\x90\x80\x80")}, E::Refused},
        {"a message of an overlong letter", {MessageFrame("\xC0\xAF")}, E::Refused},
        {"a message of no UTF-8", {MessageFrame("\xFF")}, E::Refused},
        // The frames and the ending disagree.
        {"finished, no frames", {}, E::Finished},
        {"finished, part of the picture", {SizeFrame(2, 2), PixelFrame(11)}, E::Finished},
        {"finished with a message", {MessageFrame("no")}, E::Finished},
        {"refused, no frames", {}, E::Refused},
        {"refused after a whole picture", {SizeFrame(1, 1), PixelFrame(3)}, E::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Received read = ReadPictureFrames(c.frames, c.ending);
        EXPECT_EQ(read.answer, Verdict::Lie);
        // The verdict is not enough: a picture or text left behind by a rejected answer could
        // still be used by the caller.
        EXPECT_FALSE(read.image.IsOk());
        EXPECT_TRUE(read.message.empty());
    }
}
