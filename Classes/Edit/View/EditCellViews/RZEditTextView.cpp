/*
 * Edits a freely placed, rotatable text with a sticker frame laid over the element. setModelMedia
 * builds the sticker and its horizontal or vertical label; a tap or long press runs startEditing,
 * which passes touches from the element to the sticker and shows a tip view across the parent. The
 * sticker's callbacks copy its geometry back, and its close ends in keepData, which renders the
 * picture, fills the media and informs the delegate. Frames are read and set with the rotation
 * taken off, since the frame of a turned view is only its bounding box.
 */
#include <Edit/View/EditCellViews/RZEditTextView.h>

#include <Edit/View/EditCellViews/RZEditMainView.h>
#include <Edit/View/OtherViews/RZCarousel.h>
#include <Edit/View/OtherViews/RZEditLabel.h>
#include <Foundation/Log.h>
#include <Foundation/NSData.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSString.h>
#include <Foundation/Sandbox.h>
#include <Main/Category/UIColorCategory.h>
#include <Main/Category/UIView+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Model/RZTopic.h>
#include <Main/Tools/RZCleanCaches.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILongPressGestureRecognizer.h>
#include <UIKit/UITapGestureRecognizer.h>

#include <cmath>

namespace {

constexpr double kUnlimited = 3.4028234663852886e38;
constexpr unsigned kLineFragmentOriginAndLeading = 0x03;

} // namespace

RZEditTextView::RZEditTextView(CGRect frame)
    : RZEditBasicView(frame)
{
}

RZEditTextView::~RZEditTextView() = default;

std::shared_ptr<RZEditTextView> RZEditTextView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZEditTextView>(frame);
    view->setBackgroundColor(UIColor::clearColor());
    // Lets the first layout pass decide whether the text picture has to be rendered; later passes
    // skip that.
    view->isFirst = true;
    return view;
}

// --- Binding --------------------------------------------------------------------------------------

void RZEditTextView::setModelMedia(const std::shared_ptr<RZModelMedia>& slot)
{
    // A null slot ends the binding before a sticker exists, a case that startEditing, keepData and
    // refit test for.
    RZEditBasicView::setModelMedia(slot);
    if (!slot)
        return;
    auto self = this->self<RZEditTextView>();
    const auto& m = media();

    // The sticker starts without handles and deaf to touches, so the element below it receives the
    // first tap or long press.
    userResizableView = MVStickerView::initWithFrame(frame());
    userResizableView->delegate = std::static_pointer_cast<MVStickerViewDelegate>(self);
    userResizableView->setUserInteractionEnabled(false);
    userResizableView->hideEditingHandles();
    // The sticker becomes a sibling of the element, not a child. Without a parent it is not
    // inserted here, and only initBlock still receives it.
    if (auto parent = superview())
        parent->insertSubviewAboveSubview(userResizableView, self);

    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*this, [weak = std::weak_ptr<RZEditTextView>(self)](UIGestureRecognizer&) {
        if (auto v = weak.lock())
            v->textViewclick();
    }, 1);

    textColor = m->Color;
    // Comes before the labels are built, because they take fontName when they are created.
    getFontName();
    if (m->FontDirection == 2)
        isVertical = true;
    userResizableView->setFrame(frame());

    // Only one kind of label is built here and the other pointer is not set, so code that updates
    // the text has to test which one exists.
    if (isVertical) {
        textLabels = RZEditLabels::initWithFrame(CGRectZero);
        textLabels->setFontName(fontName);
        userResizableView->setMvContentView(textLabels);
        textLabels->setMedia(m);
    } else {
        textLabel = RZEditLabel::initWithFrame(CGRectZero);
        textLabel->setFontName(fontName);
        textLabel->setAdjustsFontSizeToFitWidth(true);
        userResizableView->setMvContentView(textLabel);
        textLabel->setMedia(m);
    }

    // The element and the sticker get the same angle, and only after their upright frames are set.
    userResizableView->setTransform(CGAffineTransformMakeRotation(m->R));
    setTransform(CGAffineTransformMakeRotation(m->R));
    if (initBlock)
        initBlock(userResizableView);

    auto hold = UILongPressGestureRecognizer::create();
    hold->addTarget(self, &RZEditTextView::longPressMovieTextToImageView);
    hold->setMinimumPressDuration(0.2);
    addGestureRecognizer(hold);

    std::shared_ptr<UIView> label = isVertical ? std::static_pointer_cast<UIView>(textLabels) : std::static_pointer_cast<UIView>(textLabel);
    // A missing or unusable background colour leaves the label clear.
    auto background = UIColorCategory::colorWithHexString(m->BackgroundColor);
    label->setBackgroundColor(background ? background : UIColor::clearColor());
}

