#pragma once
// Text from outside the definition (file and folder names, tool and stock
// texts, comments) on its way into G-code. A controller must not act on any of
// it: GRBL takes "!", "~", "?", control-X and every byte above 127 out of the
// stream wherever they stand, comments included, and LinuxCNC acts on a
// comment that opens with MSG, DEBUG, PRINT, LOG..., PROBEOPEN... or ABORT. Nor
// may it make a line longer than a controller takes in: GRBL's receive buffer
// holds 128 bytes, line end included.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace post_text {

// The longest line written, before its line end (a carriage return and a line
// feed leave it within GRBL's 128 bytes with room to spare).
inline constexpr std::size_t kLongestLine = 120;

// Whether a controller acts on the byte wherever it stands in the stream.
bool IsRealtimeByte(unsigned char c);

// One character for each of the text's: itself when it is printable ASCII and
// neither a realtime byte, "(", ")", ";" nor commentChar; "_" otherwise. So the
// text can neither leave its line or comment nor reach the controller as a command.
std::string Insertable(std::wstring_view text, wchar_t commentChar);

// Lines of expanded text, with which of its bytes came from outside. Every
// line longer than kLongestLine loses the ends of its longest outside runs
// until it fits (the definition's own text and the numbers are kept), and a
// comment whose opening word a controller acts on, spelt at least in part by
// outside text, has its first outside letter turned into "_".
void FitOutsideText(std::string& text, const std::vector<bool>& outside);

}  // namespace post_text
