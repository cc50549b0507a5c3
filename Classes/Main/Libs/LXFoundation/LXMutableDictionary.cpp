/*
 * Keeps the parameters in one JSON object, m_values. Values enter through the Json overload of
 * setObject, which drops null, so no entry ever holds a top-level null. Lookups by key go through
 * objectForKey, whose nullptr therefore means only that the key is absent.
 */
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>

std::shared_ptr<LXMutableDictionary> LXMutableDictionary::dictionary() { return makeObject<LXMutableDictionary>(); }

std::shared_ptr<LXMutableDictionary> LXMutableDictionary::dictionaryWithCapacity(size_t) { return dictionary(); }

std::shared_ptr<LXMutableDictionary> LXMutableDictionary::dictionaryWithDictionary(const Json& object)
{
    auto d = dictionary();
    // Null members are dropped on the way: {"a":1,"b":null} gives one entry.
    if (object.is_object())
        for (auto it = object.begin(); it != object.end(); ++it)
            d->setObject(it.value(), it.key());
    return d;
}

void LXMutableDictionary::setObject(const Json& value, std::string_view forKey)
{
    if (value.is_null() || value.is_discarded())
        return;
    m_values[std::string(forKey)] = value;
}

void LXMutableDictionary::setObject(const char* value, std::string_view forKey)
{
    // Tested before the conversion, since a JSON string can't be built from a null pointer; "" is
    // still stored.
    if (value)
        setObject(Json(value), forKey);
}

const Json* LXMutableDictionary::objectForKey(std::string_view key) const { return JSON::find(m_values, key); }

void LXMutableDictionary::removeObjectForKey(std::string_view key) { m_values.erase(std::string(key)); }

void LXMutableDictionary::removeAllObjects() { m_values = Json::object(); }

std::vector<std::string> LXMutableDictionary::allKeys() const
{
    std::vector<std::string> keys;
    keys.reserve(m_values.size());
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

std::vector<Json> LXMutableDictionary::allValues() const
{
    std::vector<Json> values;
    values.reserve(m_values.size());
    // Same walk as allKeys, so equal indexes match while the dictionary is unchanged.
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        values.push_back(it.value());
    return values;
}

std::vector<Json> LXMutableDictionary::objectsForKeys(const std::vector<std::string>& keys, const Json& notFoundMarker) const
{
    std::vector<Json> out;
    out.reserve(keys.size());
    for (const auto& k : keys) {
        const Json* v = objectForKey(k);
        // Keeps results aligned with keys: {"a","x"} with only a=1 and marker 0 gives {1,0}.
        out.push_back(v ? *v : notFoundMarker);
    }
    return out;
}
