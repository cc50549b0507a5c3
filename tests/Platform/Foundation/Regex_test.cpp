/*
 * Checks the regular-expression wrapper on finding, counting, replacing and refusing patterns.
 * Texts are UTF-8, but ranges count UTF-16 units, so texts with emoji or Chinese characters show
 * whether positions are converted. A pattern that does not compile gives a null pointer and fills
 * in the error text.
 */
#include "support/FolioTest.h"

#include <Foundation/NSRegularExpression.h>

namespace {

using RegexTest = FolioTest;

TEST_F(RegexTest, TopicTagsAreFoundWithUtf16Ranges)
{
    auto re = NSRegularExpression::regularExpressionWithPattern("#[^#]+#");
    ASSERT_TRUE(re);
    const std::string text = "😀看#话题一#和#topic#";
    auto matches = re->matchesInString(text);
    ASSERT_EQ(matches.size(), 2u);
    // The emoji takes two UTF-16 units and the next character one, so the first tag starts at 3
    // and its five units end at 8. One character follows, which puts the second tag at 9.
    EXPECT_EQ(matches[0].range, NSMakeRange(3, 5));
    EXPECT_EQ(matches[1].range, NSMakeRange(9, 7));
    EXPECT_EQ(re->matchedStrings(text), (std::vector<std::string> { "#话题一#", "#topic#" }));
    EXPECT_EQ(re->numberOfMatchesInString("no tags # here"), 0u);
    EXPECT_FALSE(re->rangeOfFirstMatchInString("##").found());
}

TEST_F(RegexTest, GroupsRangesOptionsAndReplacement)
{
    auto re = NSRegularExpression::regularExpressionWithPattern("(\\d+)(px)?", NSRegularExpressionCaseInsensitive);
    ASSERT_TRUE(re);
    auto m = re->firstMatchInString("w=中12");
    ASSERT_TRUE(m.has_value());
    // Three units come before the digits. Counted in UTF-8 bytes the position would be 5.
    EXPECT_EQ(m->range, NSMakeRange(3, 2));
    EXPECT_EQ(m->rangeAtIndex(1), NSMakeRange(3, 2));
    EXPECT_FALSE(m->rangeAtIndex(2).found()); // the optional group took no part
    // Case is ignored, so "PX" belongs to the match and is replaced with it, while $1 brings back
    // only the digits.
    EXPECT_EQ(re->stringByReplacingMatchesInString("10PX, 20", "[$1]"), "[10], [20]");
    // A range limits the search; text outside it stays.
    EXPECT_EQ(re->stringByReplacingMatchesInString("1 2 3", "x", NSMakeRange(1, 3)), "1 x 3");
    // The range runs past the end of the five-unit text and is cut there, so "2" and "3" are
    // counted.
    EXPECT_EQ(re->numberOfMatchesInString("1 2 3", NSMakeRange(2, 100)), 2u);
}

TEST_F(RegexTest, BadPatternGivesNilWithAReason)
{
    std::string error;
    EXPECT_EQ(NSRegularExpression::regularExpressionWithPattern("(unclosed", 0, &error), nullptr);
    EXPECT_FALSE(error.empty());
    auto literal = NSRegularExpression::regularExpressionWithPattern("a.b", NSRegularExpressionIgnoreMetacharacters);
    ASSERT_TRUE(literal);
    // With metacharacters ignored the dot stands for itself, so "axb" does not match.
    EXPECT_EQ(literal->numberOfMatchesInString("axb a.b"), 1u);
}

} // namespace