// The media's own font wins when there is no fontType or when the user chose a font (Customable).
// Otherwise the theme's rule for fontType decides: a string is the font itself, an object is
// searched by the media's text type, and a missing rule or one of another kind gives the fixed
// default.
void RZEditTextView::getFontName()
{
    const auto& m = *media();
    if (!fontType || m.Customable) {
        fontName = m.FontFamily.value_or("");
        return;
    }
    const Json* rules = nullptr;
    if (theme && theme->Rule.is_object()) {
        auto it = theme->Rule.find("FontFamilyRules");
        if (it != theme->Rule.end() && it->is_object())
            rules = &*it;
    }
    const Json* v = nullptr;
    if (rules) {
        auto it = rules->find(*fontType);
        if (it != rules->end())
            v = &*it;
    }
    if (v && v->is_string()) {
        fontName = v->get<std::string>();
    } else if (v && v->is_object()) {
        // The rule names a font per text type; a type it does not name leaves no font.
        fontName.clear();
        if (m.TextType) {
            auto it = v->find(*m.TextType);
            if (it != v->end() && it->is_string())
                fontName = it->get<std::string>();
        }
    } else {
        fontName = "FZLanTingHei-L-GBK";
    }
}

// --- Layout and the picture -----------------------------------------------------------------------

void RZEditTextView::layoutSubviews()
{
    RZEditBasicView::layoutSubviews();
    if (!isFirst)
        return;
    const auto& m = *media();
    if (!m.mediaHash || m.mediaHash->empty())
        getTexttoImage();
    // A media with no ID yet, or one whose layout changed, needs a new picture even when it
    // already has a hash.
    if (m.ID == 0 || m.isLayoutChange != 0)
        getTexttoImage();
    isFirst = false;
}

// Renders the label into a PNG in the work's cache folder and points countImagePath at it. On
// false the path is empty, so a caller must not count on a file.
bool RZEditTextView::getTexttoImage()
{
    auto& m = *media();
    RZCleanCaches::clearCachesWithFilePath(m.countImagePath);
    std::shared_ptr<UIView> label = isVertical ? std::static_pointer_cast<UIView>(textLabels) : std::static_pointer_cast<UIView>(textLabel);
    auto picture = label ? UIViewCategory::getBoderImageFromView(*label) : nullptr;
    // A missing label gives no picture and so no PNG; all of these cases end in the failure branch
    // below.
    auto png = picture ? UIImagePNGRepresentation(picture) : std::nullopt;
    const auto folder = Sandbox::safeAppend(Sandbox::cachesDirectory(), std::to_string(workID));
    bool isFolder = false;
    // A plain file with the folder's name does not count as the folder, hence the second test on
    // isFolder.
    if (folder && !(NSFileManager::defaultManager()->fileExistsAtPath(*folder, &isFolder) && isFolder))
        NSFileManager::defaultManager()->createDirectoryAtPath(*folder, true);
    const auto path = folder ? Sandbox::safeAppend(*folder, uploadImageGuid() + ".png") : std::nullopt;
    if (!png || !path || !NSData::writeToFile(*png, *path, true)) {
        // The previous picture is gone and no new one was written: nothing is left to upload.
        Log::warning("the text picture could not be written");
        m.countImagePath.reset();
        return false;
    }
    m.countImagePath = *path;
    return true;
}

