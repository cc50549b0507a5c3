#pragma once
// The dictionary-to-model mapping. C++ has no reflection, so each record declares its fields once,
// in one table (BNXFieldTable), and the mapping reads that table both ways:
//
//   const BNXFieldTable<RZUser>& RZUser::fieldTable() {
//       static const auto table = BNXFieldTable<RZUser>()
//           .field("ID", &RZUser::ID)
//           .field("_HeadPhoto", &RZUser::_HeadPhoto)       // key "HeadPhoto" (underscores removed)
//           .rename("_HeadPhoto", "headPhoto");               // replacedKeyFromIvarName
//       return table;
//   }
//
// Key rule: a field's key is its name with every underscore removed; a rename (the record's
// replacedKeyFromIvarName) is read first, then the field's own key, and is the key written.
// A list of records names its element class through its member type (objectClassInArray).
// A missing or null value leaves the field untouched; a value of the wrong type is converted when
// that is meaningful (number <-> text, number <-> flag) and otherwise ignored; nothing throws.
//
// Device-only fields (local file paths and the like) are kept in the store but are neither read from
// service answers nor written into dictionaries sent to the service (DictScope::Service).
#include <Foundation/Json.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a dictionary comes from or goes to.
enum class DictScope {
    Device,  // the store and in-app copies: every declared field
    Service, // service answers and request bodies: device-only fields left out
};

namespace BNXDetail {

inline std::string keyOfName(std::string_view name)
{
    std::string key;
    key.reserve(name.size());
    for (char c : name)
        if (c != '_')
            key.push_back(c);
    return key;
}

// Conversions of one JSON value (never null here) to a field's type; nullopt means "leave it".
std::optional<std::string> toText(const Json& v);
std::optional<int64_t> toInteger(const Json& v);
std::optional<double> toDouble(const Json& v);
std::optional<bool> toBool(const Json& v);
// A double written as a JSON number (non-finite values as 0, which the writer can represent).
inline Json fromDouble(double d) { return std::isfinite(d) ? Json(d) : Json(0); }

// Pieces of JSON text exactly as JSON::write writes them, for writing a record straight to text
// without building its dictionary first (the store writes whole works after every edit).
void appendString(std::string& out, std::string_view s);
void appendInteger(std::string& out, int64_t v);
void appendDouble(std::string& out, double d);
inline void appendBool(std::string& out, bool b) { out += b ? "true" : "false"; }

} // namespace BNXDetail

// The buffer the record writers write JSON text into: plain bytes behind one bounds check, so that
// the many small pieces of a record (keys, numbers, short texts) cost a copy each and no call.
class BNXText {
public:
    BNXText() = default;
    BNXText(BNXText&&) noexcept = default;
    BNXText& operator=(BNXText&&) noexcept = default;

    const char* data() const { return m_data.get(); }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string_view view() const { return { m_data.get(), m_size }; }
    std::string str() const { return std::string(view()); }
    void clear() { m_size = 0; }
    // Drops what was written after `size` bytes.
    void truncate(size_t size) { m_size = std::min(m_size, size); }

    // Where the next `n` bytes go (room for them is made); commit() the end of what was written.
    char* room(size_t n)
    {
        if (m_capacity - m_size < n)
            grow(n);
        return m_data.get() + m_size;
    }
    void commit(const char* end) { m_size = static_cast<size_t>(end - m_data.get()); }

