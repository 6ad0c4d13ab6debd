#include "bv/ProgressWatcher.h"

#include "bv/platform/thread_name.h"
#include "bv/progress.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace bv {

namespace {
// Status texts are wide; logs and thread names are UTF-8.
std::string Utf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t wc : text) {
        auto c = static_cast<uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = '?';
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}
} // namespace

void ProgressWatcher(std::weak_ptr<progress> watched, int intervalMs)
{
    const int interval = std::max(10, intervalMs);
    std::string name = "ProgressWatcher ";
    if (auto p = watched.lock())
        name += Utf8(p->GetText());
    ScopedThreadName threadName(name);

    int ticks = 0;
    bool active = false;
    for (;;) {
        auto p = watched.lock();
        if (!p || p->IsDone())
            return;
        if (!active)
            active = p->TakeActivity() || active;
        if (++ticks > 9) {
            if (!active)
                spdlog::info("Progress watcher for {} stalled", Utf8(p->GetText()));
            ticks = 0;
            active = false;
        }
        // The strong reference keeps the object alive for the whole tick.
        std::this_thread::sleep_for(std::chrono::milliseconds(interval / 10));
    }
}

} // namespace bv