// --- Editing --------------------------------------------------------------------------------------

std::shared_ptr<RZCarousel> RZEditTextView::flowView() const
{
    // Starts at the parent and climbs; outside a carousel the result is null and
    // setCarouselScrolling does nothing.
    for (auto v = superview(); v; v = v->superview())
        if (auto carousel = std::dynamic_pointer_cast<RZCarousel>(v))
            return carousel;
    return nullptr;
}

std::shared_ptr<RZEditMainView> RZEditTextView::mainView() const
{
    for (auto v = superview(); v; v = v->superview())
        if (auto canvas = std::dynamic_pointer_cast<RZEditMainView>(v))
            return canvas;
    return nullptr;
}

void RZEditTextView::setCarouselScrolling(bool enabled)
{
    if (auto carousel = flowView())
        carousel->setScrollEnabled(enabled);
}

void RZEditTextView::textViewclick()
{
    if (auto d = delegate.lock())
        d->textTap();
    startEditing();
}

void RZEditTextView::longPressMovieTextToImageView(UIGestureRecognizer& recognizer)
{
    // The recognizer also reports changes and the end of the same press; reacting only to its
    // begin starts the edit once per press.
    if (recognizer.state() != UIGestureRecognizerStateBegan)
        return;
    startEditing();
    if (auto d = delegate.lock()) {
        // The action receives a plain reference but the delegate takes a shared pointer, so the
        // owning pointer is looked up among the element's recognizers.
        std::shared_ptr<UIGestureRecognizer> held;
        for (const auto& r : gestureRecognizers())
            if (r.get() == &recognizer)
                held = r;
        d->basicView(self<RZEditBasicView>(), held);
    }
}

void RZEditTextView::startEditing()
{
    if (!userResizableView)
        return;
    userResizableView->setUserInteractionEnabled(true);
    userResizableView->showEditingHandles();
    setCarouselScrolling(false);
    tipView()->setHidden(false);
    // From here on the sticker takes the touches; stickerViewDidClose reverses both switches.
    setUserInteractionEnabled(false);
}

// Builds the tip view on first use. Once tipViewTapGes or returnTitleView has dropped it, the next
// call makes a new one for the parent's bounds at that time.
std::shared_ptr<RZTextAssistView> RZEditTextView::tipView()
{
    if (m_tipView)
        return m_tipView;
    auto parent = superview();
    m_tipView = RZTextAssistView::initWithFrame(parent ? parent->bounds() : bounds());
    m_tipView->setBackgroundColor(UIColor::clearColor());
    auto tap = UITapGestureRecognizer::create();
    tap->addTarget(self<RZEditTextView>(), &RZEditTextView::tipViewTapGes);
    m_tipView->addGestureRecognizer(tap);
    m_tipTap = tap;
    m_tipView->setUserInteractionEnabled(true);
    if (parent) {
        parent->addSubview(m_tipView);
        // The tip view was just added above everything in the parent and would catch the touches
        // meant for the sticker, so the sticker and then its two controls are raised over it. A
        // control that sits in another view is left alone.
        parent->bringSubviewToFront(userResizableView);
        if (userResizableView->resizingControl()->superview() == parent)
            parent->bringSubviewToFront(userResizableView->resizingControl());
        if (userResizableView->deleteControl()->superview() == parent)
            parent->bringSubviewToFront(userResizableView->deleteControl());
    }
    return m_tipView;
}

void RZEditTextView::tipViewTapGes()
{
    auto self = this->self<RZEditTextView>(); // the page's close may drop the last other owner
    if (auto canvas = mainView())
        canvas->superClick();
    if (m_tipView) {
        if (m_tipTap)
            m_tipView->removeGestureRecognizer(m_tipTap);
        m_tipView->removeFromSuperview();
    }
    // Both are released, so the next edit gets a fresh view and recognizer.
    m_tipTap.reset();
    m_tipView.reset();
    setCarouselScrolling(true);
    if (auto d = delegate.lock())
        d->basicViewEndSettingWith(self, Json());
}