    void put(char c) { *room(1) = c, ++m_size; }
    void put(const char* p, size_t n)
    {
        std::memcpy(room(n), p, n);
        m_size += n;
    }
    void put(std::string_view s) { put(s.data(), s.size()); }

private:
    void grow(size_t n);
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

namespace BNXDetail {

// The same pieces written to a BNXText.
inline void appendString(BNXText& out, std::string_view s) { out.commit(JSON::writeString(out.room(JSON::maxStringText(s.size())), s)); }
void appendInteger(BNXText& out, int64_t v);
void appendDouble(BNXText& out, double d);
inline void appendBool(BNXText& out, bool b) { b ? out.put("true", 4) : out.put("false", 5); }
// Any JSON value as JSON::write writes it.
void appendValue(BNXText& out, const Json& v);
// Equal values with equal types, floating-point numbers bit for bit: values that give the same text.
bool sameValue(const Json& a, const Json& b);
inline bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// Byte comparison written out for the short runs records hold (names, addresses, scalar fields):
// cheaper than a library call per field.
inline bool sameBytes(const char* a, const char* b, size_t n)
{
    const auto u64 = [](const char* p) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    };
    const auto u32 = [](const char* p) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        return w;
    };
    // Overlapping loads from both ends instead of a loop for the short texts most fields hold.
    if (n <= 16) {
        if (n >= 8)
            return ((u64(a) ^ u64(b)) | (u64(a + n - 8) ^ u64(b + n - 8))) == 0;
        if (n >= 4)
            return ((u32(a) ^ u32(b)) | (u32(a + n - 4) ^ u32(b + n - 4))) == 0;
        return n == 0 || ((a[0] ^ b[0]) | (a[n / 2] ^ b[n / 2]) | (a[n - 1] ^ b[n - 1])) == 0;
    }
    uint64_t diff = (u64(a + n - 16) ^ u64(b + n - 16)) | (u64(a + n - 8) ^ u64(b + n - 8));
    for (size_t i = 0; i + 16 < n; i += 16)
        diff |= (u64(a + i) ^ u64(b + i)) | (u64(a + i + 8) ^ u64(b + i + 8));
    return diff == 0;
}
inline bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->size() == b->size() && sameBytes(a->data(), b->data(), a->size()));
}

} // namespace BNXDetail

// The values of a record's declared fields, packed to tell later whether the record still holds
// them (BNXFieldTable::takeValues, sameValues): the scalar fields' bytes, the texts one after
// another, the JSON values, and the nested records in order. Nothing in it points into the record.
struct BNXValues {
    static constexpr uint32_t kNil = UINT32_MAX;
    // One block, read front to back when compared: the scalar fields' words (masked), each text
    // field's size (kNil for nil), each nested field's record count (a nil record: kNil), the
    // scalar bytes past the last whole word of a small record, then the texts' bytes end to end.
    std::string bytes;
    std::vector<std::optional<std::vector<int64_t>>> integerLists;
    std::vector<Json> values;
    std::vector<BNXValues> nested; // every nested record in order
    bool present = true;           // false for a nil element of a list

    uint32_t count(size_t at) const
    {
        uint32_t n;
        std::memcpy(&n, bytes.data() + at, 4);
        return n;
    }
    void setCount(size_t at, uint32_t n) { std::memcpy(bytes.data() + at, &n, 4); }
};

template<class T>
class BNXFieldTable {
public:
    // What a field holds; the writer and the comparison switch on it instead of calling through a
    // function per field (a work has thousands of fields).
    enum class Kind : unsigned char { Text, Integer, Number, Flag, Value, Integers, Nested };

    struct Field {
        std::string name;    // the declared name
        std::string key;     // name without underscores
        std::string renamed; // key from replacedKeyFromIvarName, empty when none
        bool deviceOnly = false;
        std::function<void(T&, const Json&, DictScope)> read; // the value is never null
        std::function<Json(const T&, DictScope)> write;      // null: absent from the dictionary
        std::string quotedKey; // "key": as written
        std::string listedKey; // ,"key": (the key after another entry)
        Kind kind = Kind::Nested;
        union Member {
            std::optional<std::string> T::*text;
            int64_t T::*integer;
            double T::*number;
            bool T::*flag;
            Json T::*value;
            std::optional<std::vector<int64_t>> T::*integers;
        } member {};
        // Nested records and lists of them: appends the value's JSON text, false (nothing
        // appended) when the value is absent.
        std::function<bool(const T&, BNXText&, DictScope)> append;
        const std::string& dictKey() const { return renamed.empty() ? key : renamed; }
    };

