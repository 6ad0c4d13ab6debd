#pragma once
// The user's settings: a JSON document read from "config.json" in the user data
// folder and written back by Save. The program's own settings are the members
// of "GLOBAL_PREFS"; the toolpath commands keep other members at the top level
// (reached through SetModified). Numbers are read and written independently of
// the locale. GUI thread only.

#include <string>

#include "Preferences.h"
#include "bv/dimension.h"
#include "bv/json.h"

class CPreferenceStore : public CPreferences {
public:
    CPreferenceStore() = default;
    // Saves first.
    ~CPreferenceStore() override;
    CPreferenceStore(const CPreferenceStore&) = delete;
    CPreferenceStore& operator=(const CPreferenceStore&) = delete;

    // Sets the path and reads the file. A missing file leaves the settings as
    // they are; a file that does not hold a JSON object is moved aside (so the
    // next save cannot destroy what the user had) and the user is told once.
    void Load(const std::wstring& path);
    // True without a path (nothing written). The file is replaced only once the
    // whole text is written; on failure an "Error" box is shown and false returned.
    bool Save();
    // Drops the path, keeping the settings: nothing is written from here on.
    void KeepInMemory() { path.clear(); }

    bool HasKey(const std::string& key) const override;
    void Remove(const std::string& key);
    // Deletes every remembered "Don't ask again" answer.
    void ClearDontAsk();
    static const char* DontAskPrefix() { return "dontask_"; }
    // Marks the store modified and hands out the whole document.
    json_value& SetModified();
    bool IsModified() const { return modified; }
    const std::wstring& GetPath() const { return path; }

    // Getters log a missing key and leave the value untouched when they answer false.
    bool GetBool(const std::string& key, bool& value) const override;
    bool GetInt(const std::string& key, int& value) const override;
    bool GetDouble(const std::string& key, double& value) const;
    bool GetString(const std::string& key, std::wstring& value) const override;
    bool GetStdString(const std::string& key, std::string& value) const;
    bool GetDimension(const std::string& key, Dimension& value) const;

    // Setters log a key they create, and store the value all the same.
    void SetBool(const std::string& key, bool value) override;
    void SetInt(const std::string& key, int value) override;
    void SetDouble(const std::string& key, double value);
    void SetString(const std::string& key, const std::wstring& value) override;
    void SetStdString(const std::string& key, const std::string& value);
    void SetDimension(const std::string& key, const Dimension& value);

    // Default setters store only when the key is missing.
    void SetDefaultBool(const std::string& key, bool value);
    void SetDefaultInt(const std::string& key, int value) override;
    void SetDefaultDouble(const std::string& key, double value);
    void SetDefaultString(const std::string& key, const std::wstring& value);
    void SetDefaultStdString(const std::string& key, const std::string& value);
    void SetDefaultDimension(const std::string& key, const Dimension& value);

private:
    // The stored member, or null (with the log line) when the key is missing.
    const json_value* Find(const std::string& key) const;
    // The member to write; the log line when logMissing and the key is new.
    json_value& Slot(const std::string& key, bool logMissing);
    template <class Write>
    void SetDefault(const std::string& key, Write write)
    {
        if (!HasKey(key))
            write(Slot(key, false));
    }

    json_value root;
    std::wstring path;
    bool modified = false;
};