void RZEditTextView::tapGesture()
{
    const auto& m = media();
    // The values go out in the media's own units, not in screen points; only frame() in the call
    // below is in points.
    Json prame = Json::object();
    prame["X"] = m->X;
    prame["Y"] = m->Y;
    prame["W"] = m->W;
    prame["H"] = m->H;
    prame["R"] = m->R;
    prame["Size"] = m->Size;
    // A nil colour or font leaves its entry out, as the parameter dictionary does.
    if (m->Color)
        prame["Color"] = *m->Color;
    if (m->FontFamily)
        prame["FontFamily"] = *m->FontFamily;
    prame["FontDirection"] = m->FontDirection;
    prame["HasBackground"] = m->HasBackground;

    std::optional<std::string> text;
    // The text on show takes precedence: the horizontal label first, then the vertical one, and
    // the media's text only when neither has any.
    if (textLabel && textLabel->attributedText())
        text = textLabel->attributedText()->string();
    else if (textLabels && textLabels->text())
        text = textLabels->text();
    else
        text = m->Text;
    if (auto d = delegate.lock())
        d->precentTextToImageVcFromView(self<RZEditBasicView>(), frame(), nullptr, Maxlength, m->ID, text, anewGuid(), m->TextAlignment, {},
            m->Animation, m->Color, m->FontFamily, m, 0, layoutId, m->TextType, prame);
}

// --- Sticker frame callbacks ----------------------------------------------------------------------

void RZEditTextView::stickerViewDidBeginEditing(MVStickerView&) { tipView()->setShowLine(true); }

void RZEditTextView::stickerViewEditing(MVStickerView&)
{
    const std::string text = media()->Text.value_or("");
    if (isVertical && textLabels)
        textLabels->setText(text);
    else if (textLabel)
        textLabel->setSelfText(text);
}

void RZEditTextView::stickerViewDidEndEditing(MVStickerView& sticker)
{
    keepCloseWith(sticker);
    if (m_tipView)
        m_tipView->setShowLine(false);
}

void RZEditTextView::stickerViewDidCancelEditing(MVStickerView& sticker)
{
    keepCloseWith(sticker);
    if (m_tipView)
        m_tipView->setShowLine(false);
}

void RZEditTextView::stickerViewDidClose(MVStickerView& sticker)
{
    // The order matters: the element takes over the sticker's geometry, touches return to the
    // element, and the commit in keepData comes last.
    keepCloseWith(sticker);
    sticker.hideEditingHandles();
    sticker.setUserInteractionEnabled(false);
    setUserInteractionEnabled(true);
    keepData();
}

void RZEditTextView::stickerViewTap(MVStickerView&) { tapGesture(); }

void RZEditTextView::stickerViewDelete(MVStickerView&)
{
    if (auto d = delegate.lock())
        d->basicViewDeleteWithMediaIndex(self<RZEditBasicView>(), index);
}

void RZEditTextView::stickerViewLong(MVStickerView& sticker)
{
    sticker.setUserInteractionEnabled(true);
    // Unlike the element's own long press, this one passes no recognizer.
    if (auto d = delegate.lock())
        d->basicView(self<RZEditBasicView>(), nullptr);
}

// --- Geometry and the commit ----------------------------------------------------------------------

void RZEditTextView::keepCloseWith(MVStickerView& sticker)
{
    // Without this the frame would be the box around the turned sticker: one of 100 x 40 turned by
    // 90 degrees would read as 40 x 100.
    setTransform(CGAffineTransformIdentity);
    sticker.setTransform(CGAffineTransformIdentity);
    const CGRect f = sticker.frame();
    CGRect mine = frame();
    mine.size = f.size;
    // Takes over only the size; the position follows from the centre on the next line.
    setFrame(mine);
    setCenter(CGPointMake(CGRectGetMidX(f), CGRectGetMidY(f)));
    // An angle of 0 counts as not turned by hand, so the media's stored rotation stays in force.
    const double angle = sticker.realAngle() != 0 ? sticker.realAngle() : media()->R;
    setTransform(CGAffineTransformMakeRotation(angle));
    sticker.setTransform(CGAffineTransformMakeRotation(angle));
}

