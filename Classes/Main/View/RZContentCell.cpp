/*
 * Puts a note field and its counter in a table cell and keeps the two in step while the user
 * types. The factory constructs the cell, then build creates both subviews and subscribes to the
 * text view's change notification; each change may shorten the text before the counter is written.
 * Layout and text() use the subviews without a null check, so build has to run before either.
 */
#include <Main/View/RZContentCell.h>

#include <CoreGraphics/CGContext.h>
#include <Foundation/NSString.h>
#include <Main/Other/RZHUDToast.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPlaceholderTextView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITextInputMode.h>

namespace {

std::shared_ptr<UIFont> appFont(double size)
{
    // The lookup gives null when the font is not available; the system font of the same size then
    // stands in.
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

} // namespace

RZContentCell::RZContentCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

RZContentCell::~RZContentCell()
{
    // Ends the subscription made in build, so the notification centre keeps no entry for a
    // destroyed cell.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

std::shared_ptr<RZContentCell> RZContentCell::initWithStyle(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier)
{
    auto cell = makeObject<RZContentCell>(style, reuseIdentifier);
    cell->setup();
    cell->build();
    return cell;
}

void RZContentCell::build()
{
    setBounds(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 93));
    noteTextView = UIPlaceholderTextView::create(CGRectZero);
    noteTextView->setScrollEnabled(false);
    noteTextView->setFont(appFont(16));
    noteTextView->setContentInset(UIEdgeInsetsMake(0, 10, 0, 0));
    noteTextView->setBackgroundColor(UIColor::whiteColor());
    contentView()->addSubview(noteTextView);

    maxLengthLabel = UILabel::create(CGRectZero);
    maxLengthLabel->setTextAlignment(NSTextAlignmentCenter);
    maxLengthLabel->setFont(appFont(12));
    maxLengthLabel->setText(std::string("0/50"));
    contentView()->addSubview(maxLengthLabel);

    // Passing the text view as the sender limits the handler to this cell's own field; typing in
    // another text view does not reach it.
    NSNotificationCenter::defaultCenter()->addObserver(self<RZContentCell>(), &RZContentCell::textViewEditChanged,
        UITextViewTextDidChangeNotification, noteTextView);
}

std::string RZContentCell::text() const { return noteTextView->text(); }

void RZContentCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const double w = bounds().size.width, h = bounds().size.height;
    // Leaves half a point free at the top and bottom, so the white text view does not cover the
    // hairlines drawn along the cell's edges: in a cell 93 high it spans 0.5 to 92.5.
    noteTextView->setFrame(CGRectMake(0, 0.5, w, h - 1));
    maxLengthLabel->setFrame(CGRectMake(w - 48, 73, 48, 12));
}

void RZContentCell::drawRect(CGRect rect)
{
    // The base class draws nothing of its own (its look comes from subviews and the layer); calling
    // it would mark this view as one that draws nothing.
    auto ctx = UIGraphicsGetCurrentContext();
    CGContextSetLineWidth(ctx, 0.5);
    CGContextSetRGBStrokeColor(ctx, 171 / 255.0, 171 / 255.0, 171 / 255.0, 1);
    CGContextSetLineCap(ctx, kCGLineCapButt);
    CGContextMoveToPoint(ctx, 0, 0);
    CGContextAddLineToPoint(ctx, rect.size.width, 0);
    CGContextMoveToPoint(ctx, 0, rect.size.height);
    CGContextAddLineToPoint(ctx, rect.size.width, rect.size.height);
    CGContextStrokePath(ctx);
}

void RZContentCell::textViewEditChanged(const NSNotification&)
{
    std::string note = noteTextView->text();
    auto mode = UITextInputMode::currentInputMode();
    const bool chinese = mode && mode->primaryLanguage() == "zh-Hans";
    if (chinese && noteTextView->markedTextRange())
        return; // still composing: the cut waits for the committed text
    // Counts UTF-16 units, so an emoji stored as a surrogate pair counts as two: 49 letters and
    // one such emoji make 51, and the cut drops the whole emoji, leaving 49.
    if (NSString::length(note) > kMaxLength) {
        RZHUDToast::showLoadMessage(std::string("超过最大字数了哦"), chinese ? std::nullopt : std::optional<std::string>("100"), nullptr);
        // Cut on a whole-character boundary, so no surrogate pair or combined sequence is split.
        note = NSString::cutToLength(note, kMaxLength);
        noteTextView->setText(note);
    }
    // By now note holds the shortened text, so the counter shows what the field really contains.
    maxLengthLabel->setText(NSString::format("%zu/%zu", NSString::length(note), kMaxLength));
}
