/*
 * Checks what a worker sent before the rest of the program uses it. WorkerPayload's methods
 * measure each length against left_, the bytes not yet taken, and throw through WorkerLied on a
 * mismatch. IsWorkerText and AsWorkerText both walk a text by LetterAt, but the first refuses a
 * bad byte where the second replaces it.
 */
#include "bv/platform/WorkerFrameReading.h"

namespace bv {

namespace {

// A code point a worker's text may hold.
bool TextLetter(std::uint32_t code)
{
    if (code < 0x20)
        return code == '\n' || code == '\t';
    if (code >= 0x7F && code <= 0x9F)
        return false;
    // Surrogates are no characters of their own, so UTF-8 may not encode them.
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// The bytes of the letter a worker's text may hold at `i`, or 0 where none
// begins (a byte of no UTF-8 letter, an overlong form, a control character).
std::size_t LetterAt(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t more = 0;
    std::uint32_t code = lead;
    std::uint32_t least = 0;
    // The lead bytes left out could begin only overlong forms (0xC0, 0xC1) or codes past 0x10FFFF
    // (0xF5 and up).
    if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        code = lead & 0x07;
        least = 0x10000;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        code = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        code = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0x80) {
        return 0;
    }
    // Callers keep i below the size, so the subtraction cannot wrap; a letter cut off by the
    // text's end is none.
    if (text.size() - i <= more)
        return 0;
    for (std::size_t k = 1; k <= more; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // For E2 82 AC the code goes 0x2, 0x82, 0x20AC, which is above the least for three bytes,
        // 0x800.
        code = (code << 6) | (next & 0x3F);
    }
    return code >= least && TextLetter(code) ? more + 1 : 0;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

} // namespace

bool IsWorkerText(std::string_view text)
{
    for (std::size_t i = 0, n = 0; i < text.size(); i += n)
        if ((n = LetterAt(text, i)) == 0)
            return false;
    return true;
}

std::string AsWorkerText(std::string_view text)
{
    std::string made;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = LetterAt(text, i);
        const std::string_view letter = n ? text.substr(i, n) : kReplacement;
        // Stops before a letter that would not fit whole, so the cut never splits one.
        if (made.size() + letter.size() > kMostWorkerTextBytes)
            break;
        made += letter;
        // After a bad byte only that byte is skipped: a letter may begin at the next.
        i += n ? n : 1;
    }
    return made;
}

void WorkerLied(const char* what) { throw WorkerSentNonsense(what); }

std::string WorkerPayload::Text()
{
    const auto n = Get<std::uint64_t>();
    // Judged before the string is made, so a false length allocates nothing.
    if (n > kMostWorkerTextBytes || n > left_)
        WorkerLied("a text longer than any line");
    std::string text(static_cast<std::size_t>(n), '\0');
    Bytes(text.data(), text.size());
    if (!IsWorkerText(text))
        WorkerLied("a text that is no text: not UTF-8, or holding control characters");
    return text;
}

std::size_t WorkerPayload::Count(std::size_t itemSize)
{
    const auto n = Get<std::uint64_t>();
    // Dividing cannot overflow as n * itemSize could: with 40 bytes left and items of 16, at most
    // 2 pass. itemSize must not be 0.
    if (n > left_ / itemSize)
        WorkerLied("a count past the frame's end");
    return static_cast<std::size_t>(n);
}

void WorkerPayload::End() const
{
    if (left_ != 0)
        WorkerLied("a frame longer than what it holds");
}

void WorkerPayload::Bytes(void* to, std::size_t n)
{
    if (n > left_)
        WorkerLied("a frame that ended too soon");
    // An empty frame may hold no bytes at all: nothing to copy from.
    if (n == 0)
        return;
    std::memcpy(to, at_, n);
    at_ += n;
    left_ -= n;
}

} // namespace bv
