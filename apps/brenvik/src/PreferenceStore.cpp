/*
 * Keeps settings in one JSON document in memory, filled by Load and written out whole by Save.
 * Typed getters go through Find, which only reads; setters and default setters go through Slot,
 * which creates what is missing and marks the store modified. A successful Save clears that mark,
 * and the path set by Load decides whether Save writes at all.
 */
#include "PreferenceStore.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "PrintfTranslation.h"
#include "bv/fileutil.h"
#include "bv/platform/FsPath.h"
#include "bv/str.h"

namespace {

constexpr const char* kGlobal = "GLOBAL_PREFS";

void LogMissing(const std::string& key) { spdlog::info("Preference {} can't be read (Doesn't exist)", key); }

// Keeps a settings file that cannot be used under a name of its own, so that
// the next save does not replace what the user had.
void MoveAside(const std::wstring& path)
{
    // The stamp is in UTC: a file config.json set aside on 2 January 2030 at 03:04:05 becomes
    // config.json.bad-20300102-030405, and if that name is taken, the same with -2, then -3.
    const std::string stamp = fmt::format("{:%Y%m%d-%H%M%S}", fmt::gmtime(std::time(nullptr)));
    std::wstring aside = path + L".bad-" + ToWide(stamp);
    // With an error code, exists answers false on failure, which ends the search for a free name.
    // The rename then sets the code afresh, so the test after it sees the rename's outcome alone.
    std::error_code error;
    // A rename would replace an earlier copy made in the same second.
    for (int n = 2; std::filesystem::exists(FsPath(aside), error); ++n)
        aside = path + L".bad-" + ToWide(stamp) + L"-" + std::to_wstring(n);
    std::filesystem::rename(FsPath(path), FsPath(aside), error);
    if (error) {
        spdlog::info("The preferences file {} is not well-formed and could not be moved aside: {}", ToUtf8(path),
                     error.message());
        return;
    }
    spdlog::info("The preferences file {} is not well-formed; it was kept as {}", ToUtf8(path), ToUtf8(aside));
    wxMessageBox(wxString::Format(TranslatePrintf("Your settings file could not be read. It was kept as\n%s\n"
                                                  "and the default settings are used."),
                                  wxString(aside)),
                 wxGetTranslation("Preferences"), wxOK | wxCENTRE | wxICON_WARNING, nullptr);
}

}  // namespace

// Writes whenever a path is set, even if nothing was modified. A failed write opens a message box,
// so the store has to be destroyed while the toolkit can still show one.
CPreferenceStore::~CPreferenceStore() { Save(); }

void CPreferenceStore::Load(const std::wstring& file)
{
    path = file;
    if (path.empty()) {
        modified = false;
        return;
    }
    // The path stays set when the read fails, so a later Save writes the file there.
    std::string text;
    if (!ReadFileToString(path, text))
        return;
    // Parsed into a separate value, so that a malformed file leaves the settings in root
    // untouched.
    json_value parsed;
    std::wstring error;
    if (!parsed.Parse(text, error) || !parsed.IsObject()) {
        spdlog::info("ERROR: the preferences JSON document is not well-formed");
        MoveAside(path);
        return;
    }
    root = std::move(parsed);
    modified = false;
}

bool CPreferenceStore::Save()
{
    if (path.empty())
        return true;
    std::string text;
    root.WritePretty(text);
    if (!WriteStringToFile(path, text)) {
        wxMessageBox(wxGetTranslation("Coudn't open preferences file for writing"), wxGetTranslation("Error"),
                     wxOK | wxCENTRE, nullptr);
        return false;
    }
    // Reached only after a successful write; a failed one leaves the store marked as modified.
    modified = false;
    return true;
}

bool CPreferenceStore::HasKey(const std::string& key) const { return root.Get(kGlobal).HasMember(key); }

void CPreferenceStore::Remove(const std::string& key)
{
    // Returning here keeps a request for an absent key from marking the store modified.
    if (!HasKey(key))
        return;
    root[kGlobal].RemoveMember(key);
    modified = true;
}

