#pragma once
// Choosing the post-processor definition and the G-code file before G-code is
// saved: the definitions of the post folder listed by their descriptions, one
// save-dialog filter each, the warning and overwrite questions, loading the
// chosen definition and opening the file.

#include <memory>
#include <string>
#include <vector>

#include "PostSaveDialog.h"

class CPostOutput;

struct PostEntry {
    std::wstring path;
    std::wstring description;
    std::wstring extension;  // without the dot
};

class PostChooser {
public:
    // dialog null: the toolkit's save dialog.
    explicit PostChooser(PostSaveDialog* dialog = nullptr);
    ~PostChooser();

    // The "*.con" files of the folder (any letter case, plain files, no
    // sub-folders), sorted by description and, for equal descriptions, by path.
    // False when the folder does not exist.
    bool ScanPosts(const std::wstring& folder);
    void SetInitialDir(const std::wstring& folder) { initialDir = folder; }
    // kAnswerOK or kAnswerCancel.
    int ShowSaveDialog(const std::wstring& prompt);
    // The same over a single entry without path: a definition already loaded.
    int ShowSaveDialogForPost(const std::wstring& prompt, const std::wstring& description,
                              const std::wstring& extension);
    const std::wstring& GetFilePath() const { return filePath; }
    const std::wstring& GetPostPath() const { return postPath; }
    const std::vector<PostEntry>& GetEntries() const { return entries; }

private:
    std::vector<PostEntry> entries;
    std::wstring postPath;
    std::wstring filePath;
    std::wstring initialDir;
    std::wstring postExtension;
    std::unique_ptr<PostSaveDialog> ownDialog;
    PostSaveDialog* dialog;
};

// True when the post folder exists; otherwise says so in a message box.
bool CheckPostsFolder();
bool CheckPostsFolder(const std::wstring& folder);
// True when the folder holds a definition; otherwise says that no post
// configuration was specified, since no G-code can be written.
bool CheckPostDefinitions(const std::wstring& folder);

// Chooses a definition (unless the output has one loaded) and a file, loads the
// definition and opens the file. True when the output is open and ready; every
// false answer but a cancel or a refused question has said why.
bool PromptForOutputFile(CPostOutput& output, std::wstring prompt);
// The same over another post folder and dialog.
bool PromptForOutputFile(CPostOutput& output, std::wstring prompt, const std::wstring& postsFolder,
                         PostSaveDialog* dialog);

// Loads the definition of that name from the post folder. Only a bare file name
// ending in ".con" that stays inside the folder is accepted.
bool LoadNamedPost(CPostOutput& output, const std::wstring& fileName);
bool LoadNamedPost(CPostOutput& output, const std::wstring& fileName, const std::wstring& postsFolder);
