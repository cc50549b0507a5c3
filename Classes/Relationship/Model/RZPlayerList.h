#pragma once
// The player's list of works. The feed and the discover pages hand the player their own list
// object, so a like, a comment count or a removal made on either side is seen by the other; the
// openers that hand a list by value (a banner's one work, a fixed set) get a list of their own.
// Positions are those of the list as it stands now: an entry may be an empty item (a shared list
// may hold one), which callers treat as no work.
#include <Relationship/Model/RZPlayerItem.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class RZPlayerList {
public:
    using WorkLists = std::shared_ptr<std::vector<std::shared_ptr<RZWorkList>>>;
    using FollowWorks = std::shared_ptr<std::vector<std::shared_ptr<RZFollowWork>>>;

    RZPlayerList() = default;
    explicit RZPlayerList(std::vector<RZPlayerItem> own);
    // The list object itself; a null list reads as empty.
    explicit RZPlayerList(WorkLists shared);
    explicit RZPlayerList(FollowWorks shared);

    size_t size() const;
    bool empty() const { return size() == 0; }
    // The entry at `i`; an empty item past the end.
    RZPlayerItem operator[](size_t i) const;
    // The entries in their order now; also what the list gives a call that takes items by value.
    std::vector<RZPlayerItem> items() const;
    operator std::vector<RZPlayerItem>() const { return items(); }
    // Where the entry holding `record` stands now, if it is still in the list.
    std::optional<size_t> find(const void* record) const;
    // True when this is that list object itself.
    bool isList(const WorkLists& list) const;
    bool isList(const FollowWorks& list) const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = RZPlayerItem;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = RZPlayerItem;
        const_iterator(const RZPlayerList* list, size_t at) : m_list(list), m_at(at) {}
        RZPlayerItem operator*() const { return (*m_list)[m_at]; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_at == o.m_at; }
        bool operator!=(const const_iterator& o) const { return m_at != o.m_at; }

    private:
        const RZPlayerList* m_list;
        size_t m_at;
    };
    const_iterator begin() const { return { this, 0 }; }
    const_iterator end() const { return { this, size() }; }

    // The record an item holds (its identity in the list), null for an empty item.
    static const void* recordOf(const RZPlayerItem& item);

private:
    std::variant<std::shared_ptr<std::vector<RZPlayerItem>>, WorkLists, FollowWorks> m_list;
};
