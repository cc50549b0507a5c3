#pragma once
// The request parameter dictionary: setting a nil key or a nil value is ignored, so optional
// parameters can be set without a test and a missing value simply leaves its key out.
// Keys enumerate in insertion order (a key set again keeps its place), and the signed requests
// write their query and body in that same order.
#include <Foundation/Json.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LXMutableDictionary : public NSObject {
public:
    static std::shared_ptr<LXMutableDictionary> dictionary();
    static std::shared_ptr<LXMutableDictionary> dictionaryWithCapacity(size_t capacity);
    // A copy of a JSON object's entries (anything else gives an empty dictionary).
    static std::shared_ptr<LXMutableDictionary> dictionaryWithDictionary(const Json& object);

    // A null value is nil: the call is ignored and the entry stays as it was.
    void setObject(const Json& value, std::string_view forKey);
    void setObject(const char* value, std::string_view forKey);
    template<class T>
    void setObject(const std::optional<T>& value, std::string_view forKey)
    {
        if (value)
            setObject(Json(*value), forKey);
    }
    template<class T>
    void setObject(const std::shared_ptr<T>& value, std::string_view forKey) = delete; // pass a Json
    // Keyed assignment, the same rule.
    template<class V>
    void setObjectForKeyedSubscript(const V& value, std::string_view key) { setObject(value, key); }

    // The value, or nullptr when the key is missing.
    const Json* objectForKey(std::string_view key) const;
    const Json* objectForKeyedSubscript(std::string_view key) const { return objectForKey(key); }
    void removeObjectForKey(std::string_view key);
    void removeAllObjects();

    size_t count() const { return m_values.size(); }
    std::vector<std::string> allKeys() const;
    std::vector<Json> allValues() const;
    // The values for `keys`, with `notFoundMarker` for each missing key.
    std::vector<Json> objectsForKeys(const std::vector<std::string>& keys, const Json& notFoundMarker) const;

    // Iteration over (key, value) in enumeration order: for (auto& [k, v] : dict->json().items()).
    const Json& json() const { return m_values; }
    Json::const_iterator begin() const { return m_values.begin(); }
    Json::const_iterator end() const { return m_values.end(); }

protected:
    LXMutableDictionary() = default;

private:
    Json m_values = Json::object();
};
