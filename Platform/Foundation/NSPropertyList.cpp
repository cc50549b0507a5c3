/*
 * Converts property lists to and from Json through libplist. Incoming bytes must pass size,
 * nesting and NUL checks before the parser sees them; the node tree is then walked recursively,
 * and one node without a Json form fails the whole list. Writing walks a Json value the other way
 * and produces XML. The file readers turn a failure into a logged warning and an empty container
 * of the kind asked for.
 */
#include <Foundation/NSPropertyList.h>

#include <Foundation/Log.h>
#include <Foundation/NSData.h>

#include <plist/plist.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Shared by the XML scan, convert and build. The two walks give the root depth 0, so a node at
// depth 256 is accepted and one at 257 is refused.
constexpr int kMaxDepth = 256;
// Seconds from 1970 to the property list epoch, 2001-01-01.
constexpr double kPlistEpoch = 978307200.0;
// Nothing the app reads comes near this; a larger buffer is refused before the parser sees it.
constexpr size_t kMaxBytes = 64u << 20;

struct PlistFree {
    void operator()(void* node) const { if (node) plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// The XML parser recurses once per open container; a text nested past the limit is refused before
// it is parsed, so a hostile file cannot exhaust the stack.
bool xmlNestingWithinLimit(std::string_view text) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') continue;
        std::string_view rest = text.substr(i + 1);
        bool closing = !rest.empty() && rest[0] == '/';
        if (closing) rest.remove_prefix(1);
        // Only containers count towards the depth. In "<dict><array/><array>" the depth goes 1, 1,
        // 2, because the self-closing array opens nothing.
        size_t nameLength = rest.starts_with("array") ? 5 : rest.starts_with("dict") ? 4 : 0;
        if (nameLength == 0) continue;
        size_t end = rest.find('>', nameLength);
        // For "<array/>" the rest is "array/>": the '>' is found at index 6 and the '/' before it
        // marks the tag as self-closing.
        bool selfClosing = end != std::string_view::npos && end > 0 && rest[end - 1] == '/';
        if (closing) {
            --depth;
        } else if (!selfClosing && ++depth > kMaxDepth) {
            return false;
        }
    }
    return true;
}

// Reads n bytes, most significant first: 0x01 0x02 gives 258. The result holds 8 bytes, so callers
// must keep n at 8 or less.
uint64_t bigEndian(const uint8_t* p, size_t n)
{
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = v << 8 | p[i];
    return v;
}

// libplist stops the process (an assertion) when it hands out a dictionary key holding a NUL byte,
// so such lists are refused before it parses them. In the binary form every object sits in the
// offset table: each text object (ASCII, UTF-16) is checked; a table that cannot be read whole is
// refused too (libplist would refuse it as well).
bool binaryTextsFreeOfNul(std::string_view data)
{
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    const size_t n = data.size();
    // The smallest layout is the 8-byte header plus the 32-byte trailer, which is read from the
    // end of the buffer.
    if (n < 8 + 32)
        return false;
    const uint8_t* trailer = p + n - 32;
    const size_t offsetSize = trailer[6];
    const uint64_t objects = bigEndian(trailer + 8, 8);
    const uint64_t table = bigEndian(trailer + 24, 8);
    const size_t end = n - 32;
    // The order matters: offsetSize is known to be non-zero before the division, and table to be
    // below end before the subtraction. Dividing rather than multiplying keeps a huge object count
    // from wrapping. With table 100, end 130 and 2-byte offsets, at most 15 objects fit.
    if (offsetSize < 1 || offsetSize > 8 || table < 8 || table >= end || objects > (end - table) / offsetSize)
        return false;
    for (uint64_t i = 0; i < objects; ++i) {
        const uint64_t at = bigEndian(p + table + i * offsetSize, offsetSize);
        // Objects lie between the header and the trailer; this also keeps the marker read below
        // inside the buffer.
        if (at < 8 || at >= end)
            return false;
        const uint8_t marker = p[at];
        const int kind = marker >> 4;
        if (kind != 5 && kind != 6)
            continue;
        uint64_t count = marker & 0x0f;
        uint64_t pos = at + 1;
        // A low nibble of 15 says that the count is stored separately. For 0x5F 0x10 0x14 the
        // second byte announces one length byte, the count becomes 20, and pos ends three bytes
        // after the marker's offset.
        if (count == 0x0f) {
            // The length follows as an integer object: 0x1n and 2^n bytes.
            if (pos >= end || (p[pos] >> 4) != 1)
                return false;
            const size_t bytes = size_t(1) << (p[pos] & 0x0f);
            if (bytes > 8 || pos + 1 + bytes > end)
                return false;
            count = bigEndian(p + pos + 1, bytes);
            pos += 1 + bytes;
        }
        // UTF-16 text is counted in two-byte units, and a unit is NUL only when both bytes are
        // zero, so 'A' stored as 00 41 passes.
        const uint64_t unit = kind == 5 ? 1 : 2;
        // pos cannot exceed end here, so the subtraction does not wrap, and the division avoids
        // overflow in count * unit.
        if (count > (end - pos) / unit)
            return false;
        for (uint64_t k = 0; k < count; ++k) {
            const uint8_t* c = p + pos + k * unit;
            if (c[0] == 0 && (unit == 1 || c[1] == 0))
                return false;
        }
    }
    return true;
}

