#pragma once
// Keyed archiving of records (and the records and lists they hold) to bytes or a file, and strict,
// safe decoding back. The format is our own JSON document, described in docs/ARCHITECTURE.md
// ("Keyed archives"):
//   {"$archiver":"FolioKeyedArchive","$version":1,"$root":{"$class":"RZUserInfoModel","$fields":{...}}}
// A record class takes part by declaring
//   static const char* archiveClassName();                              // the name stored in "$class"
//   void encodeWithCoder(NSKeyedArchiver& coder) const;
//   static std::shared_ptr<T> initWithCoder(NSKeyedUnarchiver& coder);  // nullptr to refuse
// Decoding is all or nothing: a malformed document, another class than the one asked for, a value
// of the wrong type at any depth, or a refusing initWithCoder gives nullptr, never a partly filled
// record. A key that is missing decodes as nil / 0 / false / empty (older archives stay readable).
#include <Foundation/Json.h>
#include <Foundation/NSDate.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// A point value (the platform's NSValue of a CGPoint).
struct NSArchivePoint {
    double x = 0, y = 0;
    bool operator==(const NSArchivePoint&) const = default;
};

class NSKeyedArchiver {
public:
    template<class T>
    static std::string archivedDataWithRootObject(const T& root)
    {
        NSKeyedArchiver coder;
        coder.beginObject(T::archiveClassName());
        root.encodeWithCoder(coder);
        return coder.finishRoot();
    }
    // Writes the archive atomically; false (old file kept) when it cannot be written.
    template<class T>
    static bool archiveRootObject(const T& root, const std::string& path) { return writeFile(archivedDataWithRootObject(root), path); }

    // nullopt / null pointers leave the key out.
    void encodeString(const std::optional<std::string>& value, const std::string& key);
    void encodeInteger(int64_t value, const std::string& key);
    void encodeDouble(double value, const std::string& key);
    void encodeBool(bool value, const std::string& key);
    void encodeDate(const std::optional<NSDate>& value, const std::string& key);
    // Raw bytes (stored as Base64).
    void encodeData(const std::optional<std::string>& bytes, const std::string& key);
    // A property-list value: dictionaries, arrays, texts, numbers, flags (stored as they are).
    void encodeJson(const Json& value, const std::string& key);
    void encodePoint(const NSArchivePoint& value, const std::string& key);
    void encodePoints(const std::vector<NSArchivePoint>& value, const std::string& key);
    void encodePointLists(const std::vector<std::vector<NSArchivePoint>>& value, const std::string& key);
    void encodeStrings(const std::vector<std::string>& value, const std::string& key);

    template<class T>
    void encodeObject(const std::shared_ptr<T>& object, const std::string& key)
    {
        if (object)
            encodeObject(*object, key);
    }
    template<class T>
    void encodeObject(const T& object, const std::string& key)
    {
        beginObject(T::archiveClassName());
        object.encodeWithCoder(*this);
        endObject(key, false);
    }
    template<class T>
    void encodeObjects(const std::vector<std::shared_ptr<T>>& objects, const std::string& key)
    {
        beginArray();
        for (const auto& o : objects) {
            if (!o)
                continue;
            beginObject(T::archiveClassName());
            o->encodeWithCoder(*this);
            endObject({}, true);
        }
        endArray(key);
    }

private:
    NSKeyedArchiver() = default;
    static bool writeFile(const std::string& data, const std::string& path);
    void beginObject(const char* className);
    void endObject(const std::string& key, bool intoArray);
    void beginArray();
    void endArray(const std::string& key);
    std::string finishRoot();
    void put(const std::string& key, Json value);
    std::vector<Json> m_stack; // objects ({"$class","$fields"}) and arrays being built
};

