#pragma once
// The narrow view of the preference store that the post-processor chooser and
// the display settings use. The application's store implements it; until it is
// installed, and in tests, an in-memory store answers.

#include <map>
#include <string>
#include <variant>

class CPreferences {
public:
    virtual ~CPreferences() = default;

    virtual bool HasKey(const std::string& key) const = 0;
    // Stores the value only when the key is missing.
    virtual void SetDefaultInt(const std::string& key, int value) = 0;
    // False, with the target unchanged, when the key is missing or holds another type.
    virtual bool GetInt(const std::string& key, int& value) const = 0;
    virtual bool GetBool(const std::string& key, bool& value) const = 0;
    virtual bool GetString(const std::string& key, std::wstring& value) const = 0;
    // Store the value and mark the store modified.
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetBool(const std::string& key, bool value) = 0;
    virtual void SetString(const std::string& key, const std::wstring& value) = 0;
};

// A store kept in memory only.
class MemoryPreferences : public CPreferences {
public:
    bool HasKey(const std::string& key) const override { return values.count(key) != 0; }
    void SetDefaultInt(const std::string& key, int value) override { values.emplace(key, value); }
    bool GetInt(const std::string& key, int& value) const override { return Get(key, value); }
    bool GetBool(const std::string& key, bool& value) const override { return Get(key, value); }
    bool GetString(const std::string& key, std::wstring& value) const override { return Get(key, value); }
    void SetInt(const std::string& key, int value) override { Set(key, value); }
    void SetBool(const std::string& key, bool value) override { Set(key, value); }
    void SetString(const std::string& key, const std::wstring& value) override { Set(key, value); }
    bool IsModified() const { return modified; }

private:
    using Value = std::variant<int, bool, std::wstring>;
    template <class T>
    bool Get(const std::string& key, T& out) const
    {
        const auto it = values.find(key);
        if (it == values.end() || !std::holds_alternative<T>(it->second))
            return false;
        out = std::get<T>(it->second);
        return true;
    }
    void Set(const std::string& key, Value value)
    {
        values[key] = std::move(value);
        modified = true;
    }

    std::map<std::string, Value> values;
    bool modified = false;
};

// The process-wide store: the installed one, or an in-memory store while none is.
CPreferences& GetPrefs();
// Installs the store (null returns to the in-memory one). Call it on the GUI
// thread before any worker starts.
void SetPrefs(CPreferences* store);
