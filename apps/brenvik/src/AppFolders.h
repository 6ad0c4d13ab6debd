#pragma once
// Where the application's own files and the user's files live, the version
// texts, and the application's images. Every folder text ends with "/".

#include <string>

#include <wx/datetime.h>
#include <wx/image.h>

// Start-up stores the folder the program runs from (with its trailing "/").
void SetAppDir(const std::wstring& dir);
std::wstring GetAppDir();
std::wstring GetImgDir();
std::wstring GetDocsDir();
std::wstring GetSamplesDir();
// The toolkit's per-user folder for the application's name.
std::wstring GetUserDataDir();
std::wstring GetMachinesDir();
// Makes the folder (not its parents) with the given mode when it is missing; false when it cannot.
bool CreateFolderIfMissing(const std::wstring& dir, unsigned mode);

// An image from the images folder, or an image that is not IsOk() (with a log line).
wxImage LoadImage(const std::string& name);

std::wstring GetVersionString();
wxDateTime GetBuildDate();
std::string GetGettingStartedUrl();

// Whether polygon models find their feature edges.
void SetShowGeometryEdges(bool show);
bool GetShowGeometryEdges();
