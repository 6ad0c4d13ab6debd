// The sizes of the picture settings dialog typed at the ends of their ranges,
// just inside them and at a value a seeded generator draws between, in
// millimetres and in inches, under a point-decimal and a comma-decimal
// convention, into the real dialog the image open command shows, and
// confirmed: the relief has the size typed, and its job, saved and opened
// again, is the same job without a notice; just inside the top end it writes
// the same program. One step past an end the dialog refuses it, naming the
// field. The ranges are written out from the dialog's description (no
// constant of the program's is used for them).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include "brenvik/ReliefModel.h"
#include "bv/str.h"
#include "dlgImageSettings.h"
#include "modal_hook.h"
#include "reopen_job_support.h"

namespace {

// A square picture, so that Y is X: black on the left, white on the right.
constexpr int kPictureSide = 24;

// A side is made at 2 mm at the least and a height range at 0.2 mm (the inch
// ends the least figures at or above them); none is larger than the largest
// machine's travel (10,000 mm, 393.7 in).
const ReopenFieldRule kPictureFields[] = {
    {nullptr, "X", 2, 10000, 0.08, 393.7, ReopenFieldRule::kLength, CdlgImageSettings::kXSizeId},
    {nullptr, "Y", 2, 10000, 0.08, 393.7, ReopenFieldRule::kLength, CdlgImageSettings::kYSizeId},
    {nullptr, "Z", 0.2, 10000, 0.008, 393.7, ReopenFieldRule::kLength, CdlgImageSettings::kZSizeId},
};

class PictureValuesReopenGui : public ReopenJobTest {
protected:
    void SetUp() override
    {
        ReopenJobTest::SetUp();
        wxImage picture(kPictureSide, kPictureSide);
        picture.SetRGB(wxRect(kPictureSide / 2, 0, kPictureSide / 2, kPictureSide), 255, 255, 255);
        ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    }

    // The picture opened with `text` typed into the field; true when OK closed
    // the settings and the relief was made.
    bool TypeAndConfirm(const ReopenFieldRule& rule, const std::string& text)
    {
        doc().MarkUnchanged();
        const auto before = doc().GetGeometry();
        platform().shown.clear();
        ModalRecorder::Get().Reset();
        bool closed = false;
        ModalRecorder::Get().drive = [&](wxDialog* shown) {
            auto* field = dynamic_cast<wxTextCtrl*>(shown->FindWindow(rule.id));
            ASSERT_NE(field, nullptr) << rule.name;
            // As typed: the other sizes follow it.
            field->SetValue(wxString::FromUTF8(text));
            closed = ConfirmedOrCancelled(shown);
        };
        RunCommandJson("open_image_file", R"({"filename": ")" + path + "\"}");
        CBrenvik::GetInstance().ClearQueue();
        relief = std::dynamic_pointer_cast<bvReliefModel>(doc().GetGeometry());
        if (!closed || !relief || doc().GetGeometry() == before)
            return false;
        // A small program of its own.
        job().AddMachineOp(ReopenSquareOperation(1, 0.5, 0));
        job().SetTolerance(0.1);
        return true;
    }

    // The relief's size along the field's axis, millimetres.
    double Kept(const ReopenFieldRule& rule) const
    {
        if (rule.id == CdlgImageSettings::kZSizeId)
            return relief->HeightAt(kPictureSide - 1, 0) - relief->HeightAt(0, 0);
        return relief->GetDx() * (relief->GetWidth() - 1);
    }

    TempDir dir;
    std::string path = dir / "picture.png";
    std::shared_ptr<bvReliefModel> relief;
};

TEST_F(PictureValuesReopenGui, WhatThePictureSettingsTakeReopensTheSame)
{
    const auto ruleOf = [](const ReopenFieldRule& rule) -> const ReopenFieldRule& { return rule; };
    TypeEveryValue(kPictureFields, ruleOf, [&](const ReopenFieldRule& rule, const ReopenTyped& typed,
                                               const std::string& text, bool inch) {
        const bool made = TypeAndConfirm(rule, text);
        if (!typed.inside)
            return ExpectRefusedNaming(made, Said(), rule.name);
        if (!TakenWithoutAWord(made, Said()))
            return;
        // A typed Y gives X, which the dialog shows to two decimals and reads
        // back on OK: the relief is as wide as X reads.
        const bool y = rule.id == CdlgImageSettings::kYSizeId;
        const double expected = (y ? std::round(typed.value * 100) / 100 : typed.value) * (inch ? 25.4 : 1.0);
        EXPECT_NEAR(Kept(rule), expected, 1e-6 * std::max(1.0, expected));
        ExpectReopensTheSame(inch, typed.nearTop);
    });
}

