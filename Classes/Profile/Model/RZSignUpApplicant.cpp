/*
 * Turns one sign-up answer set into a header and detail rows. The constructor walks the "Data"
 * list once, passes each field through RZSignUpData::dataWithDict, and sorts it by its label.
 * Header texts are taken from the raw value, while detail rows keep the converted RZSignUpData.
 */
#include <Profile/Model/RZSignUpApplicant.h>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

std::optional<std::string> textOf(const Json& v)
{
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_integer())
        return std::to_string(v.get<int64_t>());
    if (v.is_number())
        return JSON::write(v);
    return std::nullopt;
}

} // namespace

// Text must be a number to its last character, so "12a" and "" give "". With floor, 86400000 gives
// "1970-01-02" and -1 gives "1969-12-31", where truncation would give "1970-01-01".
std::string RZSignUpApplicant::dateOfMilliseconds(const Json& value)
{
    double ms = 0;
    if (value.is_number())
        ms = value.get<double>();
    else if (value.is_string()) {
        const std::string& t = value.get_ref<const std::string&>();
        char* end = nullptr;
        ms = std::strtod(t.c_str(), &end);
        if (t.empty() || end != t.c_str() + t.size())
            return "";
    } else
        return "";
    // strtod also accepts "inf" and "nan", which cannot be cast to time_t.
    if (!std::isfinite(ms))
        return "";
    const std::time_t seconds = std::time_t(std::floor(ms / 1000.0));
    std::tm utc {};
    if (!gmtime_r(&seconds, &utc))
        return "";
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    return out;
}

std::shared_ptr<RZSignUpApplicant> RZSignUpApplicant::applicantWithDict(const Json& dict) { return std::make_shared<RZSignUpApplicant>(dict); }

RZSignUpApplicant::RZSignUpApplicant(const Json& dict)
{
    if (!dict.is_object())
        return;
    if (dict.contains("TemplateId"))
        TemplateId = dict["TemplateId"];
    // Without a list the applicant keeps its TemplateId and no other answers.
    if (!dict.contains("Data") || !dict["Data"].is_array())
        return;
    for (const Json& field : dict["Data"]) {
        auto data = RZSignUpData::dataWithDict(field);
        const Json raw = field.is_object() && field.contains("value") ? field["value"] : Json();
        const std::string label = data->label.value_or("");
        // If a label occurs twice, the later field wins.
        if (label == "微信头像")
            iconPath = textOf(raw);
        else if (label == "姓名")
            name = textOf(raw);
        else if (label == "电话")
            phone = textOf(raw);
        else if (label == "报名时间")
            date = dateOfMilliseconds(raw);
        if (label == "微信性别" || label == "邮箱" || label == "公司" || label == "职位")
            Data.push_back(data);
    }
}
