/*
 * Layers a preview supplied from outside beneath a selection overlay. setUp() prepares the title
 * label but gives it no parent; it appears only once setImageView() makes it a child of the
 * preview. Selection touches nothing but the overlay's visibility.
 */
#include <Edit/View/EditCellViews/RZFilterChoseCell.h>

#include <Main/Category/UIImage+Category.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

std::shared_ptr<RZFilterChoseCell> RZFilterChoseCell::initWithFrame(CGRect frame)
{
    auto cell = makeObject<RZFilterChoseCell>(frame);
    cell->setUp();
    return cell;
}

void RZFilterChoseCell::setUp()
{
    filterLabal = UILabel::create();
    filterLabal->setTextColor(UIColor::whiteColor());
    filterLabal->setBackgroundColor(UIColor::colorWithRed(101 / 255.0, 93 / 255.0, 95 / 255.0, 1));
    filterLabal->setTextAlignment(NSTextAlignmentCenter);
    filterLabal->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 8));
    auto overlay = selectView();
    overlay->setImage(UIImageCategory::imageWithName("filterChose"));
    overlay->setAlpha(0.9);
    overlay->setFrame(bounds());
    // The strip makes its cells before it sizes them: the overlay follows the cell.
    overlay->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    contentView()->addSubview(overlay);
}

std::shared_ptr<UIImageView> RZFilterChoseCell::selectView()
{
    if (!m_selectView) {
        m_selectView = UIImageView::create();
        m_selectView->setHidden(true);
    }
    return m_selectView;
}

void RZFilterChoseCell::setImageView(const std::shared_ptr<UIImageView>& preview)
{
    m_imageView = preview;
    if (!preview)
        return;
    preview->setFrame(bounds());
    // The overlay must already be in the content view as the sibling to insert below, which
    // setUp() ensures.
    contentView()->insertSubviewBelowSubview(preview, selectView());
    const CGSize s = preview->frame().size;
    // Measured after the preview has taken the cell's bounds: an 80 by 80 cell puts the title at y
    // 60, 20 points high.
    filterLabal->setFrame(CGRectMake(0, 0.75 * s.height, s.width, 0.25 * s.height));
    // A view has one parent, so adding the label here also takes it out of any earlier preview.
    preview->addSubview(filterLabal);
}

void RZFilterChoseCell::setSelected(bool selected)
{
    // The inherited selection look is not wanted here: only the overlay shows it.
    selectView()->setHidden(!selected);
}
