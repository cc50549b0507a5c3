#pragma once
// Regular expressions with the platform's (ICU) syntax and semantics, over UTF-8 texts; every range
// is in UTF-16 units, as NSRegularExpression reports them.
#include <Foundation/NSObject.h>
#include <Foundation/NSRange.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum NSRegularExpressionOptions : unsigned {
    NSRegularExpressionCaseInsensitive = 1 << 0,
    NSRegularExpressionAllowCommentsAndWhitespace = 1 << 1,
    NSRegularExpressionIgnoreMetacharacters = 1 << 2,
    NSRegularExpressionDotMatchesLineSeparators = 1 << 3,
    NSRegularExpressionAnchorsMatchLines = 1 << 4,
};

struct NSTextCheckingResult {
    NSRange range;                       // the whole match
    std::vector<NSRange> groups;         // capture groups 1..n; a group that did not take part is {NSNotFound, 0}
    NSRange rangeAtIndex(size_t i) const { return i == 0 ? range : (i <= groups.size() ? groups[i - 1] : NSRange {}); }
};

class NSRegularExpression : public NSObject {
public:
    // nullptr (and the reason in `error`) when the pattern is not valid.
    static std::shared_ptr<NSRegularExpression> regularExpressionWithPattern(std::string_view pattern, unsigned options = 0, std::string* error = nullptr);
    ~NSRegularExpression() override;

    // Matches inside `range` of `text` (whole text when not found()), left to right, not overlapping.
    std::vector<NSTextCheckingResult> matchesInString(std::string_view text, NSRange range = {}) const;
    std::optional<NSTextCheckingResult> firstMatchInString(std::string_view text, NSRange range = {}) const;
    size_t numberOfMatchesInString(std::string_view text, NSRange range = {}) const;
    NSRange rangeOfFirstMatchInString(std::string_view text, NSRange range = {}) const;
    // Replaces every match with `templ` ("$1" for a group, "\\$" for a dollar sign).
    std::string stringByReplacingMatchesInString(std::string_view text, std::string_view templ, NSRange range = {}) const;
    // The texts of every match (group 0).
    std::vector<std::string> matchedStrings(std::string_view text) const;

    const std::string& pattern() const { return m_pattern; }

protected:
    NSRegularExpression() = default;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_pattern;
};
