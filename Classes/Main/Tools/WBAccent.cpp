/*
 * Turns an OAuth answer into a token record, works out its expiry moment and archives it in one
 * step; accent reads that file back later. Values are held as text whatever JSON type they arrive
 * in.
 */
#include <Main/Tools/WBAccent.h>

#include <Foundation/Sandbox.h>

namespace {

// Integers are tested before other numbers because is_number is true for them too, and a detour
// through double would lose digits of large IDs. 3600 gives "3600", 12.7 gives "12"; booleans,
// arrays and objects give nothing.
std::optional<std::string> textOf(const Json& dict, const char* key)
{
    const Json* v = JSON::find(dict, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (v->is_string())
        return v->get<std::string>();
    if (v->is_number_integer())
        return std::to_string(v->get<int64_t>());
    if (v->is_number())
        return std::to_string(static_cast<int64_t>(v->get<double>()));
    return std::nullopt;
}

} // namespace

std::string WBAccent::archivePath() { return Sandbox::documentsDirectory() + "/access_token.data"; }

std::shared_ptr<WBAccent> WBAccent::accent()
{
    return NSKeyedUnarchiver::unarchiveObjectWithFile<WBAccent>(archivePath());
}

std::shared_ptr<WBAccent> WBAccent::accentWithDictionary(const Json& dict)
{
    if (!dict.is_object())
        return nullptr;
    auto a = std::make_shared<WBAccent>();
    a->access_token = textOf(dict, "access_token");
    a->uid = textOf(dict, "uid");
    a->remind_in = textOf(dict, "remind_in");
    a->expires_in = textOf(dict, "expires_in");
    if (a->expires_in) {
        // std::stod throws on text that is not a number or is out of range. expires_time then
        // stays empty, and the record is still archived and returned.
        try {
            // With "3600" the token runs out one hour from now.
            a->expires_time = NSDate::date().dateByAddingTimeInterval(std::stod(*a->expires_in));
        } catch (...) {
        }
    }
    NSKeyedArchiver::archiveRootObject(*a, archivePath());
    return a;
}

void WBAccent::encodeWithCoder(NSKeyedArchiver& coder) const
{
    coder.encodeString(access_token, "access_token");
    coder.encodeString(uid, "uid");
    coder.encodeString(remind_in, "remind_in");
    coder.encodeString(expires_in, "expires_in");
    coder.encodeDate(expires_time, "expires_time");
}

std::shared_ptr<WBAccent> WBAccent::initWithCoder(NSKeyedUnarchiver& coder)
{
    auto a = std::make_shared<WBAccent>();
    a->access_token = coder.decodeStringForKey("access_token");
    a->uid = coder.decodeStringForKey("uid");
    a->remind_in = coder.decodeStringForKey("remind_in");
    a->expires_in = coder.decodeStringForKey("expires_in");
    a->expires_time = coder.decodeDateForKey("expires_time");
    return a;
}