    // Optional text: absent when nil.
    BNXFieldTable& field(std::string_view name, std::optional<std::string> T::*m)
    {
        add(name, [m](T& o, const Json& v, DictScope) { if (auto t = BNXDetail::toText(v)) o.*m = std::move(*t); },
            [m](const T& o, DictScope) { return o.*m ? Json(*(o.*m)) : Json(); }, Kind::Text).member.text = m;
        m_texts.push_back(m);
        return *this;
    }
    BNXFieldTable& field(std::string_view name, int64_t T::*m)
    {
        add(name, [m](T& o, const Json& v, DictScope) { if (auto t = BNXDetail::toInteger(v)) o.*m = *t; },
            [m](const T& o, DictScope) { return Json(o.*m); }, Kind::Integer).member.integer = m;
        m_integers.push_back(m);
        addScalarBytes(m);
        return *this;
    }
    BNXFieldTable& field(std::string_view name, double T::*m)
    {
        add(name, [m](T& o, const Json& v, DictScope) { if (auto t = BNXDetail::toDouble(v)) o.*m = *t; },
            [m](const T& o, DictScope) { return BNXDetail::fromDouble(o.*m); }, Kind::Number).member.number = m;
        m_numbers.push_back(m);
        addScalarBytes(m);
        return *this;
    }
    BNXFieldTable& field(std::string_view name, bool T::*m)
    {
        add(name, [m](T& o, const Json& v, DictScope) { if (auto t = BNXDetail::toBool(v)) o.*m = *t; },
            [m](const T& o, DictScope) { return Json(o.*m); }, Kind::Flag).member.flag = m;
        m_flags.push_back(m);
        addScalarBytes(m);
        return *this;
    }
    // Any JSON value kept as it came (a rule dictionary, a list of point lists). Null: absent.
    BNXFieldTable& field(std::string_view name, Json T::*m)
    {
        add(name, [m](T& o, const Json& v, DictScope) { o.*m = v; },
            [m](const T& o, DictScope) { return o.*m; }, Kind::Value).member.value = m;
        m_values.push_back(m);
        return *this;
    }
    // An optional list of integers (element IDs). Non-numbers in the list are skipped.
    BNXFieldTable& field(std::string_view name, std::optional<std::vector<int64_t>> T::*m)
    {
        add(name,
            [m](T& o, const Json& v, DictScope) {
                if (!v.is_array())
                    return;
                std::vector<int64_t> out;
                for (const auto& e : v)
                    if (auto i = BNXDetail::toInteger(e); i && (e.is_number() || e.is_string()))
                        out.push_back(*i);
                o.*m = std::move(out);
            },
            [m](const T& o, DictScope) {
                if (!(o.*m))
                    return Json();
                Json a = Json::array();
                for (auto i : *(o.*m))
                    a.push_back(i);
                return a;
            },
            Kind::Integers)
            .member.integers = m;
        m_integerLists.push_back(m);
        return *this;
    }
    // A nested record, built from the dictionary under its key.
    template<class R>
    BNXFieldTable& field(std::string_view name, std::shared_ptr<R> T::*m)
    {
        add(name,
            [m](T& o, const Json& v, DictScope s) {
                if (!v.is_object())
                    return;
                auto r = std::make_shared<R>();
                R::fieldTable().fill(*r, v, s);
                o.*m = std::move(r);
            },
            [m](const T& o, DictScope s) { return o.*m ? R::fieldTable().dictionary(*(o.*m), s) : Json(); }, Kind::Nested)
            .append = [m](const T& o, BNXText& out, DictScope s) { if (!(o.*m)) return false; R::fieldTable().writeJSON(*(o.*m), out, s); return true; };
        m_nestedSame.push_back([m](const T& o, const BNXValues& v, size_t at, size_t& child) {
            const auto& r = o.*m;
            if (!r)
                return v.count(at) == BNXValues::kNil;
            return v.count(at) == 1 && R::fieldTable().sameValues(*r, v.nested[child++]);
        });
        m_nestedTake.push_back([m](const T& o, BNXValues& v, size_t at, size_t& child) {
            const auto& r = o.*m;
            v.setCount(at, r ? 1 : BNXValues::kNil);
            if (r)
                R::fieldTable().takeValues(nestedSlot(v, child++), *r);
        });
        return *this;
    }
    // A list of records of class R (objectClassInArray); elements that are not dictionaries are
    // skipped. An empty list is written as [].
    template<class R>
    BNXFieldTable& field(std::string_view name, std::vector<std::shared_ptr<R>> T::*m)
    {
        add(name,
            [m](T& o, const Json& v, DictScope s) {
                if (!v.is_array())
                    return;
                std::vector<std::shared_ptr<R>> out;
                out.reserve(v.size());
                for (const auto& e : v) {
                    if (!e.is_object())
                        continue;
                    auto r = std::make_shared<R>();
                    R::fieldTable().fill(*r, e, s);
                    out.push_back(std::move(r));
                }
                o.*m = std::move(out);
            },
            [m](const T& o, DictScope s) {
                Json a = Json::array();
                for (const auto& r : o.*m)
                    if (r)
                        a.push_back(R::fieldTable().dictionary(*r, s));
                return a;
            },
            Kind::Nested)
            .append = [m](const T& o, BNXText& out, DictScope s) { BNXFieldTable<R>::writeList(o.*m, out, s); return true; };
        m_nestedSame.push_back([m](const T& o, const BNXValues& v, size_t at, size_t& child) {
            const auto& list = o.*m;
            if (list.size() != v.count(at))
                return false;
            for (size_t i = 0; i < list.size(); ++i) {
                const auto& r = list[i];
                // The records of a list lie apart in memory: fetch the next one while this one is compared.
                if (i + 1 < list.size() && list[i + 1] && child + 1 < v.nested.size()) {
                    BNXFieldTable<R>::prefetchRecord(*list[i + 1]);
                    BNXFieldTable<R>::prefetchValues(v.nested[child + 1]);
                }
                const BNXValues& c = v.nested[child++];
                if (!r ? c.present : !c.present || !R::fieldTable().sameValues(*r, c))
                    return false;
            }
            return true;
        });
        m_nestedTake.push_back([m](const T& o, BNXValues& v, size_t at, size_t& child) {
            const auto& list = o.*m;
            v.setCount(at, static_cast<uint32_t>(std::min<size_t>(list.size(), BNXValues::kNil - 1)));
            for (const auto& r : list) {
                BNXValues& c = nestedSlot(v, child++);
                if (r)
                    R::fieldTable().takeValues(c, *r);
                else
                    c.present = false;
            }
        });
        return *this;
    }