// The same for the XML form: a NUL byte, or a character reference to 0 ("&#0;", "&#x00;").
bool xmlTextsFreeOfNul(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return false;
    for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
        size_t i = at + 2;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex)
            ++i;
        bool digits = false, nonZero = false;
        // Letters count as digits only in the hex form. "&#10;" passes because of its 1, "&#x00;"
        // is refused, and "&#;" passes this check since it has no digits.
        for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) && (hex || std::isdigit(static_cast<unsigned char>(text[i]))); ++i) {
            digits = true;
            nonZero |= text[i] != '0';
        }
        if (digits && !nonZero)
            return false;
    }
    return true;
}

// Returns false for a missing node, excess depth or a type with no Json form. The failure travels
// up through every level, and out may then be partly filled, so the caller must discard it.
bool convert(plist_t node, Json& out, int depth) {
    if (!node || depth > kMaxDepth) return false;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        out = v != 0;
        return true;
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // Both forms store a negative integer as its 64-bit two's complement.
        out = static_cast<int64_t>(v);
        return true;
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        if (!std::isfinite(v)) return false; // no JSON form
        out = v;
        return true;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* p = plist_get_string_ptr(node, &length);
        out = p ? std::string(p, static_cast<size_t>(length)) : std::string();
        return true;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* p = plist_get_data_ptr(node, &length);
        Json::binary_t bytes;
        if (p && length) bytes.assign(reinterpret_cast<const uint8_t*>(p), reinterpret_cast<const uint8_t*>(p) + length);
        out = Json::binary(std::move(bytes));
        return true;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Dates become plain numbers counted in seconds from 1970: 0 seconds and 500000
        // microseconds give 978307200.5. The type is lost, so build would write such a value back
        // as a real.
        out = kPlistEpoch + sec + usec / 1e6;
        return true;
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        out = static_cast<int64_t>(v);
        return true;
    }
    case PLIST_ARRAY: {
        out = Json::array();
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            Json item;
            if (!convert(plist_array_get_item(node, i), item, depth + 1)) return false;
            out.push_back(std::move(item));
        }
        return true;
    }
    case PLIST_DICT: {
        out = Json::object();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) return false;
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // A null value marks the end of the dictionary. The key is allocated for the caller,
            // so each way out of an iteration frees it, and the iterator is freed once after the
            // loop.
            if (!value) {
                free(key);
                break;
            }
            Json item;
            if (!key || !convert(value, item, depth + 1)) {
                free(key);
                ok = false;
                break;
            }
            out[std::string(key)] = std::move(item);
            free(key);
        }
        free(it);
        return ok;
    }
    default:
        return false;
    }
}

