/*
 * Asks the user where to write the output and with which post definition, then loads the
 * definition and opens the file. ScanPosts reads a folder's .con files into a sorted list,
 * ShowSaveDialog offers them as the file types of a save dialog, and the type picked decides the
 * definition. PromptForOutputFile runs the steps in order: scan, ask, load, open; an output that
 * already has its post is asked for a path only. LoadNamedPost loads a definition by file name
 * without a dialog. The last type and folder are kept in the preferences.
 */
#include "PostChooser.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <spdlog/spdlog.h>

#include "Preferences.h"
#include "PostsDir.h"
#include "bv/platform/FsPath.h"
#include "bv/str.h"
#include "camlib/GuiPlatform.h"
#include "camlib/Post.h"
#include "camlib/PostOutput.h"
#include "camlib/Translate.h"

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::wstring& folder)
{
    // With an error code the test answers false for a folder that is missing or cannot be read,
    // rather than throwing.
    std::error_code ec;
    return !folder.empty() && fs::is_directory(FsPath(folder), ec);
}

bool EndsWithCon(const std::wstring& name)
{
    // Without this the unsigned subtraction below would wrap for a short name and substr would
    // throw.
    if (name.size() < 4)
        return false;
    std::wstring ending = name.substr(name.size() - 4);
    ToLower(ending);
    return ending == L".con";
}

std::wstring WithSeparator(std::wstring folder)
{
    // An empty folder stays empty, so a name added to it does not turn into a path from the root.
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder;
}

// A "|" would shift every later pair of the filter list.
std::wstring FilterText(std::wstring text)
{
    std::replace(text.begin(), text.end(), L'|', L'_');
    return text;
}

// The definition files of the folder, in listing order.
std::vector<std::wstring> DefinitionNames(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    std::error_code ec;
    // An error ends the listing and keeps the names read so far; a folder that cannot be opened
    // gives an empty list.
    for (fs::directory_iterator it(FsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        std::wstring name = WidePath(it->path().filename());
        // The entry has its own error code, so one whose type cannot be read is skipped without
        // ending the loop.
        std::error_code typeError;
        if (EndsWithCon(name) && it->is_regular_file(typeError))
            names.push_back(std::move(name));
    }
    return names;
}

void SayNoPostConfiguration()
{
    GetPlatform()->MessageBox(bv::Translate("No post configuration specified - Toolpath canceled\n"),
                              bv::Translate("Error"));
}

int AskPostQuestion(const std::wstring& message, const std::wstring& caption)
{
    // A No becomes Cancel, so ShowSaveDialog can return it as its own answer.
    return GetPlatform()->YesNo(message, caption) ? kAnswerOK : kAnswerCancel;
}

}  // namespace

PostChooser::PostChooser(PostSaveDialog* dialogToUse) : dialog(dialogToUse)
{
    // A dialog passed in is not owned and must outlive the chooser; ownDialog keeps the one made
    // here alive.
    if (!dialog) {
        ownDialog = MakeToolkitSaveDialog();
        dialog = ownDialog.get();
    }
    GetPrefs().SetDefaultInt("LastPostIndex", 0);
}

PostChooser::~PostChooser() = default;

bool PostChooser::ScanPosts(const std::wstring& folder)
{
    // Cleared first, so a failed scan does not leave the entries of an earlier folder.
    entries.clear();
    if (!IsFolder(folder))
        return false;
    for (const std::wstring& name : DefinitionNames(folder)) {
        PostEntry entry;
        entry.path = WithSeparator(folder) + name;
        std::string text;
        // The text is shared by both reads and taken only on success. A failed read leaves its
        // field empty instead of picking up an earlier value, and the definition is still listed.
        if (Post::ReadDescription(entry.path, text))
            entry.description = ToWide(text);
        if (Post::ReadFileExtension(entry.path, text))
            entry.extension = ToWide(text);
        entries.push_back(std::move(entry));
    }
    // The path breaks ties, so "LastPostIndex" names the same definition every time.
    std::sort(entries.begin(), entries.end(), [](const PostEntry& a, const PostEntry& b) {
        return a.description != b.description ? a.description < b.description : a.path < b.path;
    });
    return true;
}

