#pragma once
// User defaults: small per-device settings by key. Values are texts, numbers, flags, arrays and
// dictionaries (Json) and dates. Every change is written through to
// <home>/Library/Preferences/<bundle id>.json atomically; a missing or corrupt file reads as empty
// defaults. Registered defaults (registerDefaults) answer for keys never set and are not stored.
// Thread-safe.
#include <Foundation/Json.h>
#include <Foundation/NSDate.h>
#include <Foundation/NSObject.h>

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class NSUserDefaults : public NSObject {
public:
    // The app's defaults, loaded from the sandbox on first use after a reset.
    static std::shared_ptr<NSUserDefaults> standardUserDefaults();
    // Forgets the loaded defaults; the next standardUserDefaults() reads the file in the current
    // sandbox afresh (tests and hosts, after Sandbox::setHomeDirectory).
    static void resetStandardUserDefaults();
    // Defaults stored in `path` (tests).
    static std::shared_ptr<NSUserDefaults> createWithPath(const std::string& path);

    // The value, or nullopt when neither set nor registered. A date reads as its seconds since 1970.
    std::optional<Json> objectForKey(const std::string& key) const;
    // Sets a JSON value; a null value removes the key.
    void setObject(const Json& value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Typed reads with the platform's conversions: missing gives nullopt / 0 / false; numbers read as
    // texts and texts as numbers ("12" -> 12), "YES"/"true"/"1" as true.
    std::optional<std::string> stringForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    std::optional<Json> arrayForKey(const std::string& key) const;
    std::optional<Json> dictionaryForKey(const std::string& key) const;
    // Only a value stored as a date.
    std::optional<NSDate> dateForKey(const std::string& key) const;

    void setString(const std::string& value, const std::string& key) { setObject(Json(value), key); }
    void setInteger(int64_t value, const std::string& key) { setObject(Json(value), key); }
    void setDouble(double value, const std::string& key) { setObject(Json(value), key); }
    void setBool(bool value, const std::string& key) { setObject(Json(value), key); }
    void setDate(const NSDate& value, const std::string& key);

    // Adds values that answer for keys never set; a later registration of a key replaces it.
    void registerDefaults(const Json& dictionary);

    // Every set and registered value (set ones win), dates as seconds.
    Json dictionaryRepresentation() const;
    // The keys set (not registered), sorted.
    std::vector<std::string> allKeys() const;

    // Writes the defaults now. Returns false when the file could not be written (the old file stays).
    bool synchronize();
    const std::string& path() const { return m_path; }

protected:
    explicit NSUserDefaults(std::string path);

private:
    void loadLocked();
    bool saveLocked();
    mutable std::mutex m_mutex;
    std::string m_path;
    Json m_values = Json::object();
    std::set<std::string> m_dateKeys;
    Json m_registered = Json::object();
    // The last write failed: the file lags the values in memory.
    bool m_unsaved = false;
};
