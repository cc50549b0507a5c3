/*
 * Keeps settings in memory as one JSON object, with a side set of the keys whose numbers are
 * dates, and rewrites the whole file when they change. Lookups try the set values first and then
 * the registered ones, which stay in memory only; the typed readers build on that lookup, except
 * the one for dates. One non-recursive mutex guards each object, so the helpers ending in Locked
 * expect it held. A second one guards the shared instance.
 */
#include <Foundation/NSUserDefaults.h>

#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <Foundation/NSString.h>
#include <Foundation/Sandbox.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kFormat = "FolioUserDefaults";

std::mutex& standardMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<NSUserDefaults>& standardSlot()
{
    static std::shared_ptr<NSUserDefaults> defaults;
    return defaults;
}

std::string standardPath()
{
    std::string id = NSBundle::mainBundle()->bundleIdentifier();
    if (id.empty())
        id = "folio";
    auto path = Sandbox::safeAppend(Sandbox::preferencesDirectory(), id + ".json");
    return path ? *path : Sandbox::preferencesDirectory() + "/folio.json";
}

} // namespace

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults()
{
    // Held across construction, so two threads asking at once share one object and the file is
    // loaded once.
    std::lock_guard lock(standardMutex());
    auto& slot = standardSlot();
    if (!slot)
        slot = makeObject<NSUserDefaults>(standardPath());
    return slot;
}

void NSUserDefaults::resetStandardUserDefaults()
{
    std::lock_guard lock(standardMutex());
    standardSlot().reset();
}

std::shared_ptr<NSUserDefaults> NSUserDefaults::createWithPath(const std::string& path) { return makeObject<NSUserDefaults>(path); }

NSUserDefaults::NSUserDefaults(std::string path)
    : m_path(std::move(path))
{
    std::lock_guard lock(m_mutex);
    loadLocked();
}

void NSUserDefaults::loadLocked()
{
    // Emptied before anything is read, so each early return below leaves a usable empty store;
    // m_registered is not touched.
    m_values = Json::object();
    m_dateKeys.clear();
    auto text = NSData::dataWithContentsOfFile(m_path);
    if (!text)
        return;
    auto doc = JSON::parse(*text);
    const Json* values = doc ? JSON::dictionary(*doc, "values") : nullptr;
    if (!doc || JSON::stringOr(*doc, "format") != kFormat || !values) {
        // A damaged file must not stop the app: start empty; the next change rewrites it.
        Log::warning("user defaults file unreadable, starting empty: " + m_path);
        return;
    }
    m_values = *values;
    if (const Json* dates = JSON::array(*doc, "dates")) {
        for (const auto& k : *dates) {
            if (!k.is_string())
                continue;
            // A date mark is kept only if its key holds a number: with values {"a": 5, "b": "x"}
            // and dates ["a", "b"], only "a" is marked.
            const Json* v = JSON::find(m_values, k.get_ref<const std::string&>());
            if (v && v->is_number())
                m_dateKeys.insert(k.get<std::string>());
        }
    }
}

bool NSUserDefaults::saveLocked()
{
    Json doc = Json::object();
    doc["format"] = kFormat;
    doc["version"] = 1;
    doc["values"] = m_values;
    Json dates = Json::array();
    for (const auto& k : m_dateKeys)
        dates.push_back(k);
    doc["dates"] = std::move(dates);
    std::string error;
    // On failure the change stays in memory and m_unsaved records that the file lags, so a later
    // setObject, even of an equal value, or synchronize writes again.
    if (!NSData::writeToFile(JSON::write(doc), m_path, true, &error)) {
        Log::warning("user defaults not saved: " + error);
        m_unsaved = true;
        return false;
    }
    m_unsaved = false;
    return true;
}

std::optional<Json> NSUserDefaults::objectForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    if (const Json* v = JSON::find(m_values, key))
        return *v;
    if (const Json* v = JSON::find(m_registered, key))
        return *v;
    return std::nullopt;
}

