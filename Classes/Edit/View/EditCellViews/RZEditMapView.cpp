/*
 * Shows a media as a centred picture with a white caption below it, and lets its address text be
 * replaced. Layout reads both from the media: the picture from `Uri`, the caption from one
 * `$`-separated field of `Text`. An edit runs from `change` through the settings screen and
 * `addressAnswer` to `backURL`, which registers the new text and writes it into the media only on
 * success; the following layout pass then renews the caption.
 */
#include <Edit/View/EditCellViews/RZEditMapView.h>

#include <Edit/Controller/RZSignUpControllers/RZSignUpURLViewController.h>
#include <Edit/View/EditCellViews/RZEditSettingsElement.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <WebImage/UIImageViewWebCache.h>

RZEditMapView::RZEditMapView(CGRect frame)
    : RZEditBasicView(frame)
{
}

// Elements are made here rather than by the bare constructor, because `layoutSubviews`
// dereferences the picture and label that `setUpSubViews` creates.
std::shared_ptr<RZEditMapView> RZEditMapView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZEditMapView>(frame);
    view->setBackgroundColor(UIColor::clearColor());
    view->setUserInteractionEnabled(true);
    view->setUpSubViews();
    return view;
}

void RZEditMapView::setUpSubViews()
{
    imageView = UIImageView::create(CGRectZero);
    addSubview(imageView);
    signUPtitleLabel = UILabel::create(CGRectZero);
    signUPtitleLabel->setBackgroundColor(UIColor::clearColor());
    signUPtitleLabel->setTextAlignment(NSTextAlignmentCenter);
    addSubview(signUPtitleLabel);
}

// Returns the fourth `$`-separated field: "a$b$c$Title$x" gives "Title". With fewer than three `$`
// there is no such field and the result is nullopt, while "a$b$c$" gives an empty string.
std::optional<std::string> RZEditMapView::getRealTextWith(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    size_t start = 0;
    for (int field = 0;; ++field) {
        // The field test comes before the end-of-text test, since the fourth field may be the last
        // one and have no `$` after it.
        const size_t end = text->find('$', start);
        if (field == 3)
            return text->substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos)
            return std::nullopt;
        start = end + 1;
    }
}

void RZEditMapView::layoutSubviews()
{
    RZSettingsElement::placeChangeButton(*this);
    const double p = prectent, pW = prectentW;
    const double W = bounds().size.width, H = bounds().size.height;

    imageView->setFrame(CGRectMake(0, 2 * p + 2, 37 * pW - 4, 39 * p - 4));
    // Only the horizontal centre moves; the y set by the frame is kept.
    imageView->setCenter(CGPointMake(W / 2, imageView->center().y));
    const auto& uri = media()->Uri;
    // Loaded once per address: a layout pass does not fetch the same picture again.
    if (uri != m_shownUri) {
        m_shownUri = uri;
        UIImageViewWebCache::setImageWithURL(imageView, uri);
    }

    signUPtitleLabel->setFrame(CGRectMake(0, 53.5 * p, W * pW, H - 53.5 * p));
    signUPtitleLabel->setCenter(CGPointMake(W / 2, signUPtitleLabel->center().y));
    // The size follows the label's height, so the frame must be set first: a height of 50 gives a
    // 10-point font.
    signUPtitleLabel->setFont(UIFont::systemFontOfSize(0.2 * signUPtitleLabel->frame().size.height));
    signUPtitleLabel->setNumberOfLines(0);
    signUPtitleLabel->setTextColor(UIColor::whiteColor());
    signUPtitleLabel->setText(getRealTextWith(media()->Text));
}

void RZEditMapView::drawRect(CGRect) { RZSettingsElement::drawDashedOutline(bounds()); }

void RZEditMapView::change()
{
    // The element owns `addressAnswer`, which stores this closure; a strong capture would form a
    // cycle and keep both alive.
    std::weak_ptr<RZEditMapView> weak = self<RZEditMapView>();
    if (!addressAnswer)
        addressAnswer = std::make_shared<RZSettingsElement::AddressAnswer>();
    addressAnswer->url = [weak](const std::optional<std::string>& address) {
        if (auto me = weak.lock(); me && address)
            me->backURL(*address);
    };
    auto screen = RZSignUpURLViewController::create();
    screen->type = 1;
    screen->isNotSignUp = true;
    screen->delegate = addressAnswer;
    auto values = LXMutableDictionary::dictionary();
    values->setObject(media()->Text, "URL");
    screen->setDict(values);
    RZSettingsElement::presentSettings(*this, screen);
}

void RZEditMapView::backURL(const std::string& address)
{
    auto me = self<RZEditMapView>();
    if (auto d = delegate.lock())
        d->editBasicView(me, media());
    // One guid serves both the registration and the media, so the two stay matched.
    const std::string guid = anewGuid();
    // The registration keeps the element until it answers, so an accepted text reaches the page.
    RZNetWorkTool::UploadImageGuid(guid, std::nullopt, address, 0, media()->Category,
        [me, address, guid](bool) {
            me->deliverEdit([&](RZPublishMedias& m) {
                m.Text = address;
                m.Guid = guid;
                m.Type = 2;
            });
            me->setNeedsLayout();
        },
        [me](const RZFailure& failure) {
            if (auto d = me->delegate.lock())
                d->editBasicViewUploadFailWith(me, me->media(), failure.description());
        });
}