void RZEditTextView::keepData()
{
    if (!userResizableView)
        return;
    auto self = this->self<RZEditTextView>();
    userResizableView->setTransform(CGAffineTransformIdentity);
    const CGRect f = userResizableView->frame();
    // Points become media units: with both factors at 2, a sticker of 160 x 80 at (32, 64) gives X
    // 16, Y 32, W 80 and H 40. The width has its own factor.
    const double X = f.origin.x / prectent, Y = f.origin.y / prectent, W = f.size.width / prectentW, H = f.size.height / prectent;
    getTexttoImage();
    auto& m = *media();
    if (userResizableView->realAngle() != 0)
        m.R = userResizableView->realAngle();
    m.X = X;
    m.Y = Y;
    m.W = W;
    m.H = H;
    // Uses R after the update above, so a rotation made by hand is kept on the screen as well.
    userResizableView->setTransform(CGAffineTransformMakeRotation(m.R));
    if (editBlock)
        editBlock(true);
    // A close is a commit like every other: the media is the device's own from now on.
    m.Guid = anewGuid();
    m.Type = 2;
    if (auto d = delegate.lock())
        d->changePublishMedia(media(), index, true);
}

void RZEditTextView::showText(const std::string& t)
{
    if (isVertical && textLabels)
        textLabels->setText(t);
    else if (textLabel)
        textLabel->setSelfText(t);
}

// Fits the sticker and the element to a text. The caller must take the sticker's rotation off
// first, since its frame is read right away, and put it back afterwards; the element's own
// rotation is saved and restored here.
void RZEditTextView::refit(const std::string& t)
{
    if (!userResizableView)
        return;
    CGRect f = userResizableView->frame();
    const CGPoint c = CGPointMake(CGRectGetMidX(f), CGRectGetMidY(f));
    if (isVertical && textLabels) {
        const auto lines = NSString::componentsSeparatedByString(t, "\n");
        // Called with the new lines before maxLengthText() is read, so that the longest line
        // belongs to this text.
        textLabels->getMaxLengthTextWith(lines);
        const std::string longest = textLabels->maxLengthText().value_or("");
        const CGSize r = RZEditLabelMeasure(longest, textLabels->Attributed());
        const double n = double(lines.size());
        // Each line is a column as wide as one character is high. Three lines with r.height 20 and
        // LineHeight 5 give 3 * 20 + 2 * 5 = 70 points; a longest line of 6 gives a height of 120.
        f.size.width = r.height * n + double(textLabels->LineHeight) * (n - 1);
        f.size.height = r.height * double(textLabels->getTextLengthWith(longest));
    } else if (textLabel) {
        const CGSize r = NSStringDrawing::boundingRectWithSize(t, CGSizeMake(kUnlimited, kUnlimited), kLineFragmentOriginAndLeading,
            textLabel->Attributed()).size;
        f.size.width = r.width;
        // A tenth is added to the measured height: 40 becomes 44. With neither side limited, only
        // line breaks in the text start a new line.
        f.size.height = r.height * 1.1;
    }
    // The element turns with its frame: it is sized upright and turned back by the caller.
    const CGAffineTransform turned = transform();
    setTransform(CGAffineTransformIdentity);
    setFrame(f);
    userResizableView->setFrame(f);
    userResizableView->setContentViewRect(f);
    // A centred text grows to both sides: from x 50 and width 100 to width 140 it moves to x 30.
    // With other alignments the origin stays and the text grows to the right.
    if (media()->TextAlignment == 1) {
        setCenter(c);
        userResizableView->setCenter(c);
    }
    setTransform(turned);
    showText(t);
}

