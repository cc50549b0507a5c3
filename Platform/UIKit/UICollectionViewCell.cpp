/*
 * Builds the cell's stack of views and keeps it in step with the cell's state. Changes to the
 * selected flag, the highlighted flag or the selected background go through updateBackgrounds,
 * which attaches or detaches that background. layoutSubviews then stretches the content view and
 * the attached backgrounds to the bounds.
 */
#include <UIKit/UICollectionViewCell.h>

std::shared_ptr<UICollectionViewCell> UICollectionViewCell::create(CGRect frame)
{
    return makeObject<UICollectionViewCell>(frame);
}

std::shared_ptr<UIView> UICollectionViewCell::contentView()
{
    // Made on first request and added in front of the backgrounds attached so far.
    if (!m_contentView) {
        m_contentView = UIView::create(bounds());
        addSubview(m_contentView);
        setNeedsLayout();
    }
    return m_contentView;
}

void UICollectionViewCell::setBackgroundView(const std::shared_ptr<UIView>& view)
{
    if (m_backgroundView)
        m_backgroundView->removeFromSuperview();
    m_backgroundView = view;
    // Index 0 is the back of the stack, so the view lands beneath a selected background that is
    // already showing.
    if (view)
        insertSubviewAtIndex(view, 0);
    setNeedsLayout();
}

void UICollectionViewCell::setSelectedBackgroundView(const std::shared_ptr<UIView>& view)
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = view;
    updateBackgrounds();
}

void UICollectionViewCell::updateBackgrounds()
{
    if (!m_selectedBackgroundView)
        return;
    // Either flag is enough: a selected cell that loses its highlight keeps the view.
    if (m_selected || m_highlighted) {
        if (m_selectedBackgroundView->superview().get() != this) {
            if (m_backgroundView)
                insertSubviewAboveSubview(m_selectedBackgroundView, m_backgroundView);
            else
                insertSubviewAtIndex(m_selectedBackgroundView, 0);
        }
        m_selectedBackgroundView->setFrame(bounds());
    } else {
        m_selectedBackgroundView->removeFromSuperview();
    }
}

void UICollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
    updateBackgrounds();
}

void UICollectionViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    updateBackgrounds();
}

void UICollectionViewCell::prepareForReuse()
{
    // The setters are virtual, so testing first spares overrides a call when nothing changes.
    if (m_selected)
        setSelected(false);
    if (m_highlighted)
        setHighlighted(false);
}

void UICollectionViewCell::layoutSubviews()
{
    UICollectionReusableView::layoutSubviews();
    CGRect b = bounds();
    if (m_contentView)
        m_contentView->setFrame(b);
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    // While detached it is skipped; updateBackgrounds sizes it when it is attached.
    if (m_selectedBackgroundView && m_selectedBackgroundView->superview().get() == this)
        m_selectedBackgroundView->setFrame(b);
}
