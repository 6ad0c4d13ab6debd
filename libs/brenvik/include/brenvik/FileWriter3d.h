#pragma once
// Mesh writers: facets go in one at a time and make a binary STL file or an
// ASCII DXF file of 3DFACE entities. A file is written beside its target under
// a temporary name and takes the target's place only when Close succeeds, so a
// writer dropped before Close, or one whose writing failed, leaves no partial
// file and the old file as it was.

#include <cstdio>
#include <string>

struct Point;

namespace bv {

class FileWriter3d {
public:
    FileWriter3d() = default;
    FileWriter3d(const FileWriter3d&) = delete;
    FileWriter3d& operator=(const FileWriter3d&) = delete;
    // Discards a file that was not closed.
    virtual ~FileWriter3d();

    // False when the file cannot be created.
    bool Open(const std::wstring& path);
    bool IsOpen() const { return file != nullptr; }
    // False when no file is open or the facet could not be written.
    bool AddFacet(const Point& a, const Point& b, const Point& c, const Point& normal);
    // Completes the file and puts it in place; false (and no file) when any
    // write failed.
    bool Close();

protected:
    virtual bool WriteStart() = 0;
    virtual bool WriteFacet(const Point& a, const Point& b, const Point& c, const Point& normal) = 0;
    virtual bool WriteEnd() = 0;
    bool Put(const void* data, std::size_t size);
    std::FILE* GetFile() const { return file; }

private:
    void Discard();

    std::FILE* file = nullptr;
    std::string target;
    std::string temp;
    bool failed = false;
};

// Binary STL: an 80-byte header, the facet count, then 50 bytes per facet.
class STLWriter : public FileWriter3d {
protected:
    bool WriteStart() override;
    bool WriteFacet(const Point& a, const Point& b, const Point& c, const Point& normal) override;
    bool WriteEnd() override;

private:
    unsigned count = 0;
};

// ASCII DXF: one ENTITIES section of 3DFACE entities on layer 0.
class DXFWriter : public FileWriter3d {
protected:
    bool WriteStart() override;
    bool WriteFacet(const Point& a, const Point& b, const Point& c, const Point& normal) override;
    bool WriteEnd() override;
};

} // namespace bv