class NSKeyedUnarchiver {
public:
    template<class T>
    static std::shared_ptr<T> unarchiveObjectWithData(std::string_view data)
    {
        NSKeyedUnarchiver coder;
        const Json* root = coder.openRoot(data);
        if (!root)
            return nullptr;
        return coder.decodeValue<T>(*root);
    }
    template<class T>
    static std::shared_ptr<T> unarchiveObjectWithFile(const std::string& path)
    {
        auto data = readFile(path);
        return data ? unarchiveObjectWithData<T>(*data) : nullptr;
    }
    // The class name stored at the root, or nullopt for a malformed archive.
    static std::optional<std::string> rootClassName(std::string_view data);

    bool containsValueForKey(const std::string& key) const;
    std::optional<std::string> decodeStringForKey(const std::string& key);
    int64_t decodeIntegerForKey(const std::string& key);
    double decodeDoubleForKey(const std::string& key);
    bool decodeBoolForKey(const std::string& key);
    std::optional<NSDate> decodeDateForKey(const std::string& key);
    std::optional<std::string> decodeDataForKey(const std::string& key);
    Json decodeJsonForKey(const std::string& key);                 // null when missing
    std::optional<NSArchivePoint> decodePointForKey(const std::string& key);
    std::vector<NSArchivePoint> decodePointsForKey(const std::string& key);
    std::vector<std::vector<NSArchivePoint>> decodePointListsForKey(const std::string& key);
    std::vector<std::string> decodeStringsForKey(const std::string& key);

    // A nested record of class T; nullptr when missing (fine) or not a T (the whole decode fails).
    template<class T>
    std::shared_ptr<T> decodeObjectOfClass(const std::string& key)
    {
        const Json* v = value(key);
        if (!v || v->is_null())
            return nullptr;
        return decodeValue<T>(*v);
    }
    template<class T>
    std::vector<std::shared_ptr<T>> decodeArrayOfObjectsOfClass(const std::string& key)
    {
        return decodeListForKey<std::shared_ptr<T>>(key, [this](const Json& e) { return decodeValue<T>(e); });
    }

    // Marks the whole decode as failed (an initWithCoder that finds its fields inconsistent).
    void fail() { m_failed = true; }
    bool failed() const { return m_failed; }

private:
    NSKeyedUnarchiver() = default;
    static std::optional<std::string> readFile(const std::string& path);
    const Json* openRoot(std::string_view data);
    const Json* value(const std::string& key) const;
    // Enters an encoded object of `className`; false (and failed) when it is not one.
    bool enter(const Json& encoded, const char* className);
    void leave();

    template<class T>
    std::shared_ptr<T> decodeValue(const Json& encoded)
    {
        if (m_failed || !enter(encoded, T::archiveClassName()))
            return nullptr;
        std::shared_ptr<T> result;
        try {
            result = T::initWithCoder(*this);
        } catch (...) {
            m_failed = true; // a record's own code may throw; nothing crosses this interface
        }
        leave();
        if (!result)
            m_failed = true;
        return m_failed ? nullptr : result;
    }

    // Every typed list reads the same way: a missing or null key is an empty list; anything but an
    // array, or one element `read` refuses (nullopt or nullptr), fails the whole decode.
    template<class T, class Read>
    std::optional<std::vector<T>> readList(const Json& list, const Read& read)
    {
        if (!list.is_array()) {
            fail();
            return std::nullopt;
        }
        std::vector<T> out;
        out.reserve(list.size());
        for (const auto& e : list) {
            auto item = read(e);
            if (!item) {
                fail();
                return std::nullopt;
            }
            if constexpr (std::is_same_v<decltype(item), T>)
                out.push_back(std::move(item));
            else
                out.push_back(std::move(*item));
        }
        return out;
    }
    template<class T, class Read>
    std::vector<T> decodeListForKey(const std::string& key, const Read& read)
    {
        const Json* v = value(key);
        if (!v || v->is_null())
            return {};
        return readList<T>(*v, read).value_or(std::vector<T> {});
    }

    Json m_document;
    std::vector<const Json*> m_fields; // "$fields" of the objects being decoded, innermost last
    bool m_failed = false;
};
