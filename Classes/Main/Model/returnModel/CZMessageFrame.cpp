/*
 * Places the time line, avatar anchor and bubble of one message from top to bottom, resetting
 * earlier frames first so that nothing of a previous message remains.
 */
#include <Main/Model/returnModel/CZMessageFrame.h>

#include <Main/Category/NSString+CZHelp.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIScreen.h>

#include <algorithm>
#include <cfloat>

void CZMessageFrame::setMessage(const std::shared_ptr<CZMessage>& message)
{
    m_message = message;
    m_timeF = m_iconF = m_textF = CGRectZero;
    m_cellHeight = 0;
    if (!message)
        return;
    const double W = UIScreen::mainScreen()->bounds().size.width;
    if (!message->hideTime)
        m_timeF = CGRectMake(0, 0, W, kTimeHeight);
    const bool own = message->type == 0;
    m_iconF = CGRectMake(own ? W - kMargin : kMargin, CGRectGetMaxY(m_timeF), 0, 0);

    const CGSize text = NSStringCZHelp::sizeWithFont(message->text, UIFont::systemFontOfSize(kTextFontSize), CGSizeMake(kTextMaxWidth, double(FLT_MAX)));
    // A text of 100 by 18 gives a bubble of 140 by 58. On a 320 wide screen an own bubble starts
    // at 310 - 140 = 170; below a time line the row is 30 + 58 + 10 = 98 high.
    const double bubbleW = text.width + 2 * kPadding, bubbleH = text.height + 2 * kPadding;
    const double x = own ? m_iconF.origin.x - bubbleW : CGRectGetMaxX(m_iconF) + kMargin - kMargin;
    m_textF = CGRectMake(x, CGRectGetMaxY(m_timeF), bubbleW, bubbleH);
    m_cellHeight = std::max(CGRectGetMaxY(m_textF), CGRectGetMaxY(m_iconF)) + kMargin;
}
