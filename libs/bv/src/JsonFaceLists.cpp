#include "bv/JsonFaceLists.h"

#include <cmath>
#include <limits>

#include "JsonArchiveRead.h"
#include "bv/json_decoder.h"

namespace {

class Cursor {
public:
    Cursor(const char* p, const char* end) : p_(p), end_(end) {}

    const char* Position() const { return p_; }

    void SkipWhite()
    {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
            ++p_;
    }

    // The character, after blanks; consumed when it is `c`.
    bool Take(char c)
    {
        SkipWhite();
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }

    bool TakeKey(char name)
    {
        if (!Take('"') || end_ - p_ < 2 || p_[0] != name || p_[1] != '"')
            return false;
        p_ += 2;
        return Take(':');
    }

    // A coordinate as the decoder and the point binding read it: finite and
    // within a float's range.
    bool Coordinate(double& out)
    {
        SkipWhite();
        if (p_ >= end_ || !(*p_ == '-' || (*p_ >= '0' && *p_ <= '9')))
            return false;
        out = JSON_ReadNumber(p_, end_);
        return bv::json_archive_detail::FitsFloat(out);
    }

    bool Point(Pointf& p)
    {
        double c[3];
        const char names[3] = {'x', 'y', 'z'};
        if (!Take('{'))
            return false;
        for (int i = 0; i < 3; ++i)
            if ((i > 0 && !Take(',')) || !TakeKey(names[i]) || !Coordinate(c[i]))
                return false;
        if (!Take('}'))
            return false;
        p = Pointf(::Point(c[0], c[1], c[2]));
        return true;
    }

    bool Face(CFace2& face)
    {
        Pointf p[4];
        if (!Take('['))
            return false;
        for (int i = 0; i < 4; ++i)
            if ((i > 0 && !Take(',')) || !Point(p[i]))
                return false;
        if (!Take(']'))
            return false;
        face = CFace2(::Point(p[0]), ::Point(p[1]), ::Point(p[2]), ::Point(p[3]));
        return true;
    }

private:
    const char* p_;
    const char* end_;
};

}  // namespace

const char* json_face_lists::Read(const char* begin, const char* end, int& id)
{
    Cursor c(begin, end);
    std::vector<CFace2> faces;
    if (!c.Take('['))
        return nullptr;
    if (!c.Take(']')) {
        do {
            CFace2 face;
            if (!c.Face(face))
                return nullptr;
            faces.push_back(face);
        } while (c.Take(','));
        if (!c.Take(']'))
            return nullptr;
    }
    id = static_cast<int>(read_.size());
    read_.push_back(std::move(faces));
    return c.Position();
}

void json_face_lists::Place(int id, const json_value& standIn)
{
    if (id >= 0 && static_cast<std::size_t>(id) < read_.size())
        placed_[&standIn] = id;
}

bool json_face_lists::Take(const json_value& standIn, std::vector<CFace2>& faces)
{
    const auto found = placed_.find(&standIn);
    if (found == placed_.end())
        return false;
    faces = std::move(read_[static_cast<std::size_t>(found->second)]);
    placed_.erase(found);
    return true;
}
