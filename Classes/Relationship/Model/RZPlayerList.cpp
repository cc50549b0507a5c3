/*
 * Gives three kinds of list one reading by position. A list passed as a shared pointer is held,
 * not copied, so its size and positions may change between calls. items and find go through size
 * and operator[], which wrap the entry's pointer in a new RZPlayerItem; the work record itself is
 * shared.
 */
#include <Relationship/Model/RZPlayerList.h>

#include <algorithm>

RZPlayerList::RZPlayerList(std::vector<RZPlayerItem> own)
{
    // A list of its own keeps only items that hold a record.
    own.erase(std::remove_if(own.begin(), own.end(), [](const RZPlayerItem& i) { return !RZPlayerItems::isValid(i); }), own.end());
    m_list = std::make_shared<std::vector<RZPlayerItem>>(std::move(own));
}

RZPlayerList::RZPlayerList(WorkLists shared) : m_list(std::move(shared)) {}

RZPlayerList::RZPlayerList(FollowWorks shared) : m_list(std::move(shared)) {}

size_t RZPlayerList::size() const
{
    return std::visit([](const auto& list) -> size_t { return list ? list->size() : 0; }, m_list);
}

RZPlayerItem RZPlayerList::operator[](size_t i) const
{
    return std::visit([i](const auto& list) -> RZPlayerItem {
        // The bounds are checked against the list as it is now, so a position kept from before a
        // removal gives an empty item.
        if (!list || i >= list->size())
            return RZPlayerItem();
        return RZPlayerItem((*list)[i]);
    }, m_list);
}

std::vector<RZPlayerItem> RZPlayerList::items() const
{
    std::vector<RZPlayerItem> out;
    out.reserve(size());
    for (size_t i = 0; i < size(); ++i)
        out.push_back((*this)[i]);
    return out;
}

const void* RZPlayerList::recordOf(const RZPlayerItem& item)
{
    return std::visit([](const auto& p) -> const void* { return p.get(); }, item);
}

std::optional<size_t> RZPlayerList::find(const void* record) const
{
    if (!record)
        return std::nullopt;
    // Compares record addresses, not work ids; if a record is listed twice, the first position
    // wins.
    for (size_t i = 0; i < size(); ++i)
        if (recordOf((*this)[i]) == record)
            return i;
    return std::nullopt;
}

bool RZPlayerList::isList(const WorkLists& list) const
{
    // Compares the vector's identity, not its contents. A list built from items by value sits in
    // another alternative and never matches.
    auto held = std::get_if<WorkLists>(&m_list);
    return list && held && *held == list;
}

bool RZPlayerList::isList(const FollowWorks& list) const
{
    auto held = std::get_if<FollowWorks>(&m_list);
    return list && held && *held == list;
}
