/*
 * Stacks an optional background view, a content view and a lazily made title label, all sized from
 * the bounds in layoutSubviews. The content view has to exist by then, so create() calls setup()
 * straight after construction.
 */
#include <UIKit/UITableViewHeaderFooterView.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

std::shared_ptr<UITableViewHeaderFooterView> UITableViewHeaderFooterView::create(const std::optional<std::string>& reuseIdentifier)
{
    auto v = makeObject<UITableViewHeaderFooterView>(reuseIdentifier);
    v->setup();
    return v;
}

UITableViewHeaderFooterView::UITableViewHeaderFooterView(std::optional<std::string> reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, 22))
    , m_reuseIdentifier(std::move(reuseIdentifier))
{
}

void UITableViewHeaderFooterView::setup()
{
    if (m_contentView)
        return;
    m_contentView = UIView::create(bounds());
    addSubview(m_contentView);
}

// Makes the label on the first call; a view that is never asked for one has no label to lay out.
std::shared_ptr<UILabel> UITableViewHeaderFooterView::textLabel()
{
    setup();
    if (!m_textLabel) {
        m_textLabel = UILabel::create();
        m_textLabel->setFont(UIFont::systemFontOfSize(15));
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

void UITableViewHeaderFooterView::setBackgroundView(const std::shared_ptr<UIView>& view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = view;
    // Index 0 keeps the background beneath the content view.
    if (view)
        insertSubviewAtIndex(view, 0);
    setNeedsLayout();
}

void UITableViewHeaderFooterView::layoutSubviews()
{
    UIView::layoutSubviews();
    CGRect b = bounds();
    m_contentView->setFrame(b);
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    // Leaves 15 points on either side: 320 wide gives a label of 290, and anything under 30 gives
    // 0, not a negative width.
    if (m_textLabel)
        m_textLabel->setFrame(CGRectMake(15, 0, std::max<CGFloat>(0, b.size.width - 30), b.size.height));
}
