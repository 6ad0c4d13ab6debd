// The start-up checks of lengths. They run before any document or worker thread
// exists, and leave the process default unit at millimetres.

#include "bv/dimension_selftest.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "bv/dimension.h"
#include "bv/str.h"

namespace {

bool Nearly(double a, double b) { return std::abs(a - b) < 1e-8; }

// Narrow or wide text from ASCII, so one list of steps serves both checks.
template <class Str>
Str Text(const char* s)
{
    return Str(s, s + std::char_traits<char>::length(s));
}

// The text form with the width under test.
template <class Str>
std::string Format(const Dimension& d, int decimals, bool withUnit)
{
    if constexpr (std::is_same_v<Str, std::wstring>)
        return ToUtf8(d.ToWString(decimals, withUnit));
    else
        return d.ToString(decimals, withUnit);
}

// A refused text leaves the length as it was.
template <class Str>
bool RefusesUnchanged(const char* text)
{
    Dimension d = Dimension::FromMM(7.0);
    return !d.FromString(Text<Str>(text), false) && d.IsMM() && d.GetValue() == 7.0;
}

// The cases every start runs. The wide check leaves out the two inch values
// with a comma separator (steps it never had).
template <class Str>
void LengthSteps(bool commaInches)
{
    const auto T = [](const char* s) { return Text<Str>(s); };

    BV_SELFCHECK(Dimension::InchToMM(1.0) == 25.4);
    BV_SELFCHECK(Nearly(Dimension::MMToInch(25.4), 1.0));
    Dimension u;
    BV_SELFCHECK(!u.IsSet());
    u.SetValue(1);
    BV_SELFCHECK(u.IsSet());

    Dimension d(Dimension::kInch, 1.0);
    BV_SELFCHECK(d.GetInch() == 1.0);
    BV_SELFCHECK(Nearly(d.GetMM(), 25.4));
    BV_SELFCHECK(Nearly(d.GetValue(), 1.0));
    BV_SELFCHECK(Format<Str>(d, 0, true) == "1 in");
    BV_SELFCHECK(Format<Str>(d, 3, false) == "1.000");
    BV_SELFCHECK(d.IsInch());
    d.ToMM();
    BV_SELFCHECK(Nearly(d.GetInch(), 1.0));
    BV_SELFCHECK(Nearly(d.GetMM(), 25.4));
    BV_SELFCHECK(Nearly(d.GetValue(), 25.4));
    BV_SELFCHECK(Format<Str>(d, 3, true) == "25.400 mm");
    BV_SELFCHECK(Format<Str>(d, 0, true) == "25 mm");
    BV_SELFCHECK(Format<Str>(d, 3, false) == "25.400");
    BV_SELFCHECK(d.IsMM());

    Dimension::SetDefaultUnit(true);
    d = Dimension();
    BV_SELFCHECK(d.IsInch());
    Dimension::SetDefaultUnit(false);
    d = Dimension();
    BV_SELFCHECK(d.IsMM());

    BV_SELFCHECK(d.FromString(T("1.0 IN "), false));
    BV_SELFCHECK(Nearly(d.GetInch(), 1.0) && d.IsInch());
    BV_SELFCHECK(d.FromString(T("1.023 INch "), false));
    BV_SELFCHECK(Nearly(d.GetInch(), 1.023) && d.IsInch());
    BV_SELFCHECK(d.FromString(T("  1.023mm "), false));
    BV_SELFCHECK(Nearly(d.GetMM(), 1.023) && d.IsMM());
    BV_SELFCHECK(d.FromString(T("  -1.023mm "), false));
    BV_SELFCHECK(Nearly(d.GetMM(), -1.023) && d.IsMM());
    BV_SELFCHECK(d.FromString(T("  .023mm "), false));
    BV_SELFCHECK(Nearly(d.GetMM(), 0.023) && d.IsMM());
    BV_SELFCHECK(d.FromString(T("  -1mm "), false));
    BV_SELFCHECK(Nearly(d.GetMM(), -1.0) && d.IsMM());
    BV_SELFCHECK(d.FromString(T("0.250000 in"), false));
    BV_SELFCHECK(Nearly(d.GetInch(), 0.25) && d.IsInch());
    BV_SELFCHECK(d.FromString(T("+0.250000 in"), false));
    BV_SELFCHECK(Nearly(d.GetInch(), 0.25) && d.IsInch());
    BV_SELFCHECK(d.FromString(T("+.250000 in"), false));
    BV_SELFCHECK(Nearly(d.GetInch(), 0.25) && d.IsInch());
    BV_SELFCHECK(d.FromString(T("-.250000 in"), false));
    BV_SELFCHECK(Nearly(d.GetInch(), -0.25) && d.IsInch());
    if (commaInches) {
        BV_SELFCHECK(d.FromString(T("+,250000 in"), false));
        BV_SELFCHECK(Nearly(d.GetInch(), 0.25) && d.IsInch());
        BV_SELFCHECK(d.FromString(T("-,250000 in"), false));
        BV_SELFCHECK(Nearly(d.GetInch(), -0.25) && d.IsInch());
    }
    d.ToMM();
    BV_SELFCHECK(!d.FromString(T("1.023"), false));
    BV_SELFCHECK(d.FromString(T("1.023"), true));
    BV_SELFCHECK(Nearly(d.GetMM(), 1.023) && d.IsMM());
    BV_SELFCHECK(d.FromString(T("198789"), true));
    BV_SELFCHECK(d.FromString(T("  198789  "), true));
    BV_SELFCHECK(!d.FromString(T("1.023 2mm"), false));
    BV_SELFCHECK(!d.FromString(T("1..023 2mm"), false));
    BV_SELFCHECK(!d.FromString(T("1.023 mn"), false));
    BV_SELFCHECK(!d.FromString(T(" - 1.023mm"), false));
    BV_SELFCHECK(d.FromString(T("1,023mm"), false));
}

// What callers rely on beyond the steps above: exact comparison in inches,
// no negative zero, the stored four-decimal form, a bare number keeping the
// unit, refusals leaving the length untouched, and the number reader.
template <class Str>
void FurtherCases()
{
    BV_SELFCHECK(!(Dimension::FromMM(25.4) == Dimension::FromInch(1.0)));
    BV_SELFCHECK(Dimension::FromMM(25.4).IsNear(Dimension::FromInch(1.0), 1e-8));
    BV_SELFCHECK(Format<Str>(Dimension::FromMM(-0.0001), 3, true) == "0.000 mm");
    BV_SELFCHECK(Format<Str>(Dimension::FromInch(0.1), -1, true) == "0.1000 in");

    Dimension inch = Dimension::FromInch(7.0);
    BV_SELFCHECK(inch.FromString(Text<Str>("  198789  "), true));
    BV_SELFCHECK(inch.IsInch() && inch.GetValue() == 198789.0);
    BV_SELFCHECK(RefusesUnchanged<Str>("1.023"));
    BV_SELFCHECK(RefusesUnchanged<Str>("1.023 mn"));
    BV_SELFCHECK(RefusesUnchanged<Str>("1.023 inches"));
    BV_SELFCHECK(RefusesUnchanged<Str>("1.023  mm"));
    BV_SELFCHECK(StringToDouble("2,5") == 2.5 && StringToDouble("abc") == 0.0);
}

template <class Str>
bool RunChecks(bool commaInches)
{
    LengthSteps<Str>(commaInches);
    FurtherCases<Str>();
    return true;
}

}  // namespace

bool tDimensionTest::Run() { return RunChecks<std::string>(true); }
bool tWDimensionTest::Run() { return RunChecks<std::wstring>(false); }

namespace bv {

void RegisterDimensionChecks()
{
    // Local statics: constructed in this order on the first call, destroyed at exit.
    static tDimensionTest narrow;
    static tWDimensionTest wide;
}

}  // namespace bv