    // replacedKeyFromIvarName: the field `name` is read from `key` first and written under it.
    BNXFieldTable& rename(std::string_view name, std::string_view key)
    {
        for (auto& f : m_fields)
            if (f.name == name) {
                f.renamed = std::string(key);
                setKeyTexts(f, f.renamed);
            }
        return *this;
    }
    // Kept on the device only: ignored in service answers, left out of service dictionaries.
    BNXFieldTable& deviceOnly(std::string_view name)
    {
        for (auto& f : m_fields)
            if (f.name == name)
                f.deviceOnly = true;
        return *this;
    }

    // Fills `model` from `dict` (a JSON object; anything else changes nothing).
    void fill(T& model, const Json& dict, DictScope scope) const
    {
        if (!dict.is_object())
            return;
        // Answers and stored dictionaries mostly list their keys in the order the fields are
        // declared (the writer above writes them so), so each look-up tries the entry after the last
        // one found before searching the rest. An object holds each key once (the ordered map
        // replaces a repeated key), so where the search starts does not change what it finds.
        const auto& object = dict.get_ref<const Json::object_t&>();
        const auto entries = object.begin();
        size_t cursor = 0;
        const auto lookup = [&](const std::string& key) -> const Json* {
            const size_t n = object.size();
            const auto same = [&](size_t i) {
                const std::string& name = entries[i].first;
                return name.size() == key.size() && BNXDetail::sameBytes(name.data(), key.data(), key.size());
            };
            for (size_t i = cursor; i < n; ++i)
                if (same(i)) {
                    cursor = i + 1;
                    return &entries[i].second;
                }
            for (size_t i = 0; i < cursor && i < n; ++i)
                if (same(i)) {
                    cursor = i + 1;
                    return &entries[i].second;
                }
            return nullptr;
        };
        for (const auto& f : m_fields) {
            if (f.deviceOnly && scope == DictScope::Service)
                continue;
            const Json* v = nullptr;
            if (!f.renamed.empty())
                v = lookup(f.renamed);
            if (!v || v->is_null())
                v = lookup(f.key);
            if (!v || v->is_null() || v->is_discarded())
                continue;
            f.read(model, *v, scope);
        }
    }

    Json dictionary(const T& model, DictScope scope) const
    {
        Json out = Json::object();
        // Keys of one table are distinct, so entries are appended without the ordered map's
        // linear look-up (which made large works quadratic).
        auto& entries = out.get_ref<Json::object_t&>();
        entries.reserve(m_fields.size());
        for (const auto& f : m_fields) {
            if (f.deviceOnly && scope == DictScope::Service)
                continue;
            Json v = f.write(model, scope);
            if (!v.is_null())
                entries.emplace_back(f.dictKey(), std::move(v));
        }
        return out;
    }

