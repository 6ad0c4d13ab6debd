#include "bv/JsonFaceLists.h"

#include "JsonListCursor.h"

namespace {

constexpr std::size_t kPollEvery = 1 << 14;

}  // namespace

const char* json_face_lists::Read(const char* begin, const char* end, int& id)
{
    bv::detail::JsonListCursor c(begin, end);
    std::vector<CFace2> faces;
    if (!c.Take('['))
        return nullptr;
    faces.reserve(ExpectedSize(read_.size()));
    if (!c.Take(']')) {
        do {
            CFace2 face;
            if (!c.Face(face))
                return nullptr;
            faces.push_back(face);
            if (faces.size() % kPollEvery == 0 && !Proceed(kPollEvery))
                return nullptr;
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
    // The moved-from slot stays in read_, so the ids of the other lists remain valid indices.
    faces = std::move(read_[static_cast<std::size_t>(found->second)]);
    placed_.erase(found);
    return true;
}