void CPreferenceStore::ClearDontAsk()
{
    const json_value& global = root.Get(kGlobal);
    // The keys are gathered first, because removing members while walking them by index would
    // shift the rest and skip some.
    std::vector<std::string> doomed;
    const std::string prefix = DontAskPrefix();
    for (int i = 0; i < global.MemberCount(); ++i)
        if (global.GetKey(i).rfind(prefix, 0) == 0)
            doomed.push_back(global.GetKey(i));
    for (const std::string& key : doomed)
        Remove(key);
}

json_value& CPreferenceStore::SetModified()
{
    // Marked when the reference is handed out, not when it is written through. A caller that keeps
    // the reference across a Save has to call this again before changing more.
    modified = true;
    return root;
}

const json_value* CPreferenceStore::Find(const std::string& key) const
{
    if (!HasKey(key)) {
        LogMissing(key);
        return nullptr;
    }
    // Points into root, so it is good only until the document is next changed or reloaded.
    return &root.Get(kGlobal).Get(key);
}

json_value& CPreferenceStore::Slot(const std::string& key, bool logMissing)
{
    // Checked before the member is created below, since afterwards the key would no longer count
    // as missing.
    if (logMissing && !HasKey(key))
        LogMissing(key);
    if (!root.IsObject())
        root.SetObject();
    json_value& global = root[kGlobal];
    // A group that is missing or holds another type becomes an object before a member is added.
    if (!global.IsObject())
        global.SetObject();
    modified = true;
    return global[key];
}

bool CPreferenceStore::GetBool(const std::string& key, bool& value) const
{
    const json_value* v = Find(key);
    return v && v->GetBool(value, true);
}

bool CPreferenceStore::GetInt(const std::string& key, int& value) const
{
    const json_value* v = Find(key);
    return v && v->GetLong(value, true);
}

bool CPreferenceStore::GetDouble(const std::string& key, double& value) const
{
    const json_value* v = Find(key);
    return v && v->GetDouble(value, true);
}

bool CPreferenceStore::GetString(const std::string& key, std::wstring& value) const
{
    const json_value* v = Find(key);
    return v && v->GetString(value, true);
}

bool CPreferenceStore::GetStdString(const std::string& key, std::string& value) const
{
    const json_value* v = Find(key);
    return v && v->GetString(value, true);
}

bool CPreferenceStore::GetDimension(const std::string& key, Dimension& value) const
{
    const json_value* v = Find(key);
    return v && v->GetDimension(value, true);
}

// The setters mark the store modified even when the new value equals the stored one.
void CPreferenceStore::SetBool(const std::string& key, bool value) { Slot(key, true).SetBool(value); }
void CPreferenceStore::SetInt(const std::string& key, int value) { Slot(key, true).SetLong(value); }
void CPreferenceStore::SetDouble(const std::string& key, double value) { Slot(key, true).SetDouble(value); }
void CPreferenceStore::SetString(const std::string& key, const std::wstring& value) { Slot(key, true).SetString(value); }
void CPreferenceStore::SetStdString(const std::string& key, const std::string& value) { Slot(key, true).SetString(value); }
void CPreferenceStore::SetDimension(const std::string& key, const Dimension& value) { Slot(key, true).SetDimension(value); }

// The lambda runs only if the key is missing; storing a default logs nothing but does mark the
// store modified.
void CPreferenceStore::SetDefaultBool(const std::string& key, bool value)
{
    SetDefault(key, [&](json_value& v) { v.SetBool(value); });
}
void CPreferenceStore::SetDefaultInt(const std::string& key, int value)
{
    SetDefault(key, [&](json_value& v) { v.SetLong(value); });
}
void CPreferenceStore::SetDefaultDouble(const std::string& key, double value)
{
    SetDefault(key, [&](json_value& v) { v.SetDouble(value); });
}
void CPreferenceStore::SetDefaultString(const std::string& key, const std::wstring& value)
{
    SetDefault(key, [&](json_value& v) { v.SetString(value); });
}
void CPreferenceStore::SetDefaultStdString(const std::string& key, const std::string& value)
{
    SetDefault(key, [&](json_value& v) { v.SetString(value); });
}
void CPreferenceStore::SetDefaultDimension(const std::string& key, const Dimension& value)
{
    SetDefault(key, [&](json_value& v) { v.SetDimension(value); });
}
