#pragma once
// A length together with its unit (inch or millimetre).

#include <iosfwd>
#include <string>

// Marks an unset length; also seeds minimum and maximum searches.
constexpr double BV_UNSET_VALUE = -1.23432101234321e308;

class Dimension {
public:
    static constexpr int kInch = 0;
    static constexpr int kMM = 1;

    Dimension();                       // default unit, unset
    Dimension(int unit, double value);  // a unit other than 0 or 1 becomes the default unit
    explicit Dimension(double value);   // default unit

    static Dimension Zero();
    static Dimension FromMM(double value);
    static Dimension FromInch(double value);

    bool IsSet() const { return val_ != BV_UNSET_VALUE; }
    bool IsMM() const { return unit_ == kMM; }
    bool IsInch() const { return unit_ == kInch; }
    int GetUnit() const { return unit_; }
    double GetValue() const { return val_; }
    void SetValue(double value) { val_ = value; }
    Dimension& SetMM(double value);
    Dimension& SetInch(double value);

    // Only the start-up self-checks call this; true gives inch, false millimetre.
    static void SetDefaultUnit(bool inch);
    static int GetDefaultUnit();

    // A unit code argument means millimetre when non-zero, inch when 0.
    static double InchToMM(double x);
    static double MMToInch(double x);
    static double Convert(double x, int from, int to);
    double GetMM() const;
    double GetInch() const;
    double GetValue(int unit) const;
    double GetValueIn(const Dimension& other) const;
    Dimension& ToMM();
    Dimension& ToInch();
    Dimension& ToUnit(int unit);
    Dimension& ToUnit(const Dimension& other);
    Dimension& ToMMIf(bool flag);
    Dimension& ToInchIf(bool flag);

    // The result takes the left operand's unit; the left operand must be set.
    Dimension operator+(const Dimension& o) const;
    Dimension& operator+=(const Dimension& o);
    Dimension operator-(const Dimension& o) const;
    Dimension operator*(const Dimension& o) const;
    double operator/(const Dimension& o) const;
    Dimension operator*(double s) const;
    Dimension operator/(double s) const;
    bool IsNear(const Dimension& other, double tolerance) const;

    // Exact comparisons in inches.
    bool operator==(const Dimension& o) const { return GetInch() == o.GetInch(); }
    bool operator!=(const Dimension& o) const { return GetInch() != o.GetInch(); }
    bool operator<(const Dimension& o) const { return GetInch() < o.GetInch(); }
    bool operator>(const Dimension& o) const { return GetInch() > o.GetInch(); }
    bool operator<=(const Dimension& o) const { return GetInch() <= o.GetInch(); }
    bool operator>=(const Dimension& o) const { return GetInch() >= o.GetInch(); }

    // decimals < 0: four decimals without rounding first (the stored form).
    std::string ToString(int decimals, bool withUnit) const;
    std::wstring ToWString(int decimals, bool withUnit) const;
    // Accepts "1.023 INch ", "-,25 in", ...; a bare number only with allowBare,
    // and then the unit stays. False leaves the object unchanged.
    bool FromString(std::string text, bool allowBare);
    bool FromString(std::wstring text, bool allowBare);

private:
    int unit_;
    double val_;
};

// True when the whole text is a number followed by a unit ("1 in", "2.5mm").
bool IsDimensionText(const std::string& text);
// The leading number of the text, with ',' or '.' as decimal separator; 0 when none.
double StringToDouble(std::string text);

std::ostream& operator<<(std::ostream& os, const Dimension& d);
