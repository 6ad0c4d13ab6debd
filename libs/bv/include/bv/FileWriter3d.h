#pragma once
// Streaming writers of triangle meshes: facets go in one at a time and make a
// binary STL file or an ASCII DXF file of 3DFACE entities; neither keeps the
// mesh in memory. A file is written beside its target under a temporary name
// and takes the target's place only when Close succeeds, so a writer dropped
// before Close, or one whose writing failed, leaves no partial file and the old
// file as it was.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "bv/platform/ReplacingFile.h"

struct Point;

namespace bv {

class FileWriter3d {
public:
    FileWriter3d() = default;
    FileWriter3d(const FileWriter3d&) = delete;
    FileWriter3d& operator=(const FileWriter3d&) = delete;
    // Discards a file that was not closed.
    virtual ~FileWriter3d();

    // Finishes a file still open first. False when the file cannot be created.
    virtual bool Open(const std::wstring& path);
    virtual bool IsOpen() const { return file.IsOpen(); }
    // False when no file is open or the facet could not be written. The normal
    // is written as given.
    virtual bool AddFacet(const Point& a, const Point& b, const Point& c, const Point& normal);
    // Completes the file and makes it lasting beside its target, which stays
    // as it was: the slow part of a large file's end, for a caller that puts
    // it in place once nothing can withdraw it. False (and no file) when no
    // file was open or any write failed.
    bool Seal();
    // Completes the file, sealing it first when it is not sealed yet, and puts
    // it in place; false (and no file) when no file was open or any write failed.
    virtual bool Close();

protected:
    virtual bool WriteStart() = 0;
    virtual bool WriteFacet(const Point& a, const Point& b, const Point& c, const Point& normal) = 0;
    virtual bool WriteEnd() = 0;
    bool Put(const void* data, std::size_t size);
    bool Put(const std::string& text) { return Put(text.data(), text.size()); }
    std::FILE* GetFile() const { return file.Handle(); }

private:
    ReplacingFile file;
};

// Binary STL: the 80-byte header "Brenvik Solid", the facet count, then 50 bytes
// per facet, all little-endian.
class STLWriter : public FileWriter3d {
protected:
    bool WriteStart() override;
    bool WriteFacet(const Point& a, const Point& b, const Point& c, const Point& normal) override;
    bool WriteEnd() override;

private:
    std::uint32_t count = 0;
};

// ASCII DXF with CR LF line ends: a fixed preamble, one 3DFACE per facet on
// layer "2", numbers with six decimals whatever the locale.
class DXFWriter : public FileWriter3d {
protected:
    bool WriteStart() override;
    bool WriteFacet(const Point& a, const Point& b, const Point& c, const Point& normal) override;
    bool WriteEnd() override;
};

// The writer for a file name's extension ("stl" or "dxf", any case; white space
// round the path ignored), not yet opened; null for any other name.
std::shared_ptr<FileWriter3d> CreateFileWriter3d(const std::wstring& path);

} // namespace bv
