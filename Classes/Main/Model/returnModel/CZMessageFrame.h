#pragma once
// The layout of one feedback bubble, computed once when its message is set: the centred time line
// (full width, 30 high, empty when hidden), a zero-size avatar anchor 10 points in from the side the
// bubble keeps to (right for the user's own, left for a reply), the bubble (the text wrapped at 150
// points in the 15-point system font, with 20 points of bubble around it) and the row's height (10
// points below the bubble). W is the main screen's width.
#include <CoreGraphics/CGGeometry.h>
#include <Main/Model/returnModel/CZMessage.h>

#include <memory>

class CZMessageFrame {
public:
    // The text's wrapping width, the bubble's padding on every side, the margin at the sides and
    // below, and the time line's height.
    static constexpr double kTextMaxWidth = 150;
    static constexpr double kPadding = 20;
    static constexpr double kMargin = 10;
    static constexpr double kTimeHeight = 30;
    static constexpr double kTextFontSize = 15;

    const std::shared_ptr<CZMessage>& message() const { return m_message; }
    // Keeps the message and computes the frames (a nil message leaves every frame empty).
    void setMessage(const std::shared_ptr<CZMessage>& message);

    CGRect timeF() const { return m_timeF; }
    CGRect iconF() const { return m_iconF; }
    CGRect textF() const { return m_textF; }
    double cellHeight() const { return m_cellHeight; }

private:
    std::shared_ptr<CZMessage> m_message;
    CGRect m_timeF = CGRectZero;
    CGRect m_iconF = CGRectZero;
    CGRect m_textF = CGRectZero;
    double m_cellHeight = 0;
};