int PostChooser::ShowSaveDialog(const std::wstring& prompt)
{
    CPreferences& prefs = GetPrefs();
    prefs.SetDefaultInt("LastPostIndex", 0);
    int lastIndex = 0;
    prefs.GetInt("LastPostIndex", lastIndex);

    PostSaveDialog::Request request;
    // Each entry makes exactly one pair, which keeps filter index and entry index the same.
    // Entries "Mill A" with "nc" and "Mill B" with "tap" give "Mill A|*.nc|Mill B|*.tap".
    for (const PostEntry& entry : entries) {
        if (!request.filter.empty())
            request.filter += L"|";
        request.filter += FilterText(entry.description) + L"|*." + FilterText(entry.extension);
    }
    request.message = prompt;
    request.folder = initialDir;
    const int count = static_cast<int>(entries.size());
    // The stored index may come from a longer list: 7 with only 3 entries falls back to 0.
    request.filterIndex = lastIndex >= 0 && lastIndex < count ? lastIndex : 0;

    // Emptied before asking, so a cancelled dialog does not leave the path of an earlier call.
    filePath.clear();
    std::wstring chosenPath;
    int index = -1;
    if (dialog->Show(request, chosenPath, index) != kAnswerOK)
        return kAnswerCancel;
    prefs.SetInt("LastPostIndex", index);
    if (index < 0 || index >= count)
        return kAnswerCancel;

    const PostEntry& entry = entries[static_cast<std::size_t>(index)];
    postPath = entry.path;
    // An entry made by ShowSaveDialogForPost has no definition file to read warnings from.
    if (!postPath.empty()) {
        const std::string warnings = Post::ReadWarnings(postPath);
        if (!warnings.empty()) {
            const int answer = AskPostQuestion(ToWide(warnings), bv::Translate("Post Processor Warning"));
            if (answer != kAnswerOK)
                return answer;
        }
    }
    postExtension = entry.extension;
    filePath = chosenPath;

    // Only the last path component is searched for a dot, so one in a folder name does not count.
    // With the extension "nc", "/jobs.v2/part" becomes "/jobs.v2/part.nc", and "part.txt" becomes
    // "part.txt.nc".
    const std::size_t nameStart = filePath.find_last_of(L"/\\");
    const std::wstring name = nameStart == std::wstring::npos ? filePath : filePath.substr(nameStart + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos || name.substr(dot + 1) != postExtension)
        filePath += L"." + postExtension;

    // This comes after the extension is added, so the question is about the file that will really
    // be written.
    std::error_code ec;
    if (fs::exists(FsPath(filePath), ec))
        return AskPostQuestion(filePath + bv::Translate(" exists.  Overwrite?"), bv::Translate("Warning"));
    return kAnswerOK;
}

int PostChooser::ShowSaveDialogForPost(const std::wstring& prompt, const std::wstring& description,
                                       const std::wstring& extension)
{
    // The one entry replaces any scanned list and has no path, which marks its post as already
    // loaded.
    entries = {PostEntry{L"", description, extension}};
    return ShowSaveDialog(prompt);
}

bool CheckPostsFolder() { return CheckPostsFolder(GetPostsDir()); }

bool CheckPostsFolder(const std::wstring& folder)
{
    if (IsFolder(folder))
        return true;
    GetPlatform()->MessageBox(fmt::format(L"Cannot open post processor directory {}", folder),
                              bv::Translate("Error"));
    return false;
}

bool CheckPostDefinitions(const std::wstring& folder)
{
    // Only names are checked, not contents. A missing folder gives no names either and brings up
    // the same message.
    if (!DefinitionNames(folder).empty())
        return true;
    SayNoPostConfiguration();
    return false;
}

