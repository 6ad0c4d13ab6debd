#pragma once
// XPM pictures read from their text by the toolkit's decoder, without its file
// reader: that reader gathers the picture's strings by copying each over the
// text before it with a copy whose ends must not overlap, which they do once a
// string is longer than the text it lands on. The strings are gathered here,
// as the byte gate counts them, into a buffer of their own, and the decoder
// reads the picture from its lines in memory.

#include <cstddef>
#include <string_view>

#include <wx/image.h>

// The toolkit's test: the file starts "/* XPM */".
bool IsXpmText(const unsigned char* data, std::size_t size);

// The picture the text describes; an invalid image when its values line does
// not read, it holds fewer strings than that line asks for, or the decoder
// refuses them.
wxImage ReadXpmText(std::string_view text);