void NSUserDefaults::setObject(const Json& value, const std::string& key)
{
    // Handled before the lock is taken: removeObjectForKey locks m_mutex itself, and locking it
    // twice on one thread would deadlock.
    if (value.is_null() || value.is_discarded()) {
        removeObjectForKey(key);
        return;
    }
    // An equal value is not enough to skip the write. A date stored as 100 seconds equals the
    // plain number 100, yet its date mark must go, and after a failed save the file still needs
    // writing.
    std::lock_guard lock(m_mutex);
    // Setting the value a key holds already changes nothing on disk: screens write their keys each
    // time they open, and a durable write is the dearest thing they do.
    if (const Json* held = JSON::find(m_values, key); held && *held == value && !m_dateKeys.count(key) && !m_unsaved)
        return;
    m_values[key] = value;
    m_dateKeys.erase(key);
    saveLocked();
}

void NSUserDefaults::setDate(const NSDate& value, const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_values[key] = value.timeIntervalSince1970;
    // The number alone reads like any other; this mark is what lets dateForKey answer, and it is
    // saved under "dates".
    m_dateKeys.insert(key);
    saveLocked();
}

void NSUserDefaults::removeObjectForKey(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_dateKeys.erase(key);
    // A key that was not set costs no write. If the key also has a registered value, reads return
    // that one from now on.
    if (m_values.erase(key))
        saveLocked();
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const
{
    auto v = objectForKey(key);
    return v ? JSON::text(*v) : std::nullopt;
}

int64_t NSUserDefaults::integerForKey(const std::string& key) const
{
    auto v = objectForKey(key);
    if (!v)
        return 0;
    if (v->is_number_integer())
        return v->get<int64_t>();
    if (v->is_number_unsigned())
        return static_cast<int64_t>(v->get<uint64_t>());
    if (v->is_number_float()) {
        double d = v->get<double>();
        // The cast drops the fraction, so 2.9 gives 2 and -2.9 gives -2. Casting a double outside
        // the int64_t range is undefined, so the bound sits just under 2^63, about 9.223e18;
        // beyond it the result is 0.
        return std::isfinite(d) && std::fabs(d) < 9.2e18 ? static_cast<int64_t>(d) : 0;
    }
    if (v->is_boolean())
        return v->get<bool>() ? 1 : 0;
    if (v->is_string())
        return NSString::integerValue(v->get_ref<const std::string&>());
    return 0;
}

double NSUserDefaults::doubleForKey(const std::string& key) const
{
    auto v = objectForKey(key);
    if (!v)
        return 0;
    if (v->is_number())
        return v->get<double>();
    if (v->is_boolean())
        return v->get<bool>() ? 1 : 0;
    if (v->is_string())
        return NSString::doubleValue(v->get_ref<const std::string&>());
    return 0;
}

bool NSUserDefaults::boolForKey(const std::string& key) const
{
    auto v = objectForKey(key);
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    // Compared as a double so that a fraction counts: 0.5 is true here, although integerForKey
    // gives 0.
    if (v->is_number())
        return v->get<double>() != 0;
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        return NSString::isEqualIgnoringCase(s, "yes") || NSString::isEqualIgnoringCase(s, "true") || NSString::integerValue(s) != 0;
    }
    return false;
}

std::optional<Json> NSUserDefaults::arrayForKey(const std::string& key) const
{
    auto v = objectForKey(key);
    if (!v || !v->is_array())
        return std::nullopt;
    return v;
}

std::optional<Json> NSUserDefaults::dictionaryForKey(const std::string& key) const
{
    auto v = objectForKey(key);
    if (!v || !v->is_object())
        return std::nullopt;
    return v;
}

std::optional<NSDate> NSUserDefaults::dateForKey(const std::string& key) const
{
    // One lock covers both lookups, so the mark and the number belong together. Registered values
    // are not consulted, even numeric ones.
    std::lock_guard lock(m_mutex);
    if (!m_dateKeys.count(key))
        return std::nullopt;
    const Json* v = JSON::find(m_values, key);
    if (!v || !v->is_number())
        return std::nullopt;
    return NSDate::dateWithTimeIntervalSince1970(v->get<double>());
}

void NSUserDefaults::registerDefaults(const Json& dictionary)
{
    if (!dictionary.is_object())
        return;
    std::lock_guard lock(m_mutex);
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
        m_registered[it.key()] = it.value();
}

Json NSUserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(m_mutex);
    // Registered values go in first so that set ones overwrite them: {a:1, b:2} overlaid with
    // {b:3} gives {a:1, b:3}.
    Json out = m_registered;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

std::vector<std::string> NSUserDefaults::allKeys() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> keys;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool NSUserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    // Every change is written as it is made; only one whose write failed is left to write.
    if (!m_unsaved)
        return true;
    return saveLocked();
}
