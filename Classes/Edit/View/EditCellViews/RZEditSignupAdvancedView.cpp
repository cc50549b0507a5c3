/*
 * Shows a form's button picture inside a dashed outline and registers each answer of the form
 * editor with the service. change hands the editor the media's current values and the picture on
 * show, and the answer returns through backBlock. backBlock changes neither the picture nor the
 * media until the success handler runs, so a refusal has nothing to undo here and only reports the
 * failure.
 */
#include <Edit/View/EditCellViews/RZEditSignupAdvancedView.h>

#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupAdvancedEditController.h>
#include <Edit/View/EditCellViews/RZEditSettingsElement.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <WebImage/UIImageViewWebCache.h>

RZEditSignupAdvancedView::RZEditSignupAdvancedView(CGRect frame)
    : RZEditBasicView(frame)
{
}

std::shared_ptr<RZEditSignupAdvancedView> RZEditSignupAdvancedView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZEditSignupAdvancedView>(frame);
    view->setBackgroundColor(UIColor::clearColor());
    view->setUserInteractionEnabled(true);
    // Has to run before the first layout pass, because layoutSubviews uses imageView without a
    // null test.
    view->setUpSubViews();
    return view;
}

void RZEditSignupAdvancedView::setUpSubViews()
{
    imageView = UIImageView::create(CGRectZero);
    imageView->setContentMode(UIViewContentModeScaleToFill);
    addSubview(imageView);
}

void RZEditSignupAdvancedView::setContount(const std::optional<std::string>& address)
{
    contount = address;
    UIImageViewWebCache::setImageWithURL(imageView, address);
}

void RZEditSignupAdvancedView::layoutSubviews()
{
    RZSettingsElement::placeChangeButton(*this);
    const CGRect b = bounds();
    // The picture is a subview and covers what drawRect paints, so it stays 2 points inside on
    // each side: an element of 100 x 60 gets a picture of 96 x 56.
    imageView->setFrame(CGRectMake(b.origin.x + 2, b.origin.y + 2, b.size.width - 4, b.size.height - 4));
}

void RZEditSignupAdvancedView::drawRect(CGRect) { RZSettingsElement::drawDashedOutline(bounds()); }

void RZEditSignupAdvancedView::change()
{
    std::weak_ptr<RZEditSignupAdvancedView> weak = self<RZEditSignupAdvancedView>();
    const auto& m = *media();
    auto screen = RZSignupAdvancedEditController::init();
    screen->setText(m.Text);
    screen->setSignImage(imageView->image());
    screen->setSelectedURL(m.Uri);
    screen->setSelectedIndex(long(m.selectedItem));
    // The editor's image argument is ignored; the picture comes back by its address and number.
    // The weak pointer lets an answer for a destroyed element fall away.
    screen->setBackBlock([weak](const std::optional<std::string>& form, const std::shared_ptr<UIImage>&, const std::optional<std::string>& url, long number) {
        if (auto me = weak.lock())
            me->backBlock(form.value_or(""), url, number);
    });
    RZSettingsElement::presentSettings(*this, screen);
}

void RZEditSignupAdvancedView::backBlock(const std::string& formText, const std::optional<std::string>& pictureURL, int64_t pictureNumber)
{
    auto me = self<RZEditSignupAdvancedView>();
    if (auto d = delegate.lock())
        d->editBasicView(me, media());
    // The same GUID goes to the service and, after acceptance, into the media.
    const std::string guid = anewGuid();
    RZNetWorkTool::UploadImageGuid(guid, pictureURL, formText, 0, media()->Category,
        [me, formText, pictureURL, pictureNumber, guid](bool) {
            me->setContount(pictureURL);
            me->deliverEdit([&](RZPublishMedias& m) {
                m.Text = formText;
                m.Type = 2;
                m.Uri = pictureURL;
                m.selectedItem = pictureNumber;
                // The GUID the service now holds for this element.
                m.Guid = guid;
            });
        },
        [me](const RZFailure& failure) {
            if (auto d = me->delegate.lock())
                d->editBasicViewUploadFailWith(me, me->media(), failure.description());
        });
}
