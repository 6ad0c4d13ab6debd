#pragma once
// Reads the lists the writers give (points, faces) straight from a text:
// blanks, the structure and coordinates, nothing else.

#include "JsonArchiveRead.h"
#include "bv/Primitives.h"
#include "bv/json_decoder.h"

namespace bv::detail {

class JsonListCursor {
public:
    JsonListCursor(const char* p, const char* end) : p_(p), end_(end) {}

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

    // Twelve coordinates in a row, three a point.
    bool FlatPoints(Pointf* p)
    {
        for (int i = 0; i < 4; ++i) {
            double c[3];
            for (int k = 0; k < 3; ++k)
                if ((i + k > 0 && !Take(',')) || !Coordinate(c[k]))
                    return false;
            p[i] = Pointf(::Point(c[0], c[1], c[2]));
        }
        return true;
    }

    // A face as four point objects or, in the flat form, twelve coordinates.
    bool Face(CFace2& face)
    {
        Pointf p[4];
        if (!Take('['))
            return false;
        SkipWhite();
        if (p_ < end_ && *p_ != '{') {
            if (!FlatPoints(p))
                return false;
        } else {
            for (int i = 0; i < 4; ++i)
                if ((i > 0 && !Take(',')) || !Point(p[i]))
                    return false;
        }
        if (!Take(']'))
            return false;
        face = CFace2(::Point(p[0]), ::Point(p[1]), ::Point(p[2]), ::Point(p[3]));
        return true;
    }

private:
    const char* p_;
    const char* end_;
};

}  // namespace bv::detail
