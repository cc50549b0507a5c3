#pragma once
// The feed's measures of one item, laid out with the text engine that draws them (so measured equals
// drawn) and kept on the item, so a second reload of the same feed measures nothing again.
// W is the main screen's width and s = W / 320.
#include <memory>

class NSAttributedString;
struct RZComment;
struct RZFollowWork;

namespace RZFollowWorkMeasure {

// The title's height in "FZLanTingHei-L-GBK" 15 within 150 s (250 s with preview pictures) and at
// most 35, the last visible line truncated. Kept while the stored value is not 0.
double titleHeight(RZFollowWork& work);
// A Small row: 105 s. A Large row: the picture block (2u + 4.5, u = (W - 29) / 3) + 96 + 12 s + the
// title + 24 s, then per comment its text height + 9 (each comment keeps its own height), and 25
// after the last one. Kept for the width it was measured at.
double rowHeight(RZFollowWork& work);
// "visits/shares  |  time", counts dark, separator placeholder grey, time grey, all in size 11.
std::shared_ptr<NSAttributedString> accessText(RZFollowWork& work);
// A comment line: the comment's own "<nickname>: <content>" text (size 11, line spacing 5).
std::shared_ptr<NSAttributedString> commentText(RZComment& comment);
// The comment's text height within 250 s, at most 32; kept on the comment.
double commentHeight(RZComment& comment);

} // namespace RZFollowWorkMeasure
