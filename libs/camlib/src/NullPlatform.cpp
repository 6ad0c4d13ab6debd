/*
 * Stands in for a user interface by printing dialogs to standard output and answering at once, so
 * no call waits for a person. Yes/no questions get yes, requests for a value are refused with
 * false, and tool selection hands back the tool it was given.
 */
#include "camlib/NullPlatform.h"

#include <cstdio>
#include <initializer_list>

#include "bv/str.h"

namespace {

// The console takes UTF-8 whatever the locale says.
void Print(std::initializer_list<std::wstring> parts)
{
    // The line is built whole, then written and flushed, so it is out even if the program stops
    // abruptly afterwards. fwrite takes the length, so a zero character does not cut a message
    // short.
    std::string line;
    for (const std::wstring& part : parts)
        line += ToUtf8(part);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

void NullPlatform::Error(std::wstring message)
{
    MessageBox(std::move(message), L"Error");
}

void NullPlatform::Warning(std::wstring message)
{
    MessageBox(std::move(message), L"Warning");
}

void NullPlatform::MessageBox(std::wstring message, std::wstring title)
{
    Print({title, L":", message});
}

bool NullPlatform::YesNo(std::wstring message, std::wstring title)
{
    Print({L"YES/NO Dialog: ", title, L":", message});
    return true;
}

// False means no value was entered; the caller's variable keeps what it held.
bool NullPlatform::GetDouble(std::wstring prompt, double&, double, double, std::wstring)
{
    Print({L"Get Double Dialog: ", prompt});
    return false;
}

bool NullPlatform::GetDimension(std::wstring prompt, Dimension&, double, double, double, double)
{
    Print({L"Get Dimension Dialog: ", prompt});
    return false;
}

bool NullPlatform::GetLong(std::wstring prompt, int&, int, int)
{
    Print({L"Get Long Dialog: ", prompt});
    return false;
}

bool NullPlatform::GetText(std::wstring prompt, std::wstring&)
{
    Print({L"Get Text Dialog: ", prompt});
    return false;
}

bool NullPlatform::ShowWebPage(std::string, std::wstring, bool, int, int)
{
    return false;
}

std::shared_ptr<CTool> NullPlatform::SelectTool(std::shared_ptr<CTool> current)
{
    return current;
}
