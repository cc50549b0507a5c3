#pragma once
// One answer of an applicant's sign-up form: label, name and value. The sex answer ("微信性别") is
// shown as "男" (1) or "女" (2); any other value (0 is "unknown") shows nothing.
#include <Foundation/Json.h>

#include <memory>
#include <optional>
#include <string>

class RZSignUpData {
public:
    static std::shared_ptr<RZSignUpData> dataWithDict(const Json& dict);

    std::optional<std::string> label;
    std::optional<std::string> name;
    Json value;
};
