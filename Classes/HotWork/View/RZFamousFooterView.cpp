/*
 * Fills a reusable view with a single label, which starts with a default line of text that setText
 * can replace.
 */
#include <HotWork/View/RZFamousFooterView.h>

#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

std::shared_ptr<RZFamousFooterView> RZFamousFooterView::create(CGRect frame)
{
    // build follows construction at once because layoutSubviews and setText both use the label it
    // creates.
    auto view = makeObject<RZFamousFooterView>(frame);
    view->build();
    return view;
}

void RZFamousFooterView::build()
{
    titleLable = UILabel::create(bounds());
    titleLable->setTextAlignment(NSTextAlignmentCenter);
    titleLable->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 13));
    titleLable->setTextColor(UIColor::colorWithRed(142 / 255.0, 145 / 255.0, 147 / 255.0, 1));
    titleLable->setText(std::string("没有感兴趣的人？下拉刷新换一批"));
    addSubview(titleLable);
}

void RZFamousFooterView::layoutSubviews()
{
    UICollectionReusableView::layoutSubviews();
    // Keeps the label as large as the view, which may have been created with a zero frame.
    titleLable->setFrame(bounds());
}

void RZFamousFooterView::setText(const std::optional<std::string>& text) { titleLable->setText(text); }
