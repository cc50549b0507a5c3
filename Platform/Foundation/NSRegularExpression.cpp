/*
 * Compiles patterns with ICU and runs them over UTF-8 texts. A text is first turned into UTF-16,
 * so a match position from ICU is already an index in NSString's terms. matchesInString does the
 * searching, and the first-match, count, range and matched-text methods are built on it.
 * Replacement runs its own loop, because it needs the live matcher to expand the template. Objects
 * must come from the factory, since the matching methods use m_impl unchecked.
 */
#include <Foundation/NSRegularExpression.h>

#include <Foundation/NSString.h>

#include <unicode/regex.h>
#include <unicode/unistr.h>

// Holds only the compiled pattern. Each search creates its own matcher from it, so no search
// position survives between calls.
struct NSRegularExpression::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
};

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
NSRegularExpression::~NSRegularExpression() = default;

namespace {

icu::UnicodeString toUnicode(std::string_view text)
{
    // Through our own UTF-16 view so that indices agree with NSString's (invalid bytes count one unit).
    std::u16string u = NSString::toUTF16(text);
    return icu::UnicodeString(reinterpret_cast<const UChar*>(u.data()), static_cast<int32_t>(u.size()));
}

std::string toUTF8(const icu::UnicodeString& u)
{
    return NSString::fromUTF16(std::u16string_view(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<size_t>(u.length())));
}

bool setRegion(icu::RegexMatcher& m, NSRange range, int32_t length)
{
    UErrorCode status = U_ZERO_ERROR;
    // A range that is not found leaves the matcher on the whole text, so passing on the result of
    // a failed search searches everything.
    if (!range.found())
        return true;
    if (range.location > static_cast<size_t>(length))
        return false;
    // The end is cut to the text: {3, 10} on 5 units searches 3 to 5. Location 5 gives an empty
    // region, where an empty match is still possible; location 6 was refused above.
    int64_t end = static_cast<int64_t>(std::min<size_t>(range.end(), static_cast<size_t>(length)));
    m.region(static_cast<int64_t>(range.location), end, status);
    return U_SUCCESS(status);
}

} // namespace

std::shared_ptr<NSRegularExpression> NSRegularExpression::regularExpressionWithPattern(std::string_view pattern, unsigned options, std::string* error)
{
    uint32_t flags = 0;
    // Translated one by one because these option bits have other values than ICU's flags. Unknown
    // bits are ignored.
    if (options & NSRegularExpressionCaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & NSRegularExpressionAllowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
    if (options & NSRegularExpressionIgnoreMetacharacters) flags |= UREGEX_LITERAL;
    if (options & NSRegularExpressionDotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    if (options & NSRegularExpressionAnchorsMatchLines) flags |= UREGEX_MULTILINE;
    UParseError parseError {};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(toUnicode(pattern), flags, parseError, status));
    if (U_FAILURE(status) || !compiled) {
        if (error)
            *error = std::string(u_errorName(status)) + " at offset " + std::to_string(parseError.offset);
        return nullptr;
    }
    auto re = makeObject<NSRegularExpression>();
    // Reached only after a successful compile, so an object returned from here has a usable
    // pattern.
    re->m_impl = std::make_unique<Impl>();
    re->m_impl->pattern = std::move(compiled);
    re->m_pattern = std::string(pattern);
    return re;
}

std::vector<NSTextCheckingResult> NSRegularExpression::matchesInString(std::string_view text, NSRange range) const
{
    std::vector<NSTextCheckingResult> out;
    icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to `input` without copying it, so `input` must be declared first and
    // outlive it.
    std::unique_ptr<icu::RegexMatcher> m(m_impl->pattern->matcher(input, status));
    if (U_FAILURE(status) || !m || !setRegion(*m, range, input.length()))
        return out;
    // ICU steps past empty matches itself, so the loop ends: "x*" on "ab" matches at 0, 1 and 2.
    // If a later search fails, the matches already collected are still returned.
    while (m->find(status) && U_SUCCESS(status)) {
        NSTextCheckingResult r;
        int32_t start = m->start(status), end = m->end(status);
        r.range = NSRange { static_cast<size_t>(start), static_cast<size_t>(end - start) };
        for (int32_t g = 1; g <= m->groupCount(); ++g) {
            int32_t gs = m->start(g, status), ge = m->end(g, status);
            // ICU reports -1 for a group that took no part. The placeholder keeps later groups at
            // their number: "(a)|(b)" on "b" gives {NSNotFound, 0}, then {0, 1}.
            if (gs < 0)
                r.groups.push_back(NSRange {});
            else
                r.groups.push_back(NSRange { static_cast<size_t>(gs), static_cast<size_t>(ge - gs) });
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<NSTextCheckingResult> NSRegularExpression::firstMatchInString(std::string_view text, NSRange range) const
{
    auto all = matchesInString(text, range);
    if (all.empty())
        return std::nullopt;
    return all.front();
}

size_t NSRegularExpression::numberOfMatchesInString(std::string_view text, NSRange range) const { return matchesInString(text, range).size(); }

NSRange NSRegularExpression::rangeOfFirstMatchInString(std::string_view text, NSRange range) const
{
    auto first = firstMatchInString(text, range);
    return first ? first->range : NSRange {};
}

std::string NSRegularExpression::stringByReplacingMatchesInString(std::string_view text, std::string_view templ, NSRange range) const
{
    icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> m(m_impl->pattern->matcher(input, status));
    if (U_FAILURE(status) || !m || !setRegion(*m, range, input.length()))
        return std::string(text);
    icu::UnicodeString replacement = toUnicode(templ);
    icu::UnicodeString out;
    while (m->find(status) && U_SUCCESS(status))
        m->appendReplacement(out, replacement, status);
    // A failure, such as a template naming a group the pattern lacks, returns the original text
    // instead of a half-built one.
    if (U_FAILURE(status))
        return std::string(text);
    // Adds what follows the last match. Text outside `range` is kept too, since appending starts
    // at the beginning of the input.
    m->appendTail(out);
    return toUTF8(out);
}

std::vector<std::string> NSRegularExpression::matchedStrings(std::string_view text) const
{
    std::vector<std::string> out;
    for (const auto& r : matchesInString(text)) {
        // Cuts from the original bytes rather than converting back from UTF-16, so the bytes of a
        // match come out unchanged.
        size_t from = NSString::byteOffsetOfIndex(text, r.range.location);
        size_t to = NSString::byteOffsetOfIndex(text, r.range.end());
        out.emplace_back(text.substr(from, to - from));
    }
    return out;
}
