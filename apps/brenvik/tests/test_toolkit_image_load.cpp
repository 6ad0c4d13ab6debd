// Every way the program reads a picture file: as a relief, as one of its own
// pictures or as a texture. A hostile header is refused before any decoder
// sees it, whichever format and compression it uses; sound files still read.

#include <gtest/gtest.h>

#include <filesystem>

#include "AppFolders.h"
#include "ImageFiles.h"
#include "ToolkitImageLoad.h"
#include "bv/str.h"
#include "commands/ImageFileLoad.h"
#include "temp_dir.h"

TEST(ToolkitImageLoad, HostileFilesAreRefusedOnEveryPathAndSoundOnesRead)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "img");
    const struct {
        const char* file;
        std::string bytes;
        const wchar_t* message;  // empty: the file reads
    } cases[] = {
        {"fax_10000.tif", MakeBlankTiff(10000, 10000, 4, 0), L"fewer pixels than its header claims"},
        {"fax_14000.tif", MakeBlankTiff(14000, 14000, 4, 0), L"too many pixels"},
        {"lzw_10000.tif", MakeBlankTiff(10000, 10000, 5, 5000), L"fewer pixels than its header claims"},
        {"no_maxval.pgm", MakePgmWithoutMaxval(10000, 10000), L"File could not be oppened"},
        {"no_channels.psd", MakePsdWithoutChannels(10000, 10000), L"File could not be oppened"},
        {"comment.gif", MakeGifPaddedWithComment(10000, 10000, 40'000), L"fewer pixels than its header claims"},
        {"comments.jpg", MakeJpegPaddedWithComments(10000, 10000, 200'000), L"fewer pixels than its header claims"},
        // 2 x 2 to our decoder, 4000 x 3000 to the toolkit's.
        {"two_sizes.ppm", "P6 2 2 255\n4000 3000 255\n", L"fewer pixels than its header claims"},
        {"fax_2000.tif", MakeBlankTiff(2000, 2000, 4, 0), L""},
        {"deep.pgm", MakePnmSamples(5, 3, 16, 1), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dir.Write(std::string("img/") + c.file, c.bytes);
        const std::wstring path = ToWide(dir / (std::string("img/") + c.file));
        const bool loads = std::wstring(c.message).empty();
        ReliefImage image;
        std::wstring message;
        EXPECT_EQ(LoadImageFile(path, image, message), loads);
        EXPECT_EQ(image.IsOk(), loads);
        if (!loads) {
            EXPECT_NE(message.find(c.message), std::wstring::npos) << ToUtf8(message);
            EXPECT_NE(message.find(ToWide(c.file)), std::wstring::npos) << ToUtf8(message);
            // The program's own pictures and textures go through the same checks.
            EXPECT_FALSE(LoadCheckedImageFile(path).IsOk());
        }
    }
    const std::wstring saved = GetAppDir();
    SetAppDir(ToWide(dir.path().string() + "/"));
    EXPECT_FALSE(LoadImage("fax_10000.tif").IsOk());
    const wxImage blank = LoadImage("fax_2000.tif");
    SetAppDir(saved);
    ASSERT_TRUE(blank.IsOk());
    EXPECT_EQ(blank.GetWidth(), 2000);
    EXPECT_EQ(blank.GetHeight(), 2000);
}
