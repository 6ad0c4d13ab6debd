/*
 * Checks number formats, scales, variable output and the trimming of blanks against fixed
 * examples, then builds a Post to see that its built-in texts read. The groups do not depend on
 * one another, but the steps inside PrintedValues must keep their order.
 */
#include "camlib/PostSelfCheck.h"

#include <string>
#include <utility>

#include "bv/selftest.h"
#include "bv/str.h"
#include "camlib/Post.h"
#include "camlib/PostVar.h"

namespace {

void FormatsAndScales()
{
    for (const char* format : {"1.3", "+1.3", "1", "+1"})
        BV_SELFCHECK(PostVar::ValidateNumFormat(format));
    // Only zeros may stand before the single width digit, which rules out "10", and a point takes
    // exactly one digit after it, which rules out "+1.03".
    for (const char* format : {"+10.3", "10", "+10", "+1.03", "10a", "+a1"})
        BV_SELFCHECK(!PostVar::ValidateNumFormat(format));
    for (const char* scale : {"1", "1.0", "1.00", "11.0", "-11.0", "+11.0", "-11", "+11"})
        BV_SELFCHECK(PostVar::ValidateScale(scale));
    // A scale needs a digit on both sides of its point, and a sign alone is no number.
    for (const char* scale : {"-", "+", "1.", ".1", "."})
        BV_SELFCHECK(!PostVar::ValidateScale(scale));
}

// One variable through every definition, so each step also proves what the
// variable keeps from the one before (its last value).
void PrintedValues()
{
    PostVar pv;
    std::string out;
    BV_SELFCHECK(pv.ReadFormat("[X|@|Y|1.3|1]"));
    out = pv.Output(1);
    BV_SELFCHECK(out == "Y1.000");
    out = pv.Output(2);
    BV_SELFCHECK(out == "Y2.000");
    out = pv.Output(2);
    BV_SELFCHECK(out == "Y2.000");
    pv.ReadFormat("[FR|@|FR|1.0|1.0]");

    // The value is still 2 from the "@" steps, so 1 counts as a change under "#" and is written.
    BV_SELFCHECK(pv.ReadFormat("[X|#||1.2|1]"));
    out = pv.Output(1);
    BV_SELFCHECK(out == "1.00");
    out = pv.Output(1);
    BV_SELFCHECK(out == "");
    out = pv.Output(2);
    BV_SELFCHECK(out == "2.00");
    pv.SetValue(2, false);
    out = pv.TakeText();
    BV_SELFCHECK(out == "");
    // Forcing writes the word although 2 is already the last value.
    pv.ForceValue(2);
    out = pv.TakeText();
    BV_SELFCHECK(out == "2.00");
    out = pv.RepeatValue();
    BV_SELFCHECK(out == "2.00");
    out = pv.OutputForced(2);
    BV_SELFCHECK(out == "2.00");
    // The forced word counts as written, so a plain output of the same value stays empty.
    out = pv.Output(2);
    BV_SELFCHECK(out == "");

    BV_SELFCHECK(pv.ReadFormat("[X|#| X|+1.2|1]"));
    out = pv.Output(1);
    BV_SELFCHECK(out == " X+1.00");
    out = pv.Output(1);
    BV_SELFCHECK(out == "");
    out = pv.Output(2);
    BV_SELFCHECK(out == " X+2.00");

    // An empty scale field reads as 1.
    BV_SELFCHECK(pv.ReadFormat("[X|#| X|+1.2|]"));
    out = pv.Output(1);
    BV_SELFCHECK(out == " X+1.00");
    out = pv.Output(1);
    BV_SELFCHECK(out == "");
    out = pv.Output(2);
    BV_SELFCHECK(out == " X+2.00");

    // The scale applies only to the printed number: 1 becomes -10.00, while the test for a repeat
    // compares the unscaled values. With "+" in the format, -2 gives +20.00.
    BV_SELFCHECK(pv.ReadFormat("[X|#| X|+1.2|-10]"));
    out = pv.Output(1);
    BV_SELFCHECK(out == " X-10.00");
    out = pv.Output(1);
    BV_SELFCHECK(out == "");
    out = pv.Output(2);
    BV_SELFCHECK(out == " X-20.00");
    out = pv.Output(-2);
    BV_SELFCHECK(out == " X+20.00");
}

void Trimming()
{
    // Blanks inside the text stay, as in "8 9"; line feeds at the ends go like spaces and tabs.
    const std::pair<const char*, const char*> cases[] = {
        {"  89\t", "89"}, {"\t89 ", "89"},    {"  8 9", "8 9"}, {"89\t ", "89"},
        {"\n89\t ", "89"}, {"89\t \n", "89"}, {" 1", "1"},      {"1 ", "1"},
    };
    for (const auto& [text, trimmed] : cases) {
        std::string ts = text;
        Trim(ts);
        BV_SELFCHECK(ts == trimmed);
    }
}

}  // namespace

bool PostSelfCheck()
{
    FormatsAndScales();
    PrintedValues();
    Trimming();
    // Its built-in variables and templates are read from text; they must read.
    { Post post; }
    return true;
}
