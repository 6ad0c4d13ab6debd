// The start-up checks of lengths. They run before any document or worker thread
// exists, and leave the process default unit at millimetres.

#include "bv/dimension_selftest.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "bv/dimension.h"
#include "bv/str.h"

namespace {

// Narrow or wide text from ASCII, so one table serves both checks.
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

template <class Str>
bool Accepts(const char* text, bool allowBare, int unit, double value)
{
    Dimension d(unit == Dimension::kInch ? Dimension::kMM : Dimension::kInch, 7.0);
    if (allowBare)
        d = Dimension(unit, 7.0);
    return d.FromString(Text<Str>(text), allowBare) && d.GetUnit() == unit && std::abs(d.GetValue() - value) < 1e-12;
}

template <class Str>
bool Refuses(const char* text)
{
    Dimension d = Dimension::FromMM(7.0);
    return !d.FromString(Text<Str>(text), false) && d.IsMM() && d.GetValue() == 7.0;
}

template <class Str>
bool RunChecks()
{
    bool ok = true;
    auto check = [&ok](bool c) { ok = ok && c; };

    Dimension::SetDefaultUnit(true);
    check(Dimension().IsInch() && !Dimension().IsSet());
    Dimension::SetDefaultUnit(false);
    check(Dimension().IsMM());

    check(Dimension::InchToMM(1.0) == 25.4);
    check(!(Dimension::FromMM(25.4) == Dimension::FromInch(1.0)));
    check(Dimension::FromMM(25.4).IsNear(Dimension::FromInch(1.0), 1e-8));

    Dimension inch(Dimension::kInch, 1.0);
    check(Format<Str>(inch, 0, true) == "1 in" && Format<Str>(inch, 3, false) == "1.000");
    inch.ToMM();
    check(Format<Str>(inch, 3, true) == "25.400 mm" && Format<Str>(inch, 0, true) == "25 mm");
    check(std::abs(inch.GetInch() - 1.0) < 1e-8);
    check(Format<Str>(Dimension::FromMM(-0.0001), 3, true) == "0.000 mm");
    check(Format<Str>(Dimension::FromInch(0.1), -1, true) == "0.1000 in");

    check(Accepts<Str>("1.0 IN ", false, Dimension::kInch, 1.0));
    check(Accepts<Str>("1.023 INch ", false, Dimension::kInch, 1.023));
    check(Accepts<Str>("  1.023mm ", false, Dimension::kMM, 1.023));
    check(Accepts<Str>("  -1.023mm ", false, Dimension::kMM, -1.023));
    check(Accepts<Str>("  .023mm ", false, Dimension::kMM, 0.023));
    check(Accepts<Str>("+,250000 in", false, Dimension::kInch, 0.25));
    check(Accepts<Str>("-,250000 in", false, Dimension::kInch, -0.25));
    check(Accepts<Str>("1,023mm", false, Dimension::kMM, 1.023));
    check(Accepts<Str>("  198789  ", true, Dimension::kMM, 198789.0));
    check(Refuses<Str>("1.023"));
    check(Refuses<Str>("1.023 2mm"));
    check(Refuses<Str>("1..023 2mm"));
    check(Refuses<Str>("1.023 mn"));
    check(Refuses<Str>(" - 1.023mm"));
    check(Refuses<Str>("1.023 inches"));
    check(Refuses<Str>("1.023  mm"));

    check(StringToDouble("2,5") == 2.5 && StringToDouble("abc") == 0.0);

    Dimension::SetDefaultUnit(false);
    return ok;
}

}  // namespace

bool tDimensionTest() { return RunChecks<std::string>(); }
bool tWDimensionTest() { return RunChecks<std::wstring>(); }
