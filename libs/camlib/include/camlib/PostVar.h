#pragma once
// One named number of a post-processor definition: how it is printed (prefix,
// width and precision, scale) and whether an unchanged value is printed again.
// A definition reads "[NAME|mode|prefix|format|scale]": mode "@" (or nothing)
// hands the text out at every reference, "#" once per change.

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

class PostVar {
public:
    // No prefix, six decimals, scale 1, value 0, nothing to hand out.
    PostVar();
    // Throws bv::Exception when the definition cannot be read.
    explicit PostVar(const char* definition);

    // Why a definition was refused: its grammar, a scale that is no number or
    // zero, one so small that even the largest value prints as 0 (every word
    // would be 0), one that cannot write its words in kMostWordDigits, a
    // negative feed or speed, or one whose words step coarser than any machine
    // is driven (CoarsestStep).
    enum class Refusal { None, Definition, NoScale, Vanishing, Scale, Negative, Coarse };
    // The most digits a word may have: what a double holds. Beyond them the
    // digits a controller reads are noise.
    static constexpr int kMostWordDigits = std::numeric_limits<double>::digits10;

    // What a variable counts, which says how large its values grow: coordinates
    // and arc centres up to the largest travel, feeds up to the fastest feed,
    // the spindle up to the fastest speed a machine's settings accept.
    enum class Reach { Travel, Feed, Speed };
    static Reach ReachOf(std::string_view name);
    // Millimetres, millimetres per minute or turns per minute.
    static double LargestValue(Reach reach);
    // "travel", "feed" or "speed", as the refusal names it.
    static const char* ReachWord(Reach reach);
    // The largest change of an unscaled value that one step of the last
    // printed digit may stand for: a whole unit of travel (a machine told where
    // to go only to the nearest ten millimetres cuts nothing it was asked to),
    // a hundred units of feed or speed (a feed given per second, scaled by
    // 1/60 and printed whole, steps by 60).
    static double CoarsestStep(Reach reach);
    // The change of an unscaled value one step of the format's last digit
    // stands for at this scale.
    static double PrintedStep(double scale, std::string_view format);

    // False, leaving the variable as it was, for a definition that does not read.
    bool ReadFormat(std::string definition) { return Read(std::move(definition)) == Refusal::None; }
    // The same, saying why.
    Refusal Read(std::string definition);
    // Whether the variable's largest value (LargestValue), times the scale,
    // prints in the format as a finite number of at most kMostWordDigits digits,
    // not all of them zeros. A scale near the double's range prints "inf" or
    // hundreds of digits, one near zero writes every word as 0; motor steps per
    // inch (25400) need 12 digits at three decimals. Any scale between loads,
    // whole or not: one unit may be more than ten thousand of another
    // (millionths of an inch per millimetre).
    static bool WritesSaneWords(double scale, std::string_view format, Reach reach = Reach::Travel);
    // "+?0*[0-9](\.[0-9])?": an optional sign flag, zero padding, one width digit
    // and one precision digit.
    static bool ValidateNumFormat(const std::string& format);
    // "[+-]?[0-9]+(\.[0-9]+)?".
    static bool ValidateScale(const std::string& scale);

    // A modal variable given its unchanged value without force prints nothing,
    // once that value has been handed out: a value never handed out is printed
    // when it is given again.
    void Format(double newValue, bool force);
    void SetValue(double newValue) { Format(newValue, true); }
    // A modal variable hands a text out once; later calls give "" until it changes.
    const std::string& GetOutput();
    const std::string& Output(double newValue);
    const std::string& ForceOutput(double newValue);
    const std::string& GetForcedOutput() { return ForceOutput(value); }
    // The number a controller reads from the word printed for newValue, taken
    // back through the scale: the value as the format's rounding left it.
    // The value itself when the word is no finite number.
    double AsPrinted(double newValue) const;
    // The longest word (prefix and number) printed for a value within
    // [-largest, largest].
    std::size_t WidestWord(double largest) const;
    // The change of an unscaled value one step of the last printed digit stands for.
    double Step() const { return PrintedStep(scale, format); }
    const std::string& GetName() const { return name; }
    double GetValue() const { return value; }  // unscaled
    // The machine may no longer hold the value (a tool change, a program stop,
    // a new program): it is printed again at its next reference, whatever the mode.
    void Forget() { SetValue(value); }
    // The value itself, or, when a positive value would print as nothing but
    // zeros, the least positive value the variable prints (one unit of its
    // last decimal): a feed so slow that the definition cannot write it must
    // not reach the controller as a feed of zero.
    double NotPrintedAsZero(double newValue) const;

    // The names the start-up self-check uses for the same operations.
    void SetValue(double newValue, bool force) { Format(newValue, force); }
    void ForceValue(double newValue) { Format(newValue, true); }
    const std::string& TakeText() { return GetOutput(); }
    const std::string& OutputForced(double newValue) { return ForceOutput(newValue); }
    const std::string& RepeatValue() { return GetForcedOutput(); }

private:
    std::string text;
    std::string name;
    std::string prefix;
    std::string format;
    bool always = true;
    double scale = 1.0;
    double value = 0.0;
    bool consumed = true;
    // The current value has been handed out, so a modal variable may leave it out.
    bool stated = false;
};

// A number printed as the C library's printf prints it with "%" + format + "f" in
// the "C" locale, format being one that ValidateNumFormat accepts ("" for the bare
// "%f"); any locale gives the same text. Like printf it prints every integer digit
// of a large value (about 310 characters at most) and infinities and NaN as "inf",
// "-inf", "nan" and "-nan", padded with blanks.
std::string FormatPostNumber(double value, std::string_view format);
