/*
 * Makes or reuses a table section header for one applicant and flips the applicant's expanded flag
 * when it is tapped. The open state lives in the applicant, not in the view, so a reused header
 * takes it from whatever setApplicant stored. setApplicant belongs before the header enters the
 * table, because didMoveToSuperview turns the arrow by that flag. A tap runs expand, which changes
 * the flag and then calls the delegate.
 */
#include <Profile/View/RZSignUpHeaderView.h>

#include <Main/Category/NSObjectCategory.h>
#include <Profile/Model/RZSignUpApplicant.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITableView.h>
#include <WebImage/UIImageViewWebCache.h>

#include <cmath>

namespace {

// The system font steps in when Helvetica cannot be found, so a label is not given a null font.
std::shared_ptr<UIFont> helvetica(double size)
{
    auto f = UIFont::fontWithName("Helvetica", size);
    return f ? f : UIFont::systemFontOfSize(size);
}

std::shared_ptr<UILabel> label(double size, const std::shared_ptr<UIColor>& colour)
{
    auto l = UILabel::create(CGRectZero);
    l->setFont(helvetica(size));
    l->setTextColor(colour);
    l->setTextAlignment(NSTextAlignmentLeft);
    return l;
}

} // namespace

RZSignUpHeaderView::RZSignUpHeaderView(std::optional<std::string> reuseIdentifier)
    : UITableViewHeaderFooterView(std::move(reuseIdentifier))
{
}

// build runs on a finished object because it needs contentView and a weak pointer to self.
std::shared_ptr<RZSignUpHeaderView> RZSignUpHeaderView::initWithReuseIdentifier(const std::optional<std::string>& reuseIdentifier)
{
    auto header = makeObject<RZSignUpHeaderView>(reuseIdentifier);
    header->setup();
    header->build();
    return header;
}

std::shared_ptr<RZSignUpHeaderView> RZSignUpHeaderView::headerViewWithTableView(const std::shared_ptr<UITableView>& tableView)
{
    // A reused header still holds its last applicant and delegate, so the caller sets both again.
    // The cast turns away a header of another class, and a null table gets a new header.
    if (tableView)
        if (auto reused = std::dynamic_pointer_cast<RZSignUpHeaderView>(tableView->dequeueReusableHeaderFooterViewWithIdentifier("header")))
            return reused;
    return initWithReuseIdentifier(std::string("header"));
}

void RZSignUpHeaderView::build()
{
    auto content = contentView();
    content->setBackgroundColor(UIColor::whiteColor());
    iconImageView = UIImageView::create(CGRectZero);
    content->addSubview(iconImageView);
    nameLabel = label(16, UIColor::blackColor());
    content->addSubview(nameLabel);
    phoneLabel = label(13, UIColor::colorWithWhite(0.5, 1));
    content->addSubview(phoneLabel);
    dateLabel = label(13, UIColor::colorWithWhite(0.5, 1));
    content->addSubview(dateLabel);
    arrowImageView = UIImageView::create(CGRectZero);
    arrowImageView->setImage(UIImage::imageNamed("arrowDown"));
    content->addSubview(arrowImageView);
    // Invisible over the whole header: a clear button that draws nothing (a view at alpha 0 would
    // take no touches at all).
    expandingButton = UIButton::buttonWithType(UIButtonTypeCustom);
    expandingButton->setBackgroundColor(UIColor::clearColor());
    // The header owns the button and the button owns this action; a strong pointer here would
    // close a cycle and keep the header alive.
    std::weak_ptr<RZSignUpHeaderView> weak = self<RZSignUpHeaderView>();
    expandingButton->addAction([weak](UIControl&) { if (auto me = weak.lock()) me->expand(); }, UIControlEventTouchUpInside);
    // Added last so that it lies over the labels and pictures and gets the touches.
    content->addSubview(expandingButton);
}

// Null clears the texts and the path, so nothing of the former applicant stays on show. The
// arrow's turn is left alone here.
void RZSignUpHeaderView::setApplicant(const std::shared_ptr<RZSignUpApplicant>& applicant)
{
    m_applicant = applicant;
    nameLabel->setText(applicant && applicant->name ? *applicant->name : std::string());
    phoneLabel->setText(applicant && applicant->phone ? *applicant->phone : std::string());
    dateLabel->setText(applicant && applicant->date ? *applicant->date : std::string());
    iconPath = applicant ? applicant->iconPath : std::nullopt;
    UIImageViewWebCache::setImageWithURL(iconImageView, iconPath, UIImage::imageNamed("placeholder"));
    arrowImageView->setImage(UIImage::imageNamed("arrowDown"));
}

void RZSignUpHeaderView::layoutSubviews()
{
    UITableViewHeaderFooterView::layoutSubviews();
    const double h = bounds().size.height;
    // Base columns: name 55 to 105, phone 115 to 215, date 220 to 320. On iPhone7,2 they become 65
    // to 145, 155 to 255 and 280 to 380.
    CGRect name = CGRectMake(55, 0, 50, h), phone = CGRectMake(115, 0, 100, h), date = CGRectMake(220, 0, 100, h);
    const std::string model = NSObjectCategory::getDevice();
    if (model == "iPhone7,2") {
        name.origin.x += 10;
        name.size.width += 30;
        phone.origin.x += 40;
        date.origin.x += 60;
    } else if (model == "iPhone7,1") {
        name.origin.x += 10;
        name.size.width += 50;
        phone.origin.x += 80;
        date.origin.x += 100;
    }
    iconImageView->setFrame(CGRectMake(5, 5, 48, 48));
    nameLabel->setFrame(name);
    phoneLabel->setFrame(phone);
    dateLabel->setFrame(date);
    // The arrow's own turn is kept: its frame is set with the turn taken off.
    const CGAffineTransform turn = arrowImageView->transform();
    arrowImageView->setTransform(CGAffineTransformIdentity);
    arrowImageView->setFrame(CGRectMake(UIScreen::mainScreen()->bounds().size.width - 20, 25, 12, 7));
    arrowImageView->setTransform(turn);
    expandingButton->setFrame(bounds());
}

// Half a turn for open, none for closed. The transform is set in both cases, so a reused header
// loses the turn of its former applicant.
void RZSignUpHeaderView::didMoveToSuperview()
{
    UITableViewHeaderFooterView::didMoveToSuperview();
    const bool open = m_applicant && m_applicant->isExpanded();
    arrowImageView->setTransform(open ? CGAffineTransformMakeRotation(M_PI) : CGAffineTransformIdentity);
}

// The flag flips first so that the delegate reads the new state. The delegate is called even
// without an applicant; the arrow waits for didMoveToSuperview.
void RZSignUpHeaderView::expand()
{
    if (m_applicant)
        m_applicant->expanded = !m_applicant->expanded;
    if (auto d = delegate.lock())
        d->signUpHeaderViewDidClickExpandingButton(*this);
}