// Returns a node the caller owns, or null for excess depth or a Json null. A null child fails the
// whole container, and PlistPtr then frees what was built so far; a child that was added belongs
// to its container.
plist_t build(const Json& value, int depth) {
    if (depth > kMaxDepth) return nullptr;
    switch (value.type()) {
    case Json::value_t::boolean: return plist_new_bool(value.get<bool>() ? 1 : 0);
    case Json::value_t::number_integer: return plist_new_uint(static_cast<uint64_t>(value.get<int64_t>()));
    case Json::value_t::number_unsigned: return plist_new_uint(value.get<uint64_t>());
    case Json::value_t::number_float: return plist_new_real(value.get<double>());
    case Json::value_t::string: return plist_new_string(value.get_ref<const std::string&>().c_str());
    case Json::value_t::binary: {
        const auto& bytes = value.get_binary();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case Json::value_t::array: {
        PlistPtr array(plist_new_array());
        for (const auto& item : value) {
            plist_t child = build(item, depth + 1);
            if (!child) return nullptr;
            plist_array_append_item(array.get(), child);
        }
        return array.release();
    }
    case Json::value_t::object: {
        PlistPtr dict(plist_new_dict());
        for (auto it = value.begin(); it != value.end(); ++it) {
            plist_t child = build(it.value(), depth + 1);
            if (!child) return nullptr;
            plist_dict_set_item(dict.get(), it.key().c_str(), child);
        }
        return dict.release();
    }
    default: return nullptr;
    }
}

Json readRoot(const std::string& path, Json::value_t wanted) {
    // Doubles as the failure result, so callers can iterate or look up without testing for an
    // error.
    Json empty = wanted == Json::value_t::array ? Json::array() : Json::object();
    auto data = NSData::dataWithContentsOfFile(path);
    if (!data) {
        Log::warning("property list missing or unreadable", Json{{"path", path}});
        return empty;
    }
    auto value = NSPropertyListSerialization::propertyListWithData(*data);
    if (!value || value->type() != wanted) {
        Log::warning("property list malformed or of another kind", Json{{"path", path}});
        return empty;
    }
    return std::move(*value);
}

} // namespace

namespace NSPropertyListSerialization {

std::optional<Json> propertyListWithData(std::string_view data) {
    // The size cap also keeps the length within the 32-bit argument that the parser calls take.
    if (data.empty() || data.size() > kMaxBytes) return std::nullopt;
    bool binary = data.size() >= 8 && std::memcmp(data.data(), "bplist00", 8) == 0;
    // The conditional groups as binary ? A : (B || C), so both text scans apply to XML only.
    // Whatever lacks the binary header is treated as XML.
    if (binary ? !binaryTextsFreeOfNul(data) : !xmlNestingWithinLimit(data) || !xmlTextsFreeOfNul(data)) return std::nullopt;
    plist_t root = nullptr;
    if (binary) {
        plist_from_bin(data.data(), static_cast<uint32_t>(data.size()), &root);
    } else {
        plist_from_xml(data.data(), static_cast<uint32_t>(data.size()), &root);
    }
    // Takes ownership before the checks, so the tree is freed on each return path, including a
    // failed conversion.
    PlistPtr owned(root);
    if (!root) return std::nullopt;
    Json out;
    if (!convert(root, out, 0)) return std::nullopt;
    return out;
}

std::optional<std::string> dataWithPropertyList(const Json& value) {
    PlistPtr root(build(value, 0));
    if (!root) return std::nullopt;
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml) return std::nullopt;
    // libplist allocates the XML buffer, so it is copied out and given back through the library's
    // own free function.
    std::string out(xml, length);
    plist_to_xml_free(xml);
    return out;
}

} // namespace NSPropertyListSerialization

namespace NSPropertyList {

Json arrayWithContentsOfFile(const std::string& path) { return readRoot(path, Json::value_t::array); }
Json dictionaryWithContentsOfFile(const std::string& path) { return readRoot(path, Json::value_t::object); }

} // namespace NSPropertyList
