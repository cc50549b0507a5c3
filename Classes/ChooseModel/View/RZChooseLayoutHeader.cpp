/*
 * Makes a section header from a single label. create() runs build() straight after construction,
 * and setTitle and layoutSubviews rely on the label made there.
 */
#include <ChooseModel/View/RZChooseLayoutHeader.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

std::shared_ptr<RZChooseLayoutHeader> RZChooseLayoutHeader::create(CGRect frame)
{
    auto header = makeObject<RZChooseLayoutHeader>(frame);
    header->build();
    return header;
}

void RZChooseLayoutHeader::build()
{
    label = UILabel::create(bounds());
    label->setTextColor(UIColor::colorWithRed(25 / 255.0, 26 / 255.0, 27 / 255.0, 1));
    label->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 16));
    addSubview(label);
}

void RZChooseLayoutHeader::layoutSubviews()
{
    UICollectionReusableView::layoutSubviews();
    // The grid sizes the header after making it: the label fills it, then moves to x 11.
    CGRect f = bounds();
    f.origin.x = 11;
    label->setFrame(f);
}

void RZChooseLayoutHeader::setTitle(const std::optional<std::string>& title)
{
    // The text is kept apart from the label so that title() can still tell no title from an empty
    // one.
    m_title = title;
    label->setText(title);
}
