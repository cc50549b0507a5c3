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

#include <cmath>
#include <cstdint>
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

template<class T>
class BNXFieldTable {
public:
    struct Field {
        std::string name;    // the declared name
        std::string key;     // name without underscores
        std::string renamed; // key from replacedKeyFromIvarName, empty when none
        bool deviceOnly = false;
        std::function<void(T&, const Json&, DictScope)> read; // the value is never null
        std::function<Json(const T&, DictScope)> write;      // null: absent from the dictionary
        // Appends the value's JSON text; false (nothing appended) when the value is absent.
        std::function<bool(const T&, std::string&, DictScope)> append;
        std::string quotedKey; // "key": as written
        const std::string& dictKey() const { return renamed.empty() ? key : renamed; }
    };

    // Optional text: absent when nil.
    BNXFieldTable& field(std::string_view name, std::optional<std::string> T::*m)
    {
        return add(name, [m](T& o, const Json& v, DictScope) { if (auto t = BNXDetail::toText(v)) o.*m = std::move(*t); },
            [m](const T& o, DictScope) { return o.*m ? Json(*(o.*m)) : Json(); },
            [m](const T& o, std::string& out, DictScope) { if (!(o.*m)) return false; BNXDetail::appendString(out, *(o.*m)); return true; });
    }
    BNXFieldTable& field(std::string_view name, int64_t T::*m)
    {
        return add(name, [m](T& o, const Json& v, DictScope) { if (auto t = BNXDetail::toInteger(v)) o.*m = *t; },
            [m](const T& o, DictScope) { return Json(o.*m); },
            [m](const T& o, std::string& out, DictScope) { BNXDetail::appendInteger(out, o.*m); return true; });
    }
    BNXFieldTable& field(std::string_view name, double T::*m)
    {
        return add(name, [m](T& o, const Json& v, DictScope) { if (auto t = BNXDetail::toDouble(v)) o.*m = *t; },
            [m](const T& o, DictScope) { return BNXDetail::fromDouble(o.*m); },
            [m](const T& o, std::string& out, DictScope) { BNXDetail::appendDouble(out, o.*m); return true; });
    }
    BNXFieldTable& field(std::string_view name, bool T::*m)
    {
        return add(name, [m](T& o, const Json& v, DictScope) { if (auto t = BNXDetail::toBool(v)) o.*m = *t; },
            [m](const T& o, DictScope) { return Json(o.*m); },
            [m](const T& o, std::string& out, DictScope) { BNXDetail::appendBool(out, o.*m); return true; });
    }
    // Any JSON value kept as it came (a rule dictionary, a list of point lists). Null: absent.
    BNXFieldTable& field(std::string_view name, Json T::*m)
    {
        return add(name, [m](T& o, const Json& v, DictScope) { o.*m = v; },
            [m](const T& o, DictScope) { return o.*m; },
            [m](const T& o, std::string& out, DictScope) { if ((o.*m).is_null() || (o.*m).is_discarded()) return false; out += JSON::write(o.*m); return true; });
    }
    // An optional list of integers (element IDs). Non-numbers in the list are skipped.
    BNXFieldTable& field(std::string_view name, std::optional<std::vector<int64_t>> T::*m)
    {
        return add(name,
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
            [m](const T& o, std::string& out, DictScope) {
                if (!(o.*m))
                    return false;
                out.push_back('[');
                bool first = true;
                for (auto i : *(o.*m)) {
                    if (!first)
                        out.push_back(',');
                    first = false;
                    BNXDetail::appendInteger(out, i);
                }
                out.push_back(']');
                return true;
            });
    }
    // A nested record, built from the dictionary under its key.
    template<class R>
    BNXFieldTable& field(std::string_view name, std::shared_ptr<R> T::*m)
    {
        return add(name,
            [m](T& o, const Json& v, DictScope s) {
                if (!v.is_object())
                    return;
                auto r = std::make_shared<R>();
                R::fieldTable().fill(*r, v, s);
                o.*m = std::move(r);
            },
            [m](const T& o, DictScope s) { return o.*m ? R::fieldTable().dictionary(*(o.*m), s) : Json(); },
            [m](const T& o, std::string& out, DictScope s) { if (!(o.*m)) return false; R::fieldTable().writeJSON(*(o.*m), out, s); return true; });
    }
    // A list of records of class R (objectClassInArray); elements that are not dictionaries are
    // skipped. An empty list is written as [].
    template<class R>
    BNXFieldTable& field(std::string_view name, std::vector<std::shared_ptr<R>> T::*m)
    {
        return add(name,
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
            [m](const T& o, std::string& out, DictScope s) {
                BNXFieldTable<R>::writeList(o.*m, out, s);
                return true;
            });
    }

    // replacedKeyFromIvarName: the field `name` is read from `key` first and written under it.
    BNXFieldTable& rename(std::string_view name, std::string_view key)
    {
        for (auto& f : m_fields)
            if (f.name == name) {
                f.renamed = std::string(key);
                f.quotedKey = quote(f.renamed);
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
        for (const auto& f : m_fields) {
            if (f.deviceOnly && scope == DictScope::Service)
                continue;
            const Json* v = nullptr;
            if (!f.renamed.empty())
                v = JSON::find(dict, f.renamed);
            if (!v || v->is_null())
                v = JSON::find(dict, f.key);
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
    void writeJSON(const T& model, std::string& out, DictScope scope, std::string_view skip = {}) const
    {
        out.push_back('{');
        bool first = true;
        for (const auto& f : m_fields) {
            if ((f.deviceOnly && scope == DictScope::Service) || (!skip.empty() && f.name == skip))
                continue;
            const size_t mark = out.size();
            if (!first)
                out.push_back(',');
            out += f.quotedKey;
            if (f.append(model, out, scope))
                first = false;
            else
                out.resize(mark);
        }
        out.push_back('}');
    }

    // A list of these records as JSON text.
    static void writeList(const std::vector<std::shared_ptr<T>>& list, std::string& out, DictScope scope)
    {
        out.push_back('[');
        bool first = true;
        for (const auto& r : list) {
            if (!r)
                continue;
            if (!first)
                out.push_back(',');
            first = false;
            T::fieldTable().writeJSON(*r, out, scope);
        }
        out.push_back(']');
    }

    const std::vector<Field>& fields() const { return m_fields; }

private:
    static std::string quote(const std::string& key)
    {
        std::string q;
        BNXDetail::appendString(q, key);
        q.push_back(':');
        return q;
    }
    BNXFieldTable& add(std::string_view name, std::function<void(T&, const Json&, DictScope)> read, std::function<Json(const T&, DictScope)> write,
        std::function<bool(const T&, std::string&, DictScope)> append)
    {
        Field f;
        f.name = std::string(name);
        f.key = BNXDetail::keyOfName(name);
        f.quotedKey = quote(f.key);
        f.read = std::move(read);
        f.write = std::move(write);
        f.append = std::move(append);
        m_fields.push_back(std::move(f));
        return *this;
    }
    std::vector<Field> m_fields;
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
    std::string out;
    out.reserve(1024);
    T::fieldTable().writeJSON(model, out, scope);
    return out;
}

// Fills an existing record (setKeyValues): fields missing from `dict` keep their values.
template<class T>
void setKeyValues(T& model, const Json& dict, DictScope scope = DictScope::Service)
{
    T::fieldTable().fill(model, dict, scope);
}

} // namespace NSObjectDictAndModel