// The resolution while Allow Resize is ticked: at least one pixel a
// millimetre, and no more than makes a relief side of 90000 pixels or more
// (X times the resolution, cut to whole pixels). Typed with X at its largest,
// 10,000 mm or 393.7 in, that top end is 8.9 pixels a millimetre (9 gives
// 90000) and 228.6 pixels an inch (90000 / 393.7). A picture 90000 pixels
// across is shrunk by every resolution the field takes, so each one shows in
// the relief; 20 rows keep Y above a relief's least at that X.
constexpr int kWidePictureWidth = 90000, kWidePictureHeight = 20;
const ReopenFieldRule kResolutionField{nullptr,   "Pixels/MM", 1, 8.9, 25.4, 228.6, ReopenFieldRule::kNumber,
                                       CdlgImageSettings::kDensityId};
constexpr double kWideXMM = 10000, kWideXInch = 393.7;

TEST_F(PictureValuesReopenGui, TheResolutionTypedIsTheReliefsAndReopensTheSame)
{
    {
        wxImage picture(kWidePictureWidth, kWidePictureHeight);
        picture.SetRGB(wxRect(kWidePictureWidth / 2, 0, kWidePictureWidth / 2, kWidePictureHeight), 255, 255, 255);
        ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    }
    const ReopenFieldRule fields[] = {kResolutionField};
    const auto ruleOf = [](const ReopenFieldRule& rule) -> const ReopenFieldRule& { return rule; };
    TypeEveryValue(fields, ruleOf, [&](const ReopenFieldRule& rule, const ReopenTyped& typed,
                                       const std::string& text, bool inch) {
        doc().MarkUnchanged();
        const auto before = doc().GetGeometry();
        platform().shown.clear();
        ModalRecorder::Get().Reset();
        bool closed = false;
        const std::string x = ReopenTypedIn(fmt::format("{:.4f}", inch ? kWideXInch : kWideXMM), text.find(',') !=
                                                                                                     std::string::npos);
        ModalRecorder::Get().drive = [&](wxDialog* shown) {
            auto* resize = dynamic_cast<wxCheckBox*>(shown->FindWindow(CdlgImageSettings::kAllowResizeId));
            auto* xField = dynamic_cast<wxTextCtrl*>(shown->FindWindow(CdlgImageSettings::kXSizeId));
            auto* field = dynamic_cast<wxTextCtrl*>(shown->FindWindow(rule.id));
            ASSERT_TRUE(resize && xField && field);
            // As a user does it: resizing allowed, X typed, then the resolution.
            resize->SetValue(true);
            xField->SetValue(wxString::FromUTF8(x));
            field->SetValue(wxString::FromUTF8(text));
            closed = ConfirmedOrCancelled(shown);
        };
        RunCommandJson("open_image_file", R"({"filename": ")" + path + "\"}");
        CBrenvik::GetInstance().ClearQueue();
        relief = std::dynamic_pointer_cast<bvReliefModel>(doc().GetGeometry());
        const bool made = closed && relief && doc().GetGeometry() != before;
        if (!typed.inside)
            return ExpectRefusedNaming(made, Said(), inch ? "Pixels/Inch" : "Pixels/MM");
        if (!TakenWithoutAWord(made, Said()))
            return;
        // The picture shrunk to X times the resolution, cut to whole pixels.
        const double xMM = inch ? kWideXInch * 25.4 : kWideXMM;
        const double perMM = inch ? typed.value / 25.4 : typed.value;
        EXPECT_EQ(relief->GetWidth(), static_cast<int>(std::trunc(xMM * perMM)));
        EXPECT_NEAR(relief->GetDx() * (relief->GetWidth() - 1), xMM, 1e-6 * xMM);
        // The program is the sizes' test's: a relief tens of thousands of
        // pixels across takes minutes to calculate.
        ExpectReopensTheSame(inch, false);
    });
}

}  // namespace
