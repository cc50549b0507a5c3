/*
 * Places an outlined element vertically by a position word, and sends an edited word and link to
 * the service before they reach the media. layoutSubviews and settingBack choose the word,
 * showPosition keeps it in text and queues applyPosition on the main queue, and applyPosition
 * turns it into a centre and moves the change button along. While a registration runs, m_pending
 * takes precedence over the media's word, so a layout pass in between does not move the element
 * back.
 */
#include <Edit/View/EditCellViews/RZEditSignUpView.h>

#include <Edit/Controller/RZSignUpControllers/RZSignUpSettingController.h>
#include <Edit/View/EditCellViews/RZEditSettingsElement.h>
#include <Foundation/Dispatch.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>

RZEditSignUpView::RZEditSignUpView(CGRect frame)
    : RZEditBasicView(frame)
{
}

std::shared_ptr<RZEditSignUpView> RZEditSignUpView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZEditSignUpView>(frame);
    view->setBackgroundColor(UIColor::clearColor());
    return view;
}

std::optional<double> RZEditSignUpView::centreFor(const std::optional<std::string>& word, double parentHeight)
{
    if (!word)
        return std::nullopt;
    // In a parent 500 points high the three words give centres of 100, 270 and 425.
    if (*word == "上")
        return 0.2 * parentHeight;
    if (*word == "中")
        return 0.54 * parentHeight;
    if (*word == "下")
        return 0.85 * parentHeight;
    return std::nullopt;
}

void RZEditSignUpView::layoutSubviews()
{
    RZSettingsElement::placeChangeButton(*this);
    if (m_pending)
        showPosition(m_pending);
    else
        setText(media()->Text);
}

void RZEditSignUpView::setText(const std::optional<std::string>& word)
{
    media()->Text = word;
    showPosition(word);
}

void RZEditSignUpView::showPosition(const std::optional<std::string>& word)
{
    text = word;
    // After the layout pass that asked for it.
    std::weak_ptr<RZEditSignUpView> weak = self<RZEditSignUpView>();
    dispatch_async(dispatch_get_main_queue(), [weak] {
        if (auto me = weak.lock())
            me->applyPosition();
    });
}

void RZEditSignUpView::applyPosition()
{
    auto parent = superview();
    const CGRect f = frame();
    double centreY;
    // centreFor also runs without a parent, with height 0; the test for parent keeps a known word
    // from putting the centre at 0 then.
    if (auto c = centreFor(text, parent ? parent->bounds().size.height : 0); c && parent)
        centreY = *c;
    else
        // Any other word: where the binding put it (so a refused move goes back there too).
        centreY = media()->Y * prectent + f.size.height / 2;
    setCenter(CGPointMake(center().x, centreY));
    const CGSize s = RZSettingsElement::changeButtonSize();
    // Read again because setCenter has moved the element; f still holds the old origin. A button
    // 42 points wide starts 12.6 points inside the right edge.
    const CGRect nf = frame();
    btn()->setFrame(CGRectMake(nf.origin.x + nf.size.width - 0.3 * s.width, nf.origin.y - 0.5 * s.height, s.width, s.height));
}

void RZEditSignUpView::drawRect(CGRect) { RZSettingsElement::drawDashedOutline(bounds()); }

void RZEditSignUpView::change()
{
    std::weak_ptr<RZEditSignUpView> weak = self<RZEditSignUpView>();
    auto editor = RZSignUpSettingController::create();
    editor->SettingBackBlock = [weak](const std::optional<std::string>& position, const std::optional<std::string>& link, bool changed) {
        if (auto me = weak.lock())
            me->settingBack(position.value_or(""), link.value_or(""), changed);
    };
    editor->signTitle = text;
    editor->signURL = media()->ActionLink;
    RZSettingsElement::presentSettings(*this, editor);
}

void RZEditSignUpView::settingBack(const std::string& position, const std::string& link, bool changed)
{
    // An unchanged answer moves nothing and registers nothing.
    if (!changed)
        return;
    auto me = self<RZEditSignUpView>();
    // The element moves at once; the media keeps its word until the service accepted the new one.
    m_pending = position;
    showPosition(position);
    if (auto d = delegate.lock())
        d->editBasicView(me, media());
    // Made once and captured, so the GUID registered and the one written into the media are the
    // same.
    const std::string guid = anewGuid();
    RZNetWorkTool::UploadSignUp(position, link, guid, media()->ID,
        [me, position, link, guid] {
            // Cleared before the word is shown again, since layoutSubviews prefers m_pending over
            // the media's word for as long as it is set.
            me->m_pending.reset();
            me->deliverEdit([&](RZPublishMedias& m) {
                m.Text = position;
                m.ActionLink = link;
                m.Guid = guid;
                m.Type = 2;
            });
            me->setText(position);
        },
        [me](const RZFailure& failure) {
            // Refused: back where the media says.
            me->m_pending.reset();
            me->showPosition(me->media()->Text);
            if (auto d = me->delegate.lock())
                d->editBasicViewUploadFailWith(me, me->media(), failure.description());
        });
}
