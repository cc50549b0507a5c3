#include <Edit/View/EditCellViews/RZEditVideoView.h>

#include <Edit/View/EditCellViews/RZEditSettingsElement.h>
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
    std::weak_ptr<RZEditVideoView> weak = self<RZEditVideoView>();
    const auto& link = media()->ActionLink;
    Json args = { { "type", 2 }, { "isNotSignUp", true }, { "URL", link ? Json(*link) : Json() } };
    RZSettingsElement::presentSettings(*this, "RZSignUpURLViewController", "编辑视频地址", std::move(args), [weak](const Json& answer) {
        auto me = weak.lock();
        if (!me)
            return;
        // The screen hands back what its field shows, also an empty or unchanged address.
        me->backURL(answer.contains("URL") && answer["URL"].is_string() ? answer["URL"].get<std::string>() : std::string());
    });
}

void RZEditVideoView::backURL(const std::string& address)
{
    auto me = self<RZEditVideoView>();
    if (auto d = delegate.lock())
        d->editBasicView(me, media());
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
