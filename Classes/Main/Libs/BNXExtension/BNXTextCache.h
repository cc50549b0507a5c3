#pragma once
// The JSON texts of the records of a list, kept from one write of the list to the next. A record
// whose declared fields all hold the values they had when its text was written gets that text
// again instead of being written anew; any other record is written and its values noted. The store
// writes a whole work after every edit, and an edit changes one page of it.
//
// A kept text is only ever used after the record's values were compared with the copy it was
// written from, so a record changed in place, a new record at a freed address, a copy of the list or
// a record moved in it all get their true text. Only the texts of the last list written are kept.
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

template<class T>
class BNXTextCache {
public:
    // Writes one record's text when it is not kept (default: T's field table writing all of it).
    using RecordWriter = std::function<void(const T&, BNXText&, DictScope)>;

    // Appends the list exactly as BNXFieldTable<T>::writeList does; the texts of this list are kept
    // for the next call.
    void writeList(const std::vector<std::shared_ptr<T>>& list, BNXText& out, DictScope scope, const RecordWriter& write = {})
    {
        beginPass();
        appendList(list, out, scope, write);
        endPass();
    }

    // The same for several lists written in one pass (the elements of a work's pages): the texts
    // kept are those of every list of the last pass.
    void beginPass()
    {
        m_next.clear();
        m_claimed.assign(m_slots.size(), false);
    }
    void appendList(const std::vector<std::shared_ptr<T>>& list, BNXText& out, DictScope scope, const RecordWriter& write = {})
    {
        const auto& table = T::fieldTable();
        // Which kept text a record can take: the one written at the same place last time (a copy of
        // the same list, or the same list edited in place), else the one its own address had
        // (records moved by an insertion or a removal). Each kept text serves one record.
        const auto fits = [&](size_t slot, const T& r) {
            const Entry& e = m_slots[slot];
            return !m_claimed[slot] && e.valid && e.scope == scope && table.sameValues(r, e.values);
        };
        out.put('[');
        bool first = true;
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& p = list[i];
            if (!p)
                continue;
            if (!first)
                out.put(',');
            first = false;
            const T& r = *p;
            const size_t k = m_next.size();
            // Comparing is bound by memory: the next record and what was noted at the next place are
            // fetched while this one is compared.
            if (i + 1 < list.size() && list[i + 1]) {
                BNXFieldTable<T>::prefetchRecord(*list[i + 1]);
                if (k + 1 < m_slots.size())
                    BNXFieldTable<T>::prefetchValues(m_slots[k + 1].values);
            }
            size_t slot = kNone;
            const bool samePlace = k < m_slots.size() && m_slots[k].record == &r;
            if (k < m_slots.size() && fits(k, r))
                slot = k;
            else if (!samePlace) // the record at its own place, changed, is not looked for elsewhere
                if (const size_t at = slotOf(&r); at != kNone && at != k && fits(at, r))
                    slot = at;
            if (slot != kNone) {
                m_claimed[slot] = true;
                m_next.push_back(std::move(m_slots[slot]));
                out.put(m_next.back().text);
                ++m_reused;
            } else {
                m_next.push_back(spareEntry());
                Entry& e = m_next.back();
                e.valid = false; // until text and values agree again
                const size_t mark = out.size();
                if (write)
                    write(r, out, scope);
                else
                    table.writeJSON(r, out, scope);
                e.text.assign(out.data() + mark, out.size() - mark);
                table.takeValues(e.values, r);
                e.scope = scope;
                e.valid = true;
            }
            m_next.back().record = &r;
        }
        out.put(']');
    }
    void endPass()
    {
        // Texts no record took are dropped; their buffers are kept (as many as the last pass had
        // records) for the next new texts, so rewriting a whole list allocates nothing.
        const size_t keep = std::max(kSpareEntries, m_next.size());
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (!m_claimed[i] && m_spare.size() < keep) {
                m_spare.push_back(std::move(m_slots[i]));
                m_spare.back().valid = false;
            }
        if (m_spare.size() > keep)
            m_spare.resize(keep);
        m_slots.swap(m_next);
        m_next.clear();
        m_indexed = false; // built when a record is first not found at its place
    }

    void clear()
    {
        m_slots.clear();
        m_next.clear();
        m_spare.clear();
        m_index.clear();
        m_indexed = false;
        m_claimed.clear();
    }
    size_t size() const { return m_slots.size(); }
    // How many record texts were taken from the cache so far (tests).
    size_t reused() const { return m_reused; }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static constexpr size_t kSpareEntries = 16;
    struct Entry {
        BNXValues values; // the values the text was written from
        std::string text;
        DictScope scope = DictScope::Device;
        bool valid = false;
        const T* record = nullptr; // where the record was (found again by address only)
    };
    // The place in the last pass of the record at `record`, kNone when it was not there. The index
    // is a sorted array whose storage is kept from pass to pass (no allocation per record).
    size_t slotOf(const T* record)
    {
        if (!m_indexed) {
            m_index.clear();
            for (size_t k = 0; k < m_slots.size(); ++k)
                m_index.emplace_back(m_slots[k].record, k);
            std::sort(m_index.begin(), m_index.end());
            m_indexed = true;
        }
        auto it = std::lower_bound(m_index.begin(), m_index.end(), std::pair<const T*, size_t>(record, 0));
        return it != m_index.end() && it->first == record ? it->second : kNone;
    }
    Entry spareEntry()
    {
        if (m_spare.empty())
            return Entry {};
        Entry e = std::move(m_spare.back());
        m_spare.pop_back();
        return e;
    }
    std::vector<Entry> m_slots; // by place in the last pass
    std::vector<Entry> m_next;  // the pass being written
    std::vector<Entry> m_spare;
    std::vector<std::pair<const T*, size_t>> m_index; // (record address, place in m_slots), sorted
    bool m_indexed = false;
    std::vector<bool> m_claimed;
    size_t m_reused = 0;
};
