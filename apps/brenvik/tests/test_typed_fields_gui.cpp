// Numbers typed into the real dialogs key by key, as a user types them: every
// text of the shared hostile set (and the forms people write numbers in
// elsewhere) is either wholly a number of the user's decimal convention within
// the field's range, stored as that number, or refused with words that name
// the field, the dialog staying open. Tried under the point-decimal locale the
// tests run in and under a comma-decimal one.

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include "commands/dlgProgramZero3A.h"
#include "dialog_driver.h"
#include "hostile_numbers.h"
#include "job_setup_support.h"
#include "modal_hook.h"
#include "ui_actions.h"

namespace {

// The texts every field is tried with.
std::vector<std::string> TypedTexts()
{
    std::vector<std::string> texts;
    for (const HostileNumber& h : HostileNumbers())
        texts.push_back(h.text);
    for (const char* more : {"1e999", "3/4", "1.500,5", "12,5", "1,500", "12.5", "1e-320", "2e", "- 5",
                             "+3", ".5", "5."})
        texts.push_back(more);
    return texts;
}

// The oracle, written from the rule and not from the reader: the whole text
// (blanks around it aside) a decimal number with the locale's separator and an
// optional exponent, read by the C library in the "C" locale; finite, and zero
// or a normal double. A unit word is no part of a plain number.
std::optional<double> OracleNumber(const std::string& text, char separator)
{
    const std::string s = separator == ',' ? "," : "\\.";
    const std::regex number("\\s*[+-]?([0-9]+(" + s + "[0-9]*)?|" + s + "[0-9]+)([eE][+-]?[0-9]+)?\\s*");
    if (!std::regex_match(text, number))
        return std::nullopt;
    std::string c = text;
    for (char& ch : c)
        if (ch == separator)
            ch = '.';
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    errno = 0;
    const double value = std::strtod(c.c_str(), nullptr);
    const bool overflowed = errno == ERANGE;
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (overflowed || !std::isfinite(value) || (value != 0 && !std::isnormal(value)))
        return std::nullopt;
    return value == 0 ? 0.0 : value;
}

// Sends each character to the field as the native control does: a key press
// and then its character, each through the field's own handlers (its
// validator's and its dialog's among them); a character no handler swallows is
// written where the caret is.
void TypeKeyByKey(wxTextCtrl* field, const std::string& text)
{
    field->SetFocus();
    field->SelectAll();
    field->Remove(0, field->GetLastPosition());
    for (char c : text) {
        const auto code = static_cast<unsigned char>(c);
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
        press.m_uniChar = code;
        press.SetEventObject(field);
        press.SetId(field->GetId());
        if (field->GetEventHandler()->ProcessEvent(press))
            continue;
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.m_uniChar = code;
        key.SetEventObject(field);
        key.SetId(field->GetId());
        if (!field->GetEventHandler()->ProcessEvent(key))
            field->WriteText(wxString(c));
    }
}

// One numeric field of a dialog a command opens.
struct TypedField {
    const char* command;
    std::function<wxTextCtrl*(wxDialog*)> find;
    const wchar_t* name;  // what a refusal must name
    double min, max;      // the field's range, millimetres
    std::function<double()> stored;  // what the job holds after OK
    std::function<double(double)> kept = [](double typed) { return typed; };
};

// Words somebody shown since `from` that name the field.
bool Named(std::size_t recorded, std::size_t boxes, const std::wstring& name)
{
    for (std::size_t i = recorded; i < ScriptedPlatform::Get().shown.size(); ++i)
        if (ScriptedPlatform::Get().shown[i].message.find(name) != std::wstring::npos)
            return true;
    for (std::size_t i = boxes; i < ModalRecorder::Get().shown.size(); ++i)
        if (ModalRecorder::Get().shown[i].message.find(name) != std::wstring::npos)
            return true;
    return false;
}

class TypedFieldsGui : public JobSetupTest {
protected:
    void SetUp() override
    {
        JobSetupTest::SetUp();
        ModalRecorder::Get().Reset();
        SetStock(Point(-5, -5, -4), Point(45, 35, 10));
        prefs.SetBool("DisplayMM", true);
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        JobSetupTest::TearDown();
    }

    // Every text into the field, one dialog for as long as it refuses them.
    void TryEveryText(const TypedField& field, char separator)
    {
        const std::vector<std::string> texts = TypedTexts();
        std::size_t next = 0;
        while (next < texts.size()) {
            std::optional<std::size_t> accepted;
            ModalRecorder::Get().drive = [&](wxDialog* dialog) {
                wxTextCtrl* control = field.find(dialog);
                ASSERT_NE(control, nullptr) << field.command;
                for (; next < texts.size(); ++next) {
                    const std::string& text = texts[next];
                    const std::size_t recorded = ScriptedPlatform::Get().shown.size();
                    const std::size_t boxes = ModalRecorder::Get().shown.size();
                    TypeKeyByKey(control, text);
                    EXPECT_EQ(control->GetValue().utf8_string(), text) << "every key is kept as typed";
                    PressButton(dialog, wxID_OK);
                    if (!dialog->IsModal()) {
                        accepted = next++;
                        return;
                    }
                    EXPECT_TRUE(Named(recorded, boxes, field.name))
                        << "'" << text << "' refused without naming " << ToUtf8(field.name);
                    const auto oracle = OracleNumber(text, separator);
                    EXPECT_FALSE(oracle && *oracle >= field.min && *oracle <= field.max)
                        << "'" << text << "' is a number in range and was refused";
                }
                PressButton(dialog, wxID_CANCEL);
            };
            RunCommandJson(field.command);
            if (!accepted)
                break;
            const std::string& text = texts[*accepted];
            const auto oracle = OracleNumber(text, separator);
            ASSERT_TRUE(oracle && *oracle >= field.min && *oracle <= field.max)
                << "'" << text << "' was taken though it is no number within range";
            EXPECT_NEAR(field.stored(), field.kept(*oracle), 1e-9) << "'" << text << "'";
        }
    }

