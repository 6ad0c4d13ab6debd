#include "bv/JsonPointLists.h"

#include "JsonListCursor.h"
#include "bv/JsonArchive.h"
#include "bv/json.h"
#include "bv/json_array_reader.h"

namespace {

thread_local json_point_lists* currentPointLists = nullptr;
thread_local json_point_list_deferral* currentDeferral = nullptr;

}  // namespace

class json_point_lists::PathReader : public json_array_reader {
public:
    PathReader(std::vector<std::string> path, json_point_lists& owner)
        : json_array_reader(std::move(path)), owner_(owner)
    {
    }

    // Only the form the writers give: an Array of Objects of "x", "y" and "z"
    // in that order, coordinates that fit a float. Anything else is left to
    // the tree and to the binding's own checks.
    const char* Read(const char* begin, const char* end, int& id) override
    {
        bv::detail::JsonListCursor c(begin, end);
        std::vector<Pointf> points;
        if (!c.Take('['))
            return nullptr;
        if (!c.Take(']')) {
            do {
                Pointf p;
                if (!c.Point(p))
                    return nullptr;
                points.push_back(p);
                constexpr std::size_t kPollEvery = std::size_t(1) << 16;
                if (points.size() % kPollEvery == 0 && !Proceed(kPollEvery))
                    return nullptr;
            } while (c.Take(','));
            if (!c.Take(']'))
                return nullptr;
        }
        points.shrink_to_fit();
        // The readers of one owner share read_, so an id is unique across all its paths.
        id = static_cast<int>(owner_.read_.size());
        owner_.read_.push_back(std::move(points));
        return c.Position();
    }

    void Place(int id, const json_value& standIn) override
    {
        if (id >= 0 && static_cast<std::size_t>(id) < owner_.read_.size())
            owner_.placed_[&standIn] = static_cast<std::size_t>(id);
    }

private:
    json_point_lists& owner_;
};

json_point_lists::json_point_lists(const std::vector<std::vector<std::string>>& paths)
{
    for (const auto& path : paths)
        readers_.push_back(std::make_unique<PathReader>(path, *this));
}

json_point_lists::~json_point_lists() = default;

std::vector<json_array_reader*> json_point_lists::Readers()
{
    std::vector<json_array_reader*> out;
    for (const auto& reader : readers_)
        out.push_back(reader.get());
    return out;
}

bool json_point_lists::Take(const json_value& standIn, std::vector<Pointf>& points)
{
    const auto found = placed_.find(&standIn);
    if (found == placed_.end())
        return false;
    points = std::move(read_[found->second]);
    // A moved-from vector is only promised to be valid, so the swap makes sure the slot keeps
    // neither points nor memory. The slot itself stays, because other ids are indices into read_.
    std::vector<Pointf>().swap(read_[found->second]);
    placed_.erase(found);
    return true;
}

json_point_lists::Scope::Scope(json_point_lists& lists) : previous_(currentPointLists)
{
    currentPointLists = &lists;
}

// Scopes must end in the reverse order of their creation and on the same thread, or the restored
// pointer may name lists that are already gone.
json_point_lists::Scope::~Scope() { currentPointLists = previous_; }

bool TakeJsonPointList(const json_value& value, std::vector<Pointf>& points)
{
    return currentPointLists && currentPointLists->Take(value, points);
}

json_point_list_deferral::json_point_list_deferral(json_deferred& deferred)
    : deferred_(deferred), previous_(currentDeferral)
{
    currentDeferral = this;
}

json_point_list_deferral::~json_point_list_deferral() { currentDeferral = previous_; }

bool DeferJsonPointList(json_value& value, const std::vector<Pointf>& points)
{
    json_point_list_deferral* deferral = currentDeferral;
    if (!deferral)
        return false;
    value.SetArray();
    std::size_t* written = &deferral->written_;
    // The writer owns a copy of the points but counts through a pointer into the deferral, so the
    // deferral must still exist when the writer runs. The key is the address of value, which must
    // not move before then.
    deferral->deferred_.writers[&value] = [points, written](json_text_sink& sink, int level) {
        ++*written;
        return WritePointsPretty(sink, points, level);
    };
    ++deferral->lists_;
    deferral->points_ += points.size();
    return true;
}