    // The same dictionary written straight to JSON text: byte for byte JSON::write(dictionary(...)).
    // A field named `skip` is left out.
    void writeJSON(const T& model, BNXText& out, DictScope scope, std::string_view skip = {}) const
    {
        writeFields(model, out, scope, skip, {}, [](BNXText&) {});
    }
    // The same with the value of the field named `field` appended by `writeValue(out)` (a list
    // whose records' texts are kept, say).
    template<class F>
    void writeJSONWith(const T& model, BNXText& out, DictScope scope, std::string_view field, F&& writeValue) const
    {
        writeFields(model, out, scope, {}, field, writeValue);
    }
    void writeJSON(const T& model, std::string& out, DictScope scope, std::string_view skip = {}) const
    {
        BNXText text;
        writeJSON(model, text, scope, skip);
        out.append(text.data(), text.size());
    }

    // A list of these records as JSON text.
    static void writeList(const std::vector<std::shared_ptr<T>>& list, BNXText& out, DictScope scope)
    {
        out.put('[');
        bool first = true;
        for (const auto& r : list) {
            if (!r)
                continue;
            if (!first)
                out.put(',');
            first = false;
            T::fieldTable().writeJSON(*r, out, scope);
        }
        out.put(']');
    }
    static void writeList(const std::vector<std::shared_ptr<T>>& list, std::string& out, DictScope scope)
    {
        BNXText text;
        writeList(list, text, scope);
        out.append(text.data(), text.size());
    }

    // Notes the values of every declared field of `model`, reusing the storage `values` has.
    void takeValues(BNXValues& values, const T& model) const
    {
        const char* x = reinterpret_cast<const char*>(&model);
        values.present = true;
        values.bytes.resize(headSize());
        char* b = values.bytes.data();
        for (size_t i = 0; i < m_scalarWords.size(); ++i) {
            const uint64_t w = word(x + m_scalarWords[i].first) & m_scalarWords[i].second;
            std::memcpy(b + 8 * i, &w, 8);
        }
        for (size_t i = 0; i < m_texts.size(); ++i) {
            const auto& t = model.*m_texts[i];
            // A text too long to note is never found unchanged (its size cannot match).
            values.setCount(sizesAt() + 4 * i, !t ? BNXValues::kNil : static_cast<uint32_t>(std::min<size_t>(t->size(), BNXValues::kNil - 1)));
        }
        for (size_t i = 0; i < m_scalarTail.size(); ++i)
            b[tailAt() + i] = x[m_scalarTail[i]];
        for (auto m : m_texts)
            if (const auto& t = model.*m)
                values.bytes += *t;
        values.integerLists.resize(m_integerLists.size());
        for (size_t i = 0; i < m_integerLists.size(); ++i)
            values.integerLists[i] = model.*m_integerLists[i];
        values.values.resize(m_values.size());
        for (size_t i = 0; i < m_values.size(); ++i)
            values.values[i] = model.*m_values[i];
        size_t child = 0;
        for (size_t i = 0; i < m_nestedTake.size(); ++i)
            m_nestedTake[i](model, values, countsAt() + 4 * i, child);
        values.nested.resize(child);
    }

    // True when every declared field of `model` still holds the value noted in `values` (texts and
    // nested records compared in full, numbers bit for bit): then it writes the same text as it did.
    bool sameValues(const T& model, const BNXValues& values) const
    {
        if (!values.present || values.bytes.size() < headSize())
            return false;
        // Scalars first, every difference gathered before one test.
        const char* x = reinterpret_cast<const char*>(&model);
        const char* b = values.bytes.data();
        uint64_t diff = 0;
        for (size_t i = 0; i < m_scalarWords.size(); ++i)
            diff |= (word(x + m_scalarWords[i].first) & m_scalarWords[i].second) ^ word(b + 8 * i);
        for (size_t i = 0; i < m_scalarTail.size(); ++i)
            diff |= static_cast<unsigned char>(x[m_scalarTail[i]] ^ b[tailAt() + i]);
        if (diff)
            return false;
        const char* noted = b + headSize();
        const char* end = b + values.bytes.size();
        for (size_t i = 0; i < m_texts.size(); ++i) {
            const auto& t = model.*m_texts[i];
            const uint32_t size = values.count(sizesAt() + 4 * i);
            if (!t) {
                if (size != BNXValues::kNil)
                    return false;
                continue;
            }
            if (t->size() != size || static_cast<size_t>(end - noted) < size || !BNXDetail::sameBytes(t->data(), noted, size))
                return false;
            noted += size;
        }
        for (size_t i = 0; i < m_integerLists.size(); ++i)
            if (model.*m_integerLists[i] != values.integerLists[i])
                return false;
        for (size_t i = 0; i < m_values.size(); ++i) {
            const Json& v = model.*m_values[i];
            if (v.type() != values.values[i].type() || (!v.is_null() && !BNXDetail::sameValue(v, values.values[i])))
                return false;
        }
        size_t child = 0;
        for (size_t i = 0; i < m_nestedSame.size(); ++i)
            if (!m_nestedSame[i](model, values, countsAt() + 4 * i, child))
                return false;
        return true;
    }

