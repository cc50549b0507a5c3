/*
 * Gets and sets headers by scanning the list from the front and comparing names without regard to
 * letter case.
 */
#include <Foundation/NSURLRequest.h>

#include <strings.h>

void NSURLRequest::setValue(const std::string& value, const std::string& forHTTPHeaderField)
{
    for (auto& [name, v] : allHTTPHeaderFields) {
        if (strcasecmp(name.c_str(), forHTTPHeaderField.c_str()) == 0) {
            // The first spelling stays: "ACCEPT" set after "Accept" changes only the value.
            v = value;
            return;
        }
    }
    allHTTPHeaderFields.emplace_back(forHTTPHeaderField, value);
}

std::optional<std::string> NSURLRequest::valueForHTTPHeaderField(const std::string& name) const
{
    for (const auto& [n, v] : allHTTPHeaderFields)
        if (strcasecmp(n.c_str(), name.c_str()) == 0)
            return v;
    return std::nullopt;
}