bool PromptForOutputFile(CPostOutput& output, std::wstring prompt)
{
    return PromptForOutputFile(output, std::move(prompt), GetPostsDir(), nullptr);
}

bool PromptForOutputFile(CPostOutput& output, std::wstring prompt, const std::wstring& postsFolder,
                         PostSaveDialog* dialog)
{
    if (prompt.empty())
        prompt = bv::Translate("Enter a filename");
    PostChooser chooser(dialog);
    // The result can be ignored: a failed scan leaves no entries, which is caught below when a
    // definition is needed.
    chooser.ScanPosts(postsFolder);
    std::wstring lastFolder;
    GetPrefs().GetString("LastSavePath", lastFolder);
    chooser.SetInitialDir(lastFolder);

    const bool wasLoaded = output.IsLoaded();
    // A prompt without a single file type would end in nothing written.
    if (!wasLoaded && chooser.GetEntries().empty()) {
        SayNoPostConfiguration();
        return false;
    }
    const int answer = wasLoaded ? chooser.ShowSaveDialogForPost(prompt, ToWide(output.GetDescription()),
                                                                 ToWide(output.GetFileExtension()))
                                 : chooser.ShowSaveDialog(prompt);
    if (answer != kAnswerOK || chooser.GetFilePath().empty())
        return false;

    if (!wasLoaded) {
        if (chooser.GetPostPath().empty()) {
            SayNoPostConfiguration();
            return false;
        }
        // Loading comes before opening, so a definition that fails returns before Open is called
        // on the chosen file.
        if (!output.Load(chooser.GetPostPath())) {
            // A definition failing without a text of its own is named instead.
            const std::wstring error = output.GetErrorMessage();
            GetPlatform()->MessageBox(
                bv::Translate("Error loading post processor:\n") + (error.empty() ? chooser.GetPostPath() : error),
                bv::Translate("Error"));
            return false;
        }
    }
    const std::wstring& filePath = chooser.GetFilePath();
    if (!output.Open(filePath)) {
        GetPlatform()->MessageBox(bv::Translate("The G-code file could not be written:") + L"\n" + filePath,
                                  bv::Translate("Error"));
        return false;
    }
    const std::size_t separator = filePath.find_last_of(L"/\\");
    // Remembered only once the file is open, as the folder the next prompt starts in:
    // "/jobs/part.nc" stores "/jobs".
    GetPrefs().SetString("LastSavePath", separator == std::wstring::npos ? L"" : filePath.substr(0, separator));
    return true;
}

bool LoadNamedPost(CPostOutput& output, const std::wstring& fileName)
{
    return LoadNamedPost(output, fileName, GetPostsDir());
}

bool LoadNamedPost(CPostOutput& output, const std::wstring& fileName, const std::wstring& postsFolder)
{
    if (!IsFolder(postsFolder))
        return false;
    // A name from a command's arguments must not reach a file outside the folder.
    if (fileName.find_first_of(L"/\\") != std::wstring::npos || fileName == L"." || fileName == L".." ||
        !EndsWithCon(fileName) || fileName.find(L'\0') != std::wstring::npos) {
        spdlog::warn("Refused post-processor name \"{}\"", ToUtf8(fileName));
        return false;
    }
    std::error_code ec;
    // The folder is resolved as well, so that both sides of the parent comparison below are free
    // of links.
    const fs::path folder = fs::canonical(FsPath(postsFolder), ec);
    if (ec)
        return false;
    // Links are followed here: a "a.con" in the folder that links elsewhere gets another parent
    // and is refused. A name that does not exist passes and is left to Load.
    const fs::path file = fs::weakly_canonical(folder / FsPath(fileName), ec);
    if (ec || file.parent_path() != folder) {
        spdlog::warn("Refused post-processor name \"{}\": outside the post folder", ToUtf8(fileName));
        return false;
    }
    return output.Load(WidePath(file));
}
