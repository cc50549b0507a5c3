/*
 * Draws one swatch of the style panel, either a sample glyph in a font or a colour disc inside a
 * ring. Both looks are built once, stacked as label, disc and ring, and setType shows the one that
 * is wanted. The colour and the white flag have to be set before setType, which draws from them.
 * setSelected styles both looks without asking for the type, as the hidden one is not seen.
 */
#include <Edit/View/Panels/RZTextSettingViewCell.h>

#include <Edit/View/Panels/RZTextSettingView.h>
#include <Main/Category/UIColorCategory.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

namespace {

std::shared_ptr<UIColor> panelGrey() { return UIColor::colorWithRed(85 / 255.0, 89 / 255.0, 90 / 255.0, 1); }

} // namespace

RZTextSettingViewCell::RZTextSettingViewCell(CGRect frame)
    : UICollectionViewCell(frame)
{
}

std::shared_ptr<RZTextSettingViewCell> RZTextSettingViewCell::create(CGRect frame)
{
    auto cell = makeObject<RZTextSettingViewCell>(frame);
    cell->stupSubviews();
    return cell;
}

void RZTextSettingViewCell::stupSubviews()
{
    contentView()->setBackgroundColor(UIColor::clearColor());
    const CGRect b = bounds();
    label = UILabel::create(b);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setTextColor(panelGrey());
    label->setBackgroundColor(UIColor::clearColor());
    label->layer()->setCornerRadius(RZTextSettingView::unit() / 2);
    label->setClipsToBounds(true);
    contentView()->addSubview(label);

    colorView = UIView::create(b);
    contentView()->addSubview(colorView);

    backView = UIView::create(b);
    backView->setBackgroundColor(UIColor::clearColor());
    backView->layer()->setBorderWidth(1);
    contentView()->addSubview(backView);
}

void RZTextSettingViewCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    // The disc keeps its transform (the mark's scale); its bounds and centre follow the cell.
    label->setFrame(b);
    backView->setFrame(b);
    // UIKit leaves a view's frame undefined under a transform other than the identity, and a
    // marked disc is scaled, so its frame is not used.
    colorView->setBounds(CGRectMake(0, 0, b.size.width, b.size.height));
    colorView->setCenter(CGPointMake(b.size.width / 2, b.size.height / 2));
    colorView->layer()->setCornerRadius(b.size.height / 2);
    backView->layer()->setCornerRadius(b.size.height / 2);
}

void RZTextSettingViewCell::setFontName(const std::string& fontName)
{
    m_fontName = fontName;
    // Gives 20 points at a unit of 30 and grows with the screen: a unit of 36 gives 24. A font
    // that cannot be found is replaced by the system font at the same size.
    const CGFloat size = 20 * RZTextSettingView::unit() / 30;
    auto font = UIFont::fontWithName(fontName, size);
    label->setFont(font ? font : UIFont::systemFontOfSize(size));
}

void RZTextSettingViewCell::setColor(const std::shared_ptr<UIColor>& color)
{
    m_color = color;
    // A null colour leaves the ring and the disc painted as they were.
    if (color) {
        backView->layer()->setBorderColor(color->CGColor());
        colorView->setBackgroundColor(color);
    }
}

void RZTextSettingViewCell::setType(int64_t type)
{
    m_type = type;
    if (type == 3 || type == 4) {
        label->setText(std::nullopt);
        label->setHidden(true);
        backView->layer()->setBorderWidth(2);
        if (m_isWhite) {
            // A white disc would not show on the white panel, so it gets a light grey edge of its
            // own besides the ring.
            auto ring = UIColorCategory::colorWithHexString(std::string_view("#DCDCDC"));
            backView->layer()->setBorderColor(ring->CGColor());
            colorView->layer()->setBorderColor(ring->CGColor());
            colorView->layer()->setBorderWidth(2);
        } else {
            if (m_color) {
                backView->layer()->setBorderColor(m_color->CGColor());
                colorView->layer()->setBorderColor(m_color->CGColor());
            }
            // Takes away the edge that a reused cell may still have from a white swatch.
            colorView->layer()->setBorderWidth(0);
        }
        colorView->setHidden(false);
    } else {
        label->setText(std::string(sampleGlyph));
        label->setHidden(false);
        backView->layer()->setBorderWidth(1);
        backView->layer()->setBorderColor(panelGrey()->CGColor());
        colorView->setHidden(true);
    }
}

void RZTextSettingViewCell::setSelected(bool selected)
{
    UICollectionViewCell::setSelected(selected);
    if (selected) {
        label->setBackgroundColor(panelGrey());
        label->setTextColor(UIColor::whiteColor());
        // The disc shrinks while the ring keeps its size. In a cell 30 by 30 the disc becomes 21
        // wide and the 2-point ring leaves 26 clear, so a gap of 2.5 points shows all round.
        colorView->setTransform(CGAffineTransformMakeScale(0.7, 0.7));
    } else {
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextColor(panelGrey());
        colorView->setTransform(CGAffineTransformIdentity);
    }
}
