/*
 * Reads one answer field into label, name and value; a dict that is no object gives an entry with
 * nothing set. Only the sex answer is rewritten, by way of integerOf, and other values stay the
 * JSON they were.
 */
#include <Profile/Model/RZSignUpData.h>

#include <cstdlib>

namespace {

std::optional<std::string> textAt(const Json& dict, const char* key)
{
    if (!dict.is_object() || !dict.contains(key) || !dict[key].is_string())
        return std::nullopt;
    return dict[key].get<std::string>();
}

// The value read as an integer the way the service's numbers and numeric texts read.
std::optional<int64_t> integerOf(const Json& v)
{
    if (v.is_number_integer())
        return v.get<int64_t>();
    if (v.is_number())
        return int64_t(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_string())
        return std::atoll(v.get<std::string>().c_str());
    return std::nullopt;
}

} // namespace

std::shared_ptr<RZSignUpData> RZSignUpData::dataWithDict(const Json& dict)
{
    auto data = std::make_shared<RZSignUpData>();
    data->label = textAt(dict, "label");
    data->name = textAt(dict, "name");
    data->value = dict.is_object() && dict.contains("value") ? dict["value"] : Json();
    if (data->label == std::optional<std::string>("微信性别")) {
        const auto sex = integerOf(data->value);
        // The text "2" reads as 2 and gives "女"; text without leading digits reads as 0, and a
        // null value as nullopt, so both give "".
        data->value = sex == 1 ? "男" : sex == 2 ? "女" : "";
    }
    return data;
}
