// Every picture and layout file the dialogs name is shipped, and the dialogs
// that show pictures through the toolkit get them at the size they lay out.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <wx/statbmp.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "Brenvik.h"
#include "app_test_support.h"
#include "commands/FlipPageValues.h"
#include "commands/SelectJobDialog.h"
#include "dialog_driver.h"
#include "modal_hook.h"

namespace fs = std::filesystem;

namespace {

const fs::path kImgDir = BRENVIK_IMG_SOURCE_DIR;

// The picture and layout files named by the application's code: every text
// literal that is just such a file name.
std::set<std::string> FilesNamedInCode()
{
    const std::regex literal(R"re("([A-Za-z0-9_.\-]+\.(png|xrc))")re");
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(kImgDir / ".." / ".." / "src")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
            names.insert((*it)[1].str());
    }
    return names;
}

void CollectBitmaps(const wxXmlNode* node, std::set<std::string>& out)
{
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (child->GetName() == "bitmap" || child->GetName() == "bitmap2")
            out.insert(child->GetNodeContent().Trim().Trim(false).utf8_string());
        CollectBitmaps(child, out);
    }
}

TEST(DialogPictures, EveryPictureAndLayoutTheCodeNamesIsShipped)
{
    std::set<std::string> named = FilesNamedInCode();
    // The dialogs known to show pictures must be among them, or the scan has gone blind.
    for (const char* known : {"job-3.png", "stock_box.png", "rb_checked.png", "select_job.xrc"})
        EXPECT_EQ(named.count(known), 1u) << known;
    for (const auto& entry : fs::directory_iterator(kImgDir)) {
        if (entry.path().extension() != ".xrc")
            continue;
        wxXmlDocument layout;
        ASSERT_TRUE(layout.Load(entry.path().string())) << entry.path();
        CollectBitmaps(layout.GetRoot(), named);
    }
    for (const std::string& name : named)
        EXPECT_TRUE(fs::is_regular_file(kImgDir / name)) << name << " is named but not in " << kImgDir;
}

class DialogPicturesGui : public AppTest {
protected:
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        AppTest::TearDown();
    }
};

// The pictures of a window, each with the size it is shown at, in pixels
// independent of the screen's density.
std::vector<wxSize> ShownPictures(wxWindow* window)
{
    std::vector<wxSize> sizes;
    std::function<void(wxWindow*)> walk = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren()) {
            if (auto* picture = dynamic_cast<wxStaticBitmap*>(child))
                sizes.push_back(picture->GetBitmap().IsOk() ? picture->ToDIP(picture->GetBitmap().GetSize())
                                                            : wxSize());
            walk(child);
        }
    };
    walk(window);
    return sizes;
}

TEST_F(DialogPicturesGui, JobTypeAndQuickFlipPagesShowEveryPictureAtItsLaidOutSize)
{
    // The job type dialog lays out 120 by 90 for each kind's picture.
    {
        auto* dialog = new SelectJobDialog(wxTheApp->GetTopWindow(), CBrenvik::GetInstance().GetDoc());
        const std::vector<wxSize> shown = ShownPictures(dialog);
        dialog->Destroy();
        ASSERT_EQ(shown.size(), 3u);
        for (const wxSize& size : shown)
            EXPECT_EQ(size, wxSize(120, 90));
    }
    std::vector<wxSize> shown;
    ModalRecorder::Get().drive = [&](wxDialog* page) {
        shown = ShownPictures(page);
        PressButton(page, wxID_CANCEL);
    };
    FlipStockValues stock;
    stock.stockSize = Point(60, 30, 20);
    EXPECT_FALSE(RunFlipStockPage(stock));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], wxSize(120, 90));

    FlipOpValues operations;
    EXPECT_FALSE(RunFlipOpPage(operations));
    ASSERT_EQ(shown.size(), 3u);
    for (const wxSize& size : shown)
        EXPECT_EQ(size, wxSize(120, 90));
}

}  // namespace