// --- The panels' answers --------------------------------------------------------------------------

void RZEditTextView::returnTitleView(RZTitleClickView&, const std::shared_ptr<UIImage>&, const std::optional<std::string>&, const std::string&,
    const std::string& Text, const std::string&, const std::string&, const std::string&, const std::string&, bool)
{
    if (!userResizableView)
        return;
    userResizableView->setTransform(CGAffineTransformIdentity);
    // The new text is passed in because the media still holds the old one at this point.
    refit(Text);
    if (m_tipView) {
        m_tipView->removeFromSuperview();
        m_tipView.reset();
        m_tipTap.reset();
    }
    media()->Text = Text;
    userResizableView->setTransform(CGAffineTransformMakeRotation(media()->R));
}

void RZEditTextView::textSettingViewDidSelectedFontWhitFontName(RZTextSettingView&, const std::string& name)
{
    auto& m = *media();
    if (name != fontName && userResizableView) {
        // From now on getFontName returns the media's own font and no longer asks the theme's
        // rules.
        m.Customable = true;
        m.FontFamily = name;
        fontName = name;
        if (textLabel)
            textLabel->setFontName(name);
        if (textLabels)
            textLabels->setFontName(name);
        userResizableView->setTransform(CGAffineTransformIdentity);
        // The attributes have to be rebuilt before refit, which measures with them; otherwise the
        // frame would fit the old font.
        if (textLabel)
            textLabel->setttingAttributed();
        if (textLabels)
            textLabels->setttingAttributed();
        refit(m.Text.value_or(""));
        userResizableView->setTransform(CGAffineTransformMakeRotation(m.R));
    }
    // Runs even when the name did not change, so the picture is rendered again in either case.
    getTexttoImage();
}

void RZEditTextView::textSettingViewDidSelectedColorWhitColorString(RZTextSettingView&, const std::string& colour)
{
    textColor = colour;
    auto& m = *media();
    m.Color = colour;
    const std::string text = m.Text.value_or("");
    // A colour does not alter the text's size, so there is no refit; the text is set again after
    // the media has the new colour, and before the picture is rendered.
    if (textLabels)
        textLabels->setText(text);
    if (textLabel)
        textLabel->setSelfText(text);
    getTexttoImage();
}

void RZEditTextView::mixWidthAndHeight()
{
    auto& m = *media();
    // Copies are needed because each result uses old values that the assignments overwrite. X 10,
    // Y 50, W 100, H 40 become X 40, Y 20, W 40, H 100, with the centre still at (60, 70).
    const double X = m.X, Y = m.Y, W = m.W, H = m.H;
    m.X = X + W / 2 - H / 2;
    m.Y = Y + H / 2 - W / 2;
    m.W = H;
    m.H = W;
}

void RZEditTextView::textSettingViewSettingTextWith(RZTextSettingView&, int64_t tag)
{
    auto& m = *media();
    switch (tag) {
    case 1:
        // The direction is already horizontal: swapping the sides again would turn the box the
        // wrong way, so nothing is reloaded either.
        if (m.FontDirection != 2)
            return;
        // setModelMedia tests only for 2, so this value counts as horizontal.
        m.FontDirection = 1236;
        mixWidthAndHeight();
        break;
    case 2:
        if (m.FontDirection == 2)
            return;
        m.FontDirection = 2;
        mixWidthAndHeight();
        break;
    case 3:
        m.TextAlignment = 0;
        break;
    case 4:
        m.TextAlignment = 1;
        break;
    case 5:
        m.TextAlignment = 2;
        break;
    default:
        break;
    }
    // Only the media has changed so far. The kind of label is chosen in setModelMedia, so the page
    // is reloaded for a new direction to show; an unknown tag asks for a reload too.
    if (auto d = delegate.lock())
        d->basicViewReloadPageWithMediaIndex(self<RZEditBasicView>(), index);
}