    // Asks for a record, or what was noted of one, to be brought near before it is compared.
    static void prefetchRecord(const T& model)
    {
        for (size_t at = 0; at < sizeof(T); at += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(&model) + at);
    }
    static void prefetchValues(const BNXValues& v)
    {
        for (size_t at = 0; at < v.bytes.size(); at += 64)
            __builtin_prefetch(v.bytes.data() + at);
        __builtin_prefetch(v.values.data());
    }

    const std::vector<Field>& fields() const { return m_fields; }

private:
    // Notes which bytes of the record a scalar field takes: they are compared as masked 8-byte
    // words, every difference gathered before one test (no branch per field).
    template<class V>
    void addScalarBytes(V T::*m)
    {
        static const T probe {};
        const auto offset = static_cast<size_t>(reinterpret_cast<const char*>(&(probe.*m)) - reinterpret_cast<const char*>(&probe));
        for (size_t i = offset; i < offset + sizeof(V); ++i) {
            const size_t word = i / 8 * 8;
            if (word + 8 > sizeof(T)) { // a record smaller than a word: such bytes one by one
                if (std::find(m_scalarTail.begin(), m_scalarTail.end(), i) == m_scalarTail.end())
                    m_scalarTail.push_back(i);
                continue;
            }
            auto it = std::find_if(m_scalarWords.begin(), m_scalarWords.end(), [&](const auto& w) { return w.first == word; });
            if (it == m_scalarWords.end())
                it = m_scalarWords.insert(std::upper_bound(m_scalarWords.begin(), m_scalarWords.end(), std::pair<size_t, uint64_t>(word, 0)), { word, 0 });
            unsigned char bytes[8];
            std::memcpy(bytes, &it->second, 8);
            bytes[i - word] = 0xFF;
            std::memcpy(&it->second, bytes, 8);
        }
    }

    template<class F>
    void writeFields(const T& model, BNXText& out, DictScope scope, std::string_view skip, std::string_view special, F&& writeSpecial) const
    {
        out.put('{');
        bool first = true;
        for (const auto& f : m_fields) {
            if ((f.deviceOnly && scope == DictScope::Service) || (!skip.empty() && f.name == skip))
                continue;
            // The key, after a comma unless it is the first entry.
            const auto key = [&] { out.put(f.listedKey.data() + first, f.listedKey.size() - first); };
            if (!special.empty() && f.name == special) {
                key();
                writeSpecial(out);
                first = false;
                continue;
            }
            switch (f.kind) {
            case Kind::Text: {
                const auto& v = model.*(f.member.text);
                if (!v)
                    continue;
                key();
                BNXDetail::appendString(out, *v);
                break;
            }
            case Kind::Integer:
                key();
                BNXDetail::appendInteger(out, model.*(f.member.integer));
                break;
            case Kind::Number:
                key();
                BNXDetail::appendDouble(out, model.*(f.member.number));
                break;
            case Kind::Flag:
                key();
                BNXDetail::appendBool(out, model.*(f.member.flag));
                break;
            case Kind::Value: {
                const Json& v = model.*(f.member.value);
                if (v.is_null() || v.is_discarded())
                    continue;
                key();
                BNXDetail::appendValue(out, v);
                break;
            }
            case Kind::Integers: {
                const auto& v = model.*(f.member.integers);
                if (!v)
                    continue;
                key();
                out.put('[');
                for (size_t i = 0; i < v->size(); ++i) {
                    if (i)
                        out.put(',');
                    BNXDetail::appendInteger(out, (*v)[i]);
                }
                out.put(']');
                break;
            }
            case Kind::Nested: {
                const size_t mark = out.size();
                key();
                if (!f.append(model, out, scope)) {
                    out.truncate(mark);
                    continue;
                }
                break;
            }
            }
            first = false;
        }
        out.put('}');
    }

