/*
 * Moves a new video address from the address screen to a committed media, and shows the media's
 * picture meanwhile. change() installs a callback in addressAnswer that leads to backURL(), which
 * registers the address and writes it through deliverEdit only after the upload succeeds. Layout
 * passes share m_shownUri, so they request the picture again only when the Uri differs from the
 * one last requested.
 */
#include <Edit/View/EditCellViews/RZEditVideoView.h>

#include <Edit/Controller/RZSignUpControllers/RZSignUpURLViewController.h>
#include <Edit/View/EditCellViews/RZEditSettingsElement.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <WebImage/UIImageViewWebCache.h>

RZEditVideoView::RZEditVideoView(CGRect frame)
    : RZEditBasicView(frame)
{
}

std::shared_ptr<RZEditVideoView> RZEditVideoView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZEditVideoView>(frame);
    view->setBackgroundColor(UIColor::clearColor());
    view->setUserInteractionEnabled(true);
    view->setUpSubViews();
    return view;
}

void RZEditVideoView::setUpSubViews()
{
    imageView = UIImageView::create(CGRectZero);
    addSubview(imageView);
}

void RZEditVideoView::layoutSubviews()
{
    RZSettingsElement::placeChangeButton(*this);
    const CGRect b = bounds();
    // The two-point margin leaves room for the outline, which drawRect paints beneath the
    // subviews: a 100 by 60 element gets a 96 by 56 picture.
    imageView->setFrame(CGRectMake(b.origin.x + 2, b.origin.y + 2, b.size.width - 4, b.size.height - 4));
    const auto& uri = media()->Uri;
    if (uri != m_shownUri) {
        m_shownUri = uri;
        UIImageViewWebCache::setImageWithURL(imageView, uri);
    }
}

void RZEditVideoView::drawRect(CGRect) { RZSettingsElement::drawDashedOutline(bounds()); }

void RZEditVideoView::change()
{
    // The element owns addressAnswer, which owns the callback, so a strong capture would be a
    // cycle that keeps the element alive.
    std::weak_ptr<RZEditVideoView> weak = self<RZEditVideoView>();
    if (!addressAnswer)
        addressAnswer = std::make_shared<RZSettingsElement::AddressAnswer>();
    // The screen hands back what its field shows, also an empty or unchanged address.
    addressAnswer->url = [weak](const std::optional<std::string>& address) {
        if (auto me = weak.lock())
            me->backURL(address.value_or(""));
    };
    auto screen = RZSignUpURLViewController::create();
    screen->type = 2;
    screen->isNotSignUp = true;
    screen->delegate = addressAnswer;
    auto values = LXMutableDictionary::dictionary();
    values->setObject(media()->ActionLink, "URL");
    screen->setDict(values);
    RZSettingsElement::presentSettings(*this, screen);
}

void RZEditVideoView::backURL(const std::string& address)
{
    // The strong pointer is captured by both upload handlers and keeps the element alive until
    // they are released.
    auto me = self<RZEditVideoView>();
    if (auto d = delegate.lock())
        d->editBasicView(me, media());
    // Taken once, so that the registration and the committed media carry the same guid.
    const std::string guid = anewGuid();
    RZNetWorkTool::Upload(std::nullopt, address, guid, 5,
        [me, address, guid] {
            me->deliverEdit([&](RZPublishMedias& m) {
                m.ActionLink = address;
                m.Guid = guid;
                m.Type = 2;
            });
        },
        [me](const RZFailure& failure) {
            if (auto d = me->delegate.lock())
                d->editBasicViewUploadFailWith(me, me->media(), failure.description());
        });
}
