/*
 * Builds and fills one row of a background-music result list, with a listen button and a choose
 * button beside the title. The factory either takes a reusable cell from the table or makes a new
 * one and builds its buttons once. The caller then gives the row its index path and after that its
 * model, because the listening state is worked out from both. Taps on either button run through
 * one click handler, which passes the stored index path to the delegate. Frames and button images
 * are set anew on each layout pass.
 */
#include <MainSetting/View/RZWebBgmCell.h>

#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIView+Category.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITableView.h>

namespace {
constexpr const char* kIdentifier = "RZWebBgmCell";

std::shared_ptr<UIColor> accent() { return UIColor::colorWithRed(250 / 255.0, 97 / 255.0, 67 / 255.0, 1); }
std::shared_ptr<UIColor> light() { return UIColor::colorWithRed(240 / 255.0, 239 / 255.0, 245 / 255.0, 1); }
std::shared_ptr<UIColor> titleGrey() { return UIColor::colorWithRed(136 / 255.0, 136 / 255.0, 136 / 255.0, 1); }

std::shared_ptr<UIFont> appFont(double size)
{
    // The named font may not be installed, in which case the lookup gives null and the system font
    // of the same size stands in.
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}
} // namespace

RZWebBgmCell::RZWebBgmCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<RZWebBgmCell> RZWebBgmCell::cellWithTableView(const std::shared_ptr<UITableView>& tableView)
{
    // A reused cell comes back with the index path and model of its previous row, so the caller
    // has to set both again. With no table, reuse is skipped and a new cell is made.
    if (tableView)
        if (auto reused = std::dynamic_pointer_cast<RZWebBgmCell>(tableView->dequeueReusableCellWithIdentifier(kIdentifier)))
            return reused;
    auto cell = makeObject<RZWebBgmCell>(UITableViewCellStyleValue1, std::string(kIdentifier));
    // Building happens here and not in the constructor, because build asks the cell for a shared
    // pointer to itself, which needs an owner to exist already.
    cell->setup();
    cell->build();
    cell->setTableView(tableView);
    return cell;
}

void RZWebBgmCell::build()
{
    contentView()->setFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 40));
    textLabel()->setFont(appFont(14));
    // The button keeps its action and the cell keeps the button, so capturing a strong pointer
    // here would form a cycle and the cell would never be freed.
    std::weak_ptr<RZWebBgmCell> weak = self<RZWebBgmCell>();
    auto make = [&](long tag, const char* title) {
        auto b = UIButton::buttonWithType(UIButtonTypeCustom);
        b->setTag(tag);
        b->setTitle(std::string(title), UIControlStateNormal);
        b->titleLabel()->setFont(appFont(11));
        b->setTitleColor(titleGrey(), UIControlStateNormal);
        b->layer()->setCornerRadius(2);
        b->setClipsToBounds(true);
        b->addAction([weak](UIControl& sender) {
            if (auto me = weak.lock())
                me->click(static_cast<UIButton&>(sender));
        }, UIControlEventTouchUpInside);
        contentView()->addSubview(b);
        return b;
    };
    // The listen button uses the selected state, which lasts until setWebModel changes it, while
    // the choose button uses the highlighted state, which lasts only during a press.
    listenBtn = make(1, "试听");
    listenBtn->setTitleColor(UIColor::whiteColor(), UIControlStateSelected);
    selectBtn = make(2, "确定");
    selectBtn->setTitleColor(UIColor::whiteColor(), UIControlStateHighlighted);
    setBackgroundColor(UIColor::clearColor());
    // setIndexPath casts this view back to UIImageView to give it a picture, so another view type
    // here would leave the row without one.
    setBackgroundView(UIImageView::create());
    setSelectedBackgroundView(UIImageView::create());
}

void RZWebBgmCell::layoutSubviews()
{
    UITableViewCell::layoutSubviews();
    const CGFloat w = UIScreen::mainScreen()->bounds().size.width;
    // On a screen 320 wide the listen button spans 218 to 260 and the choose button 269 to 311,
    // leaving 9 points between them and 9 at the right edge. Vertically 6.5 + 27 + 6.5 fills the
    // 40 points of the content view.
    listenBtn->setFrame(CGRectMake(w - 102, 6.5, 42, 27));
    selectBtn->setFrame(CGRectMake(w - 51, 6.5, 42, 27));
    listenBtn->setBackgroundImage(UIViewCategory::buttonImageFromColor(*listenBtn, light()), UIControlStateNormal);
    listenBtn->setBackgroundImage(UIViewCategory::buttonImageFromColor(*listenBtn, accent()), UIControlStateSelected);
    selectBtn->setBackgroundImage(UIViewCategory::buttonImageFromColor(*selectBtn, light()), UIControlStateNormal);
    selectBtn->setBackgroundImage(UIViewCategory::buttonImageFromColor(*selectBtn, accent()), UIControlStateHighlighted);
}

void RZWebBgmCell::setIndexPath(const NSIndexPath& indexPath)
{
    m_indexPath = indexPath;
    if (auto bg = std::dynamic_pointer_cast<UIImageView>(backgroundView()))
        bg->setImage(UIImageCategory::resizeImageWithName("list_bg", 1.0, 1.0));
}

void RZWebBgmCell::setWebModel(const std::shared_ptr<RZWebBgmModel>& webModel)
{
    m_webModel = webModel;
    textLabel()->setText(webModel ? webModel->Title : std::nullopt);
    // The mark is the row number plus 100, so a selectIndex of 103 lights row 3, and a selectIndex
    // of 0 gives -100 and matches no row. A null model counts as not listening and also clears the
    // title.
    const bool listening = webModel && webModel->selectIndex - 100 == m_indexPath.row;
    listenBtn->setSelected(listening);
    textLabel()->setTextColor(listening ? accent() : UIColor::blackColor());
    setNeedsLayout();
}

void RZWebBgmCell::click(UIButton& button)
{
    auto d = delegate.lock();
    if (!d)
        return;
    // Holds the cell until the delegate returns, since the delegate may make the table drop it
    // during the call.
    auto keep = self<RZWebBgmCell>();
    if (button.tag() == 1)
        d->webBgmCell(*this, m_indexPath);
    else if (button.tag() == 2)
        d->webBgmCellDidSelected(*this, m_indexPath);
}