    // Where the parts of a BNXValues block of this table lie.
    size_t sizesAt() const { return 8 * m_scalarWords.size(); }
    size_t countsAt() const { return sizesAt() + 4 * m_texts.size(); }
    size_t tailAt() const { return countsAt() + 4 * m_nestedTake.size(); }
    size_t headSize() const { return tailAt() + m_scalarTail.size(); }

    static uint64_t word(const char* p)
    {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    static BNXValues& nestedSlot(BNXValues& v, size_t child)
    {
        if (v.nested.size() <= child)
            v.nested.resize(child + 1);
        return v.nested[child];
    }
    static void setKeyTexts(Field& f, const std::string& key)
    {
        f.quotedKey.clear();
        BNXDetail::appendString(f.quotedKey, key);
        f.quotedKey.push_back(':');
        f.listedKey = "," + f.quotedKey;
    }
    Field& add(std::string_view name, std::function<void(T&, const Json&, DictScope)> read, std::function<Json(const T&, DictScope)> write, Kind kind)
    {
        Field f;
        f.name = std::string(name);
        f.key = BNXDetail::keyOfName(name);
        setKeyTexts(f, f.key);
        f.read = std::move(read);
        f.write = std::move(write);
        f.kind = kind;
        m_fields.push_back(std::move(f));
        return m_fields.back();
    }
    std::vector<Field> m_fields;
    // The fields by kind, for comparing and copying records without a switch per field.
    std::vector<int64_t T::*> m_integers;
    std::vector<double T::*> m_numbers;
    std::vector<bool T::*> m_flags;
    std::vector<std::optional<std::string> T::*> m_texts;
    std::vector<std::optional<std::vector<int64_t>> T::*> m_integerLists;
    std::vector<Json T::*> m_values;
    std::vector<std::pair<size_t, uint64_t>> m_scalarWords; // (offset, mask of the scalar fields' bytes)
    std::vector<size_t> m_scalarTail;
    std::vector<std::function<bool(const T&, const BNXValues&, size_t, size_t&)>> m_nestedSame;
    std::vector<std::function<void(const T&, BNXValues&, size_t, size_t&)>> m_nestedTake;
};

// The mapping's calls, as a category on every record: T must have `static const BNXFieldTable<T>&
// fieldTable()`.
namespace NSObjectDictAndModel {

// A new record filled from `dict`; nullptr when `dict` is not a dictionary.
template<class T>
std::shared_ptr<T> modelWithKeyValues(const Json& dict, DictScope scope = DictScope::Service)
{
    if (!dict.is_object())
        return nullptr;
    auto model = std::make_shared<T>();
    T::fieldTable().fill(*model, dict, scope);
    return model;
}

// One record per dictionary of `list`, in order, non-dictionaries skipped; nullopt when `list` is
// not a list.
template<class T>
std::optional<std::vector<std::shared_ptr<T>>> modelArrayWithDictArray(const Json& list, DictScope scope = DictScope::Service)
{
    if (!list.is_array())
        return std::nullopt;
    std::vector<std::shared_ptr<T>> out;
    out.reserve(list.size());
    for (const auto& e : list)
        if (auto m = modelWithKeyValues<T>(e, scope))
            out.push_back(std::move(m));
    return out;
}

// The record's dictionary form from its stored values: one entry per field that is not nil (numbers
// and flags always), nested records and lists as dictionaries and lists. The default keeps every
// field (the store, change hashes); pass DictScope::Service for anything sent to the service.
template<class T>
Json toDictionary(const T& model, DictScope scope = DictScope::Device)
{
    return T::fieldTable().dictionary(model, scope);
}
template<class T>
Json keyValues(const T& model, DictScope scope = DictScope::Device) { return toDictionary(model, scope); }

// JSON::write(toDictionary(model, scope)), written without building the dictionary.
template<class T>
std::string toJSONString(const T& model, DictScope scope = DictScope::Device)
{
    BNXText out;
    T::fieldTable().writeJSON(model, out, scope);
    return out.str();
}

// Fills an existing record (setKeyValues): fields missing from `dict` keep their values.
template<class T>
void setKeyValues(T& model, const Json& dict, DictScope scope = DictScope::Service)
{
    T::fieldTable().fill(model, dict, scope);
}

} // namespace NSObjectDictAndModel
