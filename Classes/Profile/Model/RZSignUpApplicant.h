#pragma once
// One applicant of a work's sign-up form, from one item of the service's answer (its "Data" already
// parsed into a list of answer fields): picture, name, phone and sign-up date for the header, the
// sex, e-mail, company and position answers as detail rows.
#include <Profile/Model/RZSignUpData.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RZSignUpApplicant {
public:
    static std::shared_ptr<RZSignUpApplicant> applicantWithDict(const Json& dict);
    explicit RZSignUpApplicant(const Json& dict);

    std::vector<std::shared_ptr<RZSignUpData>> Data;
    Json TemplateId;
    std::optional<std::string> iconPath;
    std::optional<std::string> name;
    std::optional<std::string> phone;
    // "yyyy-MM-dd" of the sign-up instant in UTC; empty when the time is no number.
    std::optional<std::string> date;
    bool expanded = false;
    bool isExpanded() const { return expanded; }

    // The UTC date of a millisecond count (number or numeric text), or "" for anything else.
    static std::string dateOfMilliseconds(const Json& value);
};