    std::vector<TypedField> Fields()
    {
        const auto zeroField = [](int id) {
            return [id](wxDialog* d) { return dynamic_cast<wxTextCtrl*>(d->FindWindow(id)); };
        };
        return {
            {"setmaxdepth", [](wxDialog* d) { return dynamic_cast<wxTextCtrl*>(d->FindWindow("tcDepth_")); },
             L"Max Depth", -kMaxSetupLengthMM, kMaxSetupLengthMM, [] { return job().GetMaxDepth(); },
             [](double typed) { return std::abs(typed); }},
            {"SetProgramZero3a", zeroField(ID_ZERO_X_FIELD), L"X", -kMaxSetupPositionMM, kMaxSetupPositionMM,
             [] { return job().GetProgramZero().x; }},
            {"SetProgramZero3a", zeroField(ID_ZERO_Y_FIELD), L"Y", -kMaxSetupPositionMM, kMaxSetupPositionMM,
             [] { return job().GetProgramZero().y; }},
            {"SetProgramZero3a", zeroField(ID_ZERO_Z_FIELD), L"Z", -kMaxSetupPositionMM, kMaxSetupPositionMM,
             [] { return job().GetProgramZero().z; }},
        };
    }
};

// Runs its body under a comma-decimal locale, as a user whose environment
// names it starts the program.
class CommaDecimalUser {
public:
    CommaDecimalUser()
    {
        const char* all = std::getenv("LC_ALL");
        hadAll = all != nullptr;
        if (all)
            savedAll = all;
        savedC = std::setlocale(LC_ALL, nullptr);
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        // The program keeps its own numbers in "C", as it does at start-up.
        std::setlocale(LC_NUMERIC, "C");
    }
    ~CommaDecimalUser()
    {
        if (hadAll)
            setenv("LC_ALL", savedAll.c_str(), 1);
        else
            unsetenv("LC_ALL");
        std::setlocale(LC_ALL, savedC.c_str());
    }
    bool active = false;

private:
    bool hadAll = false;
    std::string savedAll, savedC;
};

}  // namespace

TEST(TypedNumberOracle, AgreesWithTheFiguresOfTheRule)
{
    EXPECT_FALSE(OracleNumber("1e999", '.'));
    EXPECT_FALSE(OracleNumber("1e-320", '.'));
    EXPECT_FALSE(OracleNumber("1,500", '.'));
    EXPECT_FALSE(OracleNumber("3/4", '.'));
    EXPECT_FALSE(OracleNumber("1.500,5", ','));
    EXPECT_EQ(OracleNumber("12,5", ','), 12.5);
    EXPECT_EQ(OracleNumber("-0", '.'), 0.0);
}

TEST_F(TypedFieldsGui, EveryTextIsANumberInRangeOrRefusedNamingTheField)
{
    for (const TypedField& field : Fields()) {
        SCOPED_TRACE(ToUtf8(field.name));
        TryEveryText(field, '.');
    }
}

TEST_F(TypedFieldsGui, UnderACommaLocaleTheCommaIsTheSeparatorAndThePointIsRefused)
{
    CommaDecimalUser user;
    if (!user.active)
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    for (const TypedField& field : Fields()) {
        SCOPED_TRACE(ToUtf8(field.name));
        TryEveryText(field, ',');
    }
}

// The figure a user met: "1e999" typed on the keyboard into Max Depth stored 1999.
TEST_F(TypedFieldsGui, ANumberTooLargeTypedOnTheKeyboardIsRefusedNotShortened)
{
    const double before = job().GetMaxDepth();
    std::wstring shown;
    bool stayed = false;
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow("tcDepth_"));
        ASSERT_TRUE(WaitUntilShown(dialog));
        ASSERT_TRUE(FocusWindow(field));
        field->SelectAll();
        TypeText("1e999");
        shown = field->GetValue().ToStdWstring();
        PressButton(dialog, wxID_OK);
        stayed = dialog->IsModal();
        if (stayed)
            PressButton(dialog, wxID_CANCEL);
    };
    RunCommandJson("setmaxdepth");
    EXPECT_EQ(shown, L"1e999");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(job().GetMaxDepth(), before);
    ASSERT_FALSE(platform().shown.empty());
    EXPECT_EQ(platform().shown.back().message, L"Max Depth must be between '0.000' and '10000.000'");
}
