#pragma once
// The user's collection of cutting tools, kept in "tools.json" (lengths and rates in
// millimetres) and imported from the older binary "tools_v6.txt" when that cannot
// be loaded.

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CTool;
class json_value;
namespace bv {
class binary_file;
}

class CToolLibrary {
public:
    CToolLibrary() = default;

    int GetCount() const { return static_cast<int>(tools.size()); }
    bool IsValidIndex(int i) const { return i >= 0 && i < GetCount(); }
    // The library's own tool object, not a copy; empty for an index out of range.
    std::shared_ptr<CTool> GetTool(int i) const;

    // Why the library does not keep this tool: one that fails CTool::IsValid,
    // or one with a value outside the range the tool editors and a job file
    // hold it to, named with that range in the tool's unit. Nothing when it
    // keeps it.
    static std::optional<std::wstring> RefusalOf(const CTool& tool);
    // Appends a tool the library keeps (RefusalOf); false (nothing added)
    // otherwise.
    bool AddTool(const std::shared_ptr<CTool>& tool);
    bool Remove(int i);
    // Index of that very object, -1 when it is not in the library.
    int IndexOf(const std::shared_ptr<CTool>& tool) const;
    // Index of the first tool that is the same as this one by CTool::IsSame; -1 when
    // there is none.
    int FindIndex(const std::shared_ptr<CTool>& tool) const;
    // The library's tool the same as this one, or this one after offering it to
    // AddTool (returned even when it was refused as invalid).
    std::shared_ptr<CTool> FindOrAdd(const std::shared_ptr<CTool>& tool);

    // Loads the JSON file and remembers its path for Save. False, with an empty
    // library, when the file is missing, empty or unreadable, or its text is not a
    // JSON array. A file that holds something but not a tool array is the user's
    // data: it is moved aside (name ".bad-" and the time) with a logged message, so
    // that the next save cannot overwrite it; if it cannot be moved, saves to that
    // path are refused instead. A library some of whose tools are refused (an
    // earlier build kept tools the editors no longer make) loads the rest, and
    // the file as it was is copied beside it (".refused-" and the time) before a
    // save can replace it; GetLoadRefusals says which and where.
    bool LoadJSON(const std::wstring& path);
    // Imports the older binary file. Whatever its state, the library ends up usable:
    // a missing, short or corrupt file, or one without a valid tool, leaves the one
    // default 1/8-inch ball mill. Always true.
    bool Load(const std::wstring& path);
    // Writes the library to the path of the last LoadJSON, replacing the file only
    // once the new text is completely written. True without writing when no path
    // was loaded; false (logged) when the write failed or was refused.
    bool Save() const;

    const std::wstring& GetPath() const { return path; }

    // One line per tool the last load left out, naming the tool and why; empty
    // when every tool was kept (duplicates are not refusals).
    const std::vector<std::wstring>& GetLoadRefusals() const { return loadRefusals; }
    // Where the file with the refused tools was kept; empty when nothing was
    // refused or the copy could not be written (then saves are refused).
    const std::wstring& GetRefusedCopy() const { return refusedCopy; }

    // An array of the tools' JSON forms, in library order.
    json_value ToJSON() const;
    // Replaces the tools by the readable, kept and distinct items of an array,
    // each item left out named in GetLoadRefusals; false (library unchanged)
    // when the value is not an array.
    bool FromJSON(const json_value& value);

    // Reads one 96-byte record and appends its tool when the library keeps it.
    // False when the record could not be read completely; a complete but
    // unusable record is skipped (named in GetLoadRefusals) and answers true.
    bool ReadLegacyTool(bv::binary_file& file);

private:
    void MoveAsideUnreadableFile();
    void KeepRefusedFile(const std::string& text);

    std::vector<std::shared_ptr<CTool>> tools;
    std::wstring path;
    bool saveRefused = false;  // the unreadable file could not be moved aside
    std::vector<std::wstring> loadRefusals;
    std::wstring refusedCopy;
};
