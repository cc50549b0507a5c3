/*
 * Turns records into a tagged JSON document and reads them back with a type check on each value.
 * While encoding, m_stack holds the containers still open; each finished one is popped and put
 * into the one below, until finishRoot wraps the last in the header. While decoding, openRoot
 * checks the header and keeps the document, and enter and leave move m_fields through the nested
 * records. Decoders that meet a wrong type call fail and return a placeholder; the failure flag
 * then makes decodeValue discard the result.
 */
#include <Foundation/NSKeyedArchiver.h>

#include <Foundation/Digest.h>
#include <Foundation/NSData.h>

#include <cmath>

namespace {
// openRoot compares this and kVersion exactly, so changing either makes existing archives
// unreadable.
constexpr const char* kArchiver = "FolioKeyedArchive";
constexpr int kVersion = 1;
constexpr size_t kMaxDepth = 64; // nested records; a deeper file is refused, not recursed into

Json pointValue(const NSArchivePoint& p) { return Json { { "$point", Json::array({ p.x, p.y }) } }; }

Json pointsValue(const std::vector<NSArchivePoint>& points)
{
    Json a = Json::array();
    for (const auto& p : points)
        a.push_back(pointValue(p));
    return a;
}

// Accepts exactly {"$point":[x,y]}: an extra key, a third number or a text coordinate is refused.
// Whole numbers are fine, so [3, 4.5] reads as 3.0 and 4.5.
std::optional<NSArchivePoint> readPoint(const Json& v)
{
    if (!v.is_object() || v.size() != 1)
        return std::nullopt;
    auto it = v.find("$point");
    if (it == v.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
        return std::nullopt;
    return NSArchivePoint { (*it)[0].get<double>(), (*it)[1].get<double>() };
}

// A value wrapped as {"$tag": inner}; nullptr when `v` is not exactly that.
const Json* tagged(const Json& v, const char* tag)
{
    if (!v.is_object() || v.size() != 1)
        return nullptr;
    auto it = v.find(tag);
    return it == v.end() ? nullptr : &*it;
}
} // namespace

// --- Archiver -------------------------------------------------------------------------------------

bool NSKeyedArchiver::writeFile(const std::string& data, const std::string& path) { return NSData::writeToFile(data, path, true); }

// The record stays on the stack while its encodeWithCoder runs, so its fields land in this
// "$fields".
void NSKeyedArchiver::beginObject(const char* className)
{
    Json o = Json::object();
    o["$class"] = className;
    o["$fields"] = Json::object();
    m_stack.push_back(std::move(o));
}

void NSKeyedArchiver::endObject(const std::string& key, bool)
{
    // The record must leave the stack before put runs, since put writes to whatever is on top,
    // which is then the parent.
    Json o = std::move(m_stack.back());
    m_stack.pop_back();
    put(key, std::move(o));
}

void NSKeyedArchiver::beginArray() { m_stack.push_back(Json::array()); }

void NSKeyedArchiver::endArray(const std::string& key)
{
    Json a = std::move(m_stack.back());
    m_stack.pop_back();
    put(key, std::move(a));
}

// The root is begun but not ended by endObject, so it is still at the bottom of the stack here.
// With an empty stack "$root" becomes null.
std::string NSKeyedArchiver::finishRoot()
{
    Json doc = Json::object();
    doc["$archiver"] = kArchiver;
    doc["$version"] = kVersion;
    doc["$root"] = m_stack.empty() ? Json() : std::move(m_stack.front());
    m_stack.clear();
    return JSON::write(doc);
}

void NSKeyedArchiver::put(const std::string& key, Json value)
{
    if (m_stack.empty())
        return;
    Json& top = m_stack.back();
    // In an array the key is ignored and order is kept; in a record a repeated key replaces the
    // earlier value.
    if (top.is_array())
        top.push_back(std::move(value));
    else
        top["$fields"][key] = std::move(value);
}

void NSKeyedArchiver::encodeString(const std::optional<std::string>& value, const std::string& key)
{
    if (value)
        put(key, *value);
}

void NSKeyedArchiver::encodeInteger(int64_t value, const std::string& key) { put(key, value); }

void NSKeyedArchiver::encodeDouble(double value, const std::string& key)
{
    // JSON has no number for NaN or infinity, so these are stored as text, for example
    // {"$double":"-inf"}, which decodeDoubleForKey turns back.
    if (std::isfinite(value))
        put(key, value);
    else
        put(key, Json { { "$double", std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf") } });
}

void NSKeyedArchiver::encodeBool(bool value, const std::string& key) { put(key, value); }

void NSKeyedArchiver::encodeDate(const std::optional<NSDate>& value, const std::string& key)
{
    if (value)
        put(key, Json { { "$date", value->timeIntervalSince1970 } });
}

void NSKeyedArchiver::encodeData(const std::optional<std::string>& bytes, const std::string& key)
{
    if (bytes)
        put(key, Json { { "$data", Digest::base64Encode(*bytes) } });
}

void NSKeyedArchiver::encodeJson(const Json& value, const std::string& key)
{
    // A null is left out, and decodeJsonForKey returns null for a missing key, so it still comes
    // back as null. The "$json" wrapper keeps a caller's own {"$date":5} from looking like a
    // tagged date.
    if (!value.is_null() && !value.is_discarded())
        put(key, Json { { "$json", value } });
}

void NSKeyedArchiver::encodePoint(const NSArchivePoint& value, const std::string& key) { put(key, pointValue(value)); }

void NSKeyedArchiver::encodePoints(const std::vector<NSArchivePoint>& value, const std::string& key) { put(key, pointsValue(value)); }

void NSKeyedArchiver::encodePointLists(const std::vector<std::vector<NSArchivePoint>>& value, const std::string& key)
{
    Json lists = Json::array();
    // An empty inner list is still written as [], so the number and positions of the lists
    // survive.
    for (const auto& list : value)
        lists.push_back(pointsValue(list));
    put(key, std::move(lists));
}

void NSKeyedArchiver::encodeStrings(const std::vector<std::string>& value, const std::string& key)
{
    Json a = Json::array();
    for (const auto& s : value)
        a.push_back(s);
    put(key, std::move(a));
}

// --- Unarchiver -----------------------------------------------------------------------------------

std::optional<std::string> NSKeyedUnarchiver::readFile(const std::string& path) { return NSData::dataWithContentsOfFile(path); }

// The returned pointer, and later those in m_fields, point into m_document, so they hold only
// while this coder lives and the document stays unchanged.
const Json* NSKeyedUnarchiver::openRoot(std::string_view data)
{
    auto doc = JSON::parse(data);
    if (!doc || !doc->is_object())
        return nullptr;
    const Json* archiver = JSON::find(*doc, "$archiver");
    const Json* version = JSON::find(*doc, "$version");
    if (!archiver || !archiver->is_string() || archiver->get<std::string>() != kArchiver)
        return nullptr;
    if (!version || !version->is_number_integer() || version->get<int64_t>() != kVersion)
        return nullptr;
    // The header pointers above refer to *doc, so the checks must be finished before it is moved
    // away.
    m_document = std::move(*doc);
    return JSON::find(m_document, "$root");
}

std::optional<std::string> NSKeyedUnarchiver::rootClassName(std::string_view data)
{
    NSKeyedUnarchiver coder;
    const Json* root = coder.openRoot(data);
    if (!root)
        return std::nullopt;
    auto name = JSON::find(*root, "$class");
    if (!name || !name->is_string())
        return std::nullopt;
    // Copied out, because the document dies with the local coder.
    return name->get<std::string>();
}

bool NSKeyedUnarchiver::enter(const Json& encoded, const char* className)
{
    // The root counts as the first level: 64 records can be open at once and entering a 65th
    // fails.
    if (m_fields.size() >= kMaxDepth || !encoded.is_object()) {
        m_failed = true;
        return false;
    }
    const Json* cls = JSON::find(encoded, "$class");
    const Json* fields = JSON::find(encoded, "$fields");
    if (!cls || !cls->is_string() || cls->get_ref<const std::string&>() != className || !fields || !fields->is_object()) {
        m_failed = true;
        return false;
    }
    // Pushed only on success, so leave must be called only after enter returned true, as
    // decodeValue does.
    m_fields.push_back(fields);
    return true;
}

void NSKeyedUnarchiver::leave()
{
    if (!m_fields.empty())
        m_fields.pop_back();
}

// Looks only in the innermost open record, so a nested record can't see its parent's keys.
const Json* NSKeyedUnarchiver::value(const std::string& key) const
{
    if (m_fields.empty())
        return nullptr;
    return JSON::find(*m_fields.back(), key);
}

bool NSKeyedUnarchiver::containsValueForKey(const std::string& key) const { return value(key) != nullptr; }

std::optional<std::string> NSKeyedUnarchiver::decodeStringForKey(const std::string& key)
{
    const Json* v = value(key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string()) {
        // This only sets the flag; the record's initWithCoder runs on with nullopt, and
        // decodeValue drops the record afterwards.
        fail();
        return std::nullopt;
    }
    return v->get<std::string>();
}

// Unlike the optional decoders, a stored null fails here, and so does a fraction such as 5.0.
int64_t NSKeyedUnarchiver::decodeIntegerForKey(const std::string& key)
{
    const Json* v = value(key);
    if (!v)
        return 0;
    // Unsigned first: the JSON type counts it among the integers too, and one past INT64_MAX would
    // read as a negative number.
    if (v->is_number_unsigned() && v->get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX))
        return static_cast<int64_t>(v->get<uint64_t>());
    // Negative numbers such as -5 are read here. An unsigned value above INT64_MAX, such as
    // 9223372036854775808, matches neither test and fails.
    if (v->is_number_integer() && !v->is_number_unsigned())
        return v->get<int64_t>();
    fail();
    return 0;
}

double NSKeyedUnarchiver::decodeDoubleForKey(const std::string& key)
{
    const Json* v = value(key);
    if (!v)
        return 0;
    // Whole numbers are accepted too, so a stored 2 reads as 2.0.
    if (v->is_number())
        return v->get<double>();
    if (const Json* special = tagged(*v, "$double"); special && special->is_string()) {
        const std::string& s = special->get_ref<const std::string&>();
        if (s == "nan")
            return NAN;
        if (s == "inf")
            return HUGE_VAL;
        if (s == "-inf")
            return -HUGE_VAL;
    }
    fail();
    return 0;
}

bool NSKeyedUnarchiver::decodeBoolForKey(const std::string& key)
{
    const Json* v = value(key);
    if (!v)
        return false;
    // Only true and false pass; 0 and 1 fail the decode.
    if (v->is_boolean())
        return v->get<bool>();
    fail();
    return false;
}

std::optional<NSDate> NSKeyedUnarchiver::decodeDateForKey(const std::string& key)
{
    const Json* v = value(key);
    if (!v || v->is_null())
        return std::nullopt;
    const Json* t = tagged(*v, "$date");
    if (!t || !t->is_number()) {
        fail();
        return std::nullopt;
    }
    return NSDate { t->get<double>() };
}

std::optional<std::string> NSKeyedUnarchiver::decodeDataForKey(const std::string& key)
{
    const Json* v = value(key);
    if (!v || v->is_null())
        return std::nullopt;
    const Json* b = tagged(*v, "$data");
    std::optional<std::string> bytes;
    if (b && b->is_string())
        bytes = Digest::base64Decode(b->get_ref<const std::string&>());
    // A missing tag, a value that isn't text and undecodable Base64 all leave bytes empty and end
    // in this one failure.
    if (!bytes)
        fail();
    return bytes;
}

Json NSKeyedUnarchiver::decodeJsonForKey(const std::string& key)
{
    const Json* v = value(key);
    if (!v || v->is_null())
        return nullptr;
    const Json* inner = tagged(*v, "$json");
    if (!inner) {
        fail();
        return nullptr;
    }
    // Returned by value, so the result outlives the coder's document.
    return *inner;
}

std::optional<NSArchivePoint> NSKeyedUnarchiver::decodePointForKey(const std::string& key)
{
    const Json* v = value(key);
    if (!v || v->is_null())
        return std::nullopt;
    auto p = readPoint(*v);
    if (!p)
        fail();
    return p;
}

std::vector<NSArchivePoint> NSKeyedUnarchiver::decodePointsForKey(const std::string& key)
{
    return decodeListForKey<NSArchivePoint>(key, readPoint);
}

std::vector<std::vector<NSArchivePoint>> NSKeyedUnarchiver::decodePointListsForKey(const std::string& key)
{
    // Each inner list goes through readList as well, and its nullopt makes the outer list fail. An
    // empty inner list is a valid value, not nullopt, so [[p],[]] gives two lists of sizes 1 and
    // 0.
    return decodeListForKey<std::vector<NSArchivePoint>>(key, [this](const Json& list) { return readList<NSArchivePoint>(list, readPoint); });
}

std::vector<std::string> NSKeyedUnarchiver::decodeStringsForKey(const std::string& key)
{
    // One element that isn't text, as in ["a",1], refuses the list and fails the whole decode.
    return decodeListForKey<std::string>(key, [](const Json& e) { return e.is_string() ? std::optional(e.get<std::string>()) : std::nullopt; });
}
