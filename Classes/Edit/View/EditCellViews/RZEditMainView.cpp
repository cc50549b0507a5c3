/*
 * Builds the editable view of one page and keeps the page's media list in step with it. Setting
 * the page pairs its medias by position with the slots of a layout, turns each pair into an
 * element through the category table, links pictures to masks, and then hands the elements' medias
 * back as the page's list. Elements report edits by position: commits are held during a build and
 * otherwise go straight into the list, followed by a save report to the delegate. A table shared
 * by the canvases records which one last claimed a page, and commits from an older one are
 * dropped. Gestures and presentation requests are relayed to the delegate, mostly with the canvas
 * added.
 */
#include <Edit/View/EditCellViews/RZEditMainView.h>

#include <Edit/View/EditCellViews/MVStickerView.h>
#include <Edit/View/EditCellViews/RZEditApplyImageView.h>
#include <Edit/View/EditCellViews/RZEditGravityView.h>
#include <Edit/View/EditCellViews/RZEditImageView.h>
#include <Edit/View/EditCellViews/RZEditMapView.h>
#include <Edit/View/EditCellViews/RZEditMaskView.h>
#include <Edit/View/EditCellViews/RZEditMoreTextView.h>
#include <Edit/View/EditCellViews/RZEditRichImageView.h>
#include <Edit/View/EditCellViews/RZEditSignUpView.h>
#include <Edit/View/EditCellViews/RZEditSignupAdvancedView.h>
#include <Edit/View/EditCellViews/RZEditSingleTextView.h>
#include <Edit/View/EditCellViews/RZEditTextView.h>
#include <Edit/View/EditCellViews/RZEditVideoView.h>
#include <Edit/View/Panels/RZTextInputView.h>
#include <Foundation/Log.h>
#include <Main/Category/UIColorCategory.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Model/RZTopic.h>
#include <Main/Tools/RZSqliteTool.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <WebImage/UIImageViewWebCache.h>

#include <algorithm>

// --- The factory table ----------------------------------------------------------------------------

namespace {
// These makers give every element class one signature, so the table below can hold them as plain
// function pointers. Elements start with an empty frame; which class is made depends on the
// category alone.
std::shared_ptr<RZEditBasicView> maskElement() { return RZEditMaskView::initWithFrame(CGRectZero); }
std::shared_ptr<RZEditBasicView> gravityElement() { return RZEditGravityView::initWithFrame(CGRectZero); }
std::shared_ptr<RZEditBasicView> mapElement() { return RZEditMapView::initWithFrame(CGRectZero); }
std::shared_ptr<RZEditBasicView> videoElement() { return RZEditVideoView::initWithFrame(CGRectZero); }
std::shared_ptr<RZEditBasicView> signUpElement() { return RZEditSignUpView::initWithFrame(CGRectZero); }
std::shared_ptr<RZEditBasicView> signupAdvancedElement() { return RZEditSignupAdvancedView::initWithFrame(CGRectZero); }
std::shared_ptr<RZEditBasicView> pictureElement() { return RZEditImageView::initWithFrame(CGRectZero); }
std::shared_ptr<RZEditBasicView> richPictureElement() { return RZEditRichImageView::initWithFrame(CGRectZero); }
std::shared_ptr<RZEditBasicView> applyPictureElement() { return RZEditApplyImageView::initWithFrame(CGRectZero); }
std::shared_ptr<RZEditBasicView> singleTextElement() { return RZEditSingleTextView::initWithFrame(CGRectZero); }
std::shared_ptr<RZEditBasicView> styledTextElement() { return RZEditTextView::initWithFrame(CGRectZero); }
std::shared_ptr<RZEditBasicView> moreTextElement() { return RZEditMoreTextView::initWithFrame(CGRectZero); }
} // namespace

// One row per category, not per class: 7 and 58 share the styled text, 57 and 60 the mask. The
// vector is built on first use and is constant afterwards, so pointers to its rows stay valid. A
// new category needs a row here, and a case in makeElement if it needs set-up after binding.
const std::vector<RZElementKind>& RZElementKinds()
{
    static const std::vector<RZElementKind> kinds = {
        { 1, "RZEditSingleTextView", "stupTextViewWith", singleTextElement },
        { 2, "RZEditImageView", "stupImageViewWith", pictureElement },
        { 3, "RZEditMapView", "stupMapViewWith", mapElement },
        { 5, "RZEditVideoView", "stupMediaViewWith", videoElement },
        { 6, "RZEditSignUpView", "stupSignUpViewWith", signUpElement },
        { 7, "RZEditTextView", "stupTextToImageViewWith", styledTextElement },
        { 58, "RZEditTextView", "stupTextToImageViewWith", styledTextElement },
        { 8, "RZEditRichImageView", "stupRichImageViewWith", richPictureElement },
        { 9, "RZEditApplyImageView", "stupApplyImageViewWith", applyPictureElement },
        { 11, "RZEditSignupAdvancedView", "stupSignupAdvancedViewWith", signupAdvancedElement },
        { 56, "RZEditMoreTextView", "stupMoreLineTextViewWith", moreTextElement },
        { 57, "RZEditMaskView", "stupMaskViewWith", maskElement },
        { 60, "RZEditMaskView", "stupMaskViewWith", maskElement },
        { 100, "RZEditGravityView", "stupGravityViewWith", gravityElement },
    };
    return kinds;
}

// Returns the first row whose category matches, or nullptr for a category without a row, such as 4
// or 10. Callers must test for nullptr; setOldPage then keeps the media without an element.
const RZElementKind* RZElementKindFor(int64_t category)
{
    for (const auto& k : RZElementKinds())
        if (k.category == category)
            return &k;
    return nullptr;
}

namespace {

// A missing text and an empty one count the same here, unlike a plain test of the optional, which
// accepts an empty text.
bool nonEmpty(const std::optional<std::string>& t) { return t && !t->empty(); }

// The page each canvas shows: the last canvas built for a page owns its list.
struct Showing {
    // Both references are weak, so an entry keeps neither a closed page nor its canvas alive;
    // readers must lock them first.
    std::weak_ptr<RZPublishPageModel> page;
    std::weak_ptr<RZEditMainView> canvas;
};
// The key is a bare address used only for lookup. It must not be dereferenced, since the page may
// already be gone.
std::map<const RZPublishPageModel*, Showing>& showingTable()
{
    static std::map<const RZPublishPageModel*, Showing> table;
    return table;
}

// Makes the canvas the owner of the page, replacing an earlier owner. Entries whose page or canvas
// has died are swept out on the way, which keeps the table from growing with every page opened.
void claimPage(const std::shared_ptr<RZPublishPageModel>& page, const std::shared_ptr<RZEditMainView>& canvas)
{
    auto& table = showingTable();
    // The loop header has no increment because the body advances the iterator: erase returns the
    // entry after the removed one, and incrementing an erased iterator would be undefined.
    for (auto it = table.begin(); it != table.end();)
        it = it->second.page.expired() || it->second.canvas.expired() ? table.erase(it) : std::next(it);
    table[page.get()] = { page, canvas };
}

} // namespace

// Finds the canvas that last claimed this page, or nullptr when none did or that canvas has been
// destroyed.
std::shared_ptr<RZEditMainView> RZEditMainView::canvasShowingPage(const RZPublishPageModel& page)
{
    auto& table = showingTable();
    auto it = table.find(&page);
    if (it == table.end())
        return nullptr;
    auto p = it->second.page.lock();
    // An address can be reused: a new page may be allocated where a destroyed one lay and so find
    // its old entry. The lock fails for the dead page, so the stale canvas is not returned.
    if (!p || p.get() != &page)
        return nullptr;
    return it->second.canvas.lock();
}

// False without a page, and false as soon as another canvas claims the same page, even though
// oldPage still points to it. Commits depend on this answer.
bool RZEditMainView::showsItsPage() const
{
    return oldPage && canvasShowingPage(*oldPage).get() == this;
}

// --- Making ---------------------------------------------------------------------------------------

RZEditMainView::RZEditMainView(CGRect frame)
    : UIView(frame)
{
}

// The subviews are made once the object exists rather than in the constructor, because the buttons
// take self() as their target and no shared owner exists during construction.
std::shared_ptr<RZEditMainView> RZEditMainView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZEditMainView>(frame);
    view->setAutoresizingMask(UIViewAutoresizingNone);
    view->setBackgroundColor(UIColor::clearColor());
    view->stupSubViews();
    return view;
}

// Creates the fixed parts: the page area with its content view and number badge, the two bottom
// buttons and the button overlay. Sizes mix two sources: widths and button positions use the
// view's own bounds, while the page height and button sizes are shares of the screen.
void RZEditMainView::stupSubViews()
{
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const double SW = screen.width, SH = screen.height;
    const bool shortScreen = SH == 480;
    const double width = bounds().size.width, height = bounds().size.height;

    // The page area keeps the full width but is 0.793 of the screen height, so a 568 point screen
    // gives about 450 points.
    backView = UIView::create(bounds());
    CGRect bf = backView->frame();
    bf.size.height = SH * 0.793;
    backView->setFrame(bf);
    backView->setBackgroundColor(UIColor::clearColor());
    addSubview(backView);

    contentView = UIImageView::create(backView->bounds());
    // An image view ignores touches by default in UIKit, and its subviews with it. Without this
    // the elements placed inside it would receive no gestures.
    contentView->setUserInteractionEnabled(true);
    backView->addSubview(contentView);

    // The badge sits in the bottom right corner of the page area. It is a sibling added after the
    // content view, so it stays above the elements put into that view later.
    pageBtn = UILabel::create(CGRectMake(width - 20, backView->bounds().size.height - 20, 20, 20));
    pageBtn->setTextAlignment(NSTextAlignmentCenter);
    pageBtn->setBackgroundColor(UIColor::colorWithRed(252 / 255.0, 70 / 255.0, 93 / 255.0, 1));
    pageBtn->setFont(UIFont::systemFontOfSize(10));
    pageBtn->setTextColor(UIColor::whiteColor());
    backView->addSubview(pageBtn);

    // On a 320 x 568 screen B is 40 * 0.793 = 31.72 and V is (253.76 - 2) / 2 = 125.88. At 320 x
    // 480 the other branch gives about 32.17 and 106.22. The 2 that is subtracted is the gap
    // between the two buttons.
    const double B = shortScreen ? (SH * 48 / 568) * 0.793 : (SH * 40 / 568) * 0.793;
    const double V = shortScreen ? (SW * 0.793 * 480 / 568 - 2) / 2 : (SW * 0.793 - 2) / 2;
    auto styleButton = [&](const std::shared_ptr<UIButton>& b, const char* picture) {
        b->setBackgroundColor(UIColor::whiteColor());
        b->setImage(UIImageCategory::imageWithName(picture), UIControlStateNormal);
        b->titleLabel()->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 15));
        b->setTitleColor(UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1), UIControlStateNormal);
        b->layer()->setCornerRadius(4);
        b->layer()->setShadowColor(UIColor::blackColor()->CGColor());
        b->layer()->setShadowOffset(CGSizeMake(0, 0.5));
        b->layer()->setShadowOpacity(0.2f);
        b->layer()->setShadowRadius(0.5);
        // The buttons start invisible and are shown by setShowBottomView.
        b->setAlpha(0);
        // Inserted below the page area, so where the two overlap the page covers the button.
        insertSubviewBelowSubview(b, backView);
    };
    changeBtn = UIButton::create(CGRectMake(0, height - B, V, B));
    changeBtn->addTarget(self<RZEditMainView>(), &RZEditMainView::changeLayout, UIControlEventTouchUpInside);
    styleButton(changeBtn, "change format_nor_btn");
    addBtn = UIButton::create(CGRectMake(CGRectGetMaxX(changeBtn->frame()) + 2, height - B, V, B));
    addBtn->addTarget(self<RZEditMainView>(), &RZEditMainView::addFolioPage, UIControlEventTouchUpInside);
    styleButton(addBtn, "edit add_nor_btn");

    // Clipping and shadow need separate layers: the content view cuts elements off at the page
    // edge, and a layer that masks to its bounds would cut off its own shadow too, so backView
    // carries the shadow.
    contentView->layer()->setMasksToBounds(true);
    backView->layer()->setShadowColor(UIColor::blackColor()->CGColor());
    backView->layer()->setShadowOffset(CGSizeMake(0, 0.5));
    backView->layer()->setShadowOpacity(0.2f);

    // A slightly larger overlay, 12 points wider and 3 taller than a button, centred over
    // whichever button was tapped. With interaction off it does not take the touches meant for the
    // button beneath.
    btnMask = UIButton::create(CGRectMake(0, 0, addBtn->frame().size.width + 12, addBtn->frame().size.height + 3));
    btnMask->setAlpha(0);
    btnMask->setUserInteractionEnabled(false);
    btnMask->setBackgroundImage(UIImageCategory::imageWithName("btn_mask"), UIControlStateNormal);
    addSubview(btnMask);
}

// The index counts from 0 and the badge from 1, padded to two digits: 0 shows "01", 8 shows "09"
// and 9 shows "10".
void RZEditMainView::setIndex(int64_t i)
{
    m_index = i;
    const int64_t n = i + 1;
    pageBtn->setText(n <= 9 ? "0" + std::to_string(n) : std::to_string(n));
}

// Returns the live list, not a copy: the page's own list normally, the list under construction
// during a build or without a page. Don't keep the reference across a build, because the build
// moves one list into the other.
std::vector<std::shared_ptr<RZPublishMedias>>& RZEditMainView::medias()
{
    if (oldPage && !m_building)
        return oldPage->Medias;
    return m_medias;
}

// Looked up on first use and then kept, so themeId must be set before the first call. A topic that
// is not found is replaced by an empty one, which spares callers a null test and avoids repeating
// the search.
std::shared_ptr<RZTopic> RZEditMainView::theme()
{
    if (!m_theme) {
        m_theme = RZSqliteTool::searchTopicWithID(themeId);
        if (!m_theme)
            m_theme = std::make_shared<RZTopic>();
    }
    return m_theme;
}

// Created on first use with an empty frame. It is not added to a parent here; that is left to the
// caller.
std::shared_ptr<UIView> RZEditMainView::borderView()
{
    if (!m_borderView)
        m_borderView = UIView::create(CGRectZero);
    return m_borderView;
}

// --- The build ------------------------------------------------------------------------------------

void RZEditMainView::mergeMediaIntoSlot(const RZPublishMedias& m, RZModelMedia& s)
{
    // Lays the saved media over the layout's slot. These three fields are copied even when they
    // are empty or zero; the others below replace the slot's value only when the media really
    // carries one, so the layout's defaults show through. A new media field that is not merged
    // here is lost when a catalogue layout is used.
    s.Guid = m.Guid;
    s.contount = m.contount;
    s.TextAlignment = m.TextAlignment;
    if (m.Text)
        s.Text = m.Text;
    if (!m.MediaItems.empty())
        s.MediaItems = m.MediaItems;
    if (!m.Animation.is_null())
        s.Animation = m.Animation;
    if (m.FontFamily)
        s.FontFamily = m.FontFamily;
    if (m.Color)
        s.Color = m.Color;
    if (m.OriginalImage)
        s.OriginalImage = m.OriginalImage;
    if (m.filterName)
        s.filterName = m.filterName;
    if (m.mediaHash)
        s.mediaHash = m.mediaHash;
    if (m.countImagePath)
        s.countImagePath = m.countImagePath;
    if (!m.fontType.is_null())
        s.fontType = m.fontType;
    if (nonEmpty(m.Uri))
        s.Uri = m.Uri;
    if (nonEmpty(m.ActionLink))
        s.ActionLink = m.ActionLink;
    if (nonEmpty(m.originalImagePath))
        s.originalImagePath = m.originalImagePath;
    if (m.Type != 0)
        s.Type = m.Type;
    if (m.selectedItem != 0)
        s.selectedItem = m.selectedItem;
    if (m.ID != 0)
        s.ID = m.ID;
    if (m.FontDirection != 0)
        s.FontDirection = m.FontDirection;
    // The frame is taken as a unit: one value other than 0 brings all five. A media at 0, 0 of 100
    // x 50 thus overrides a slot placed at 20, 30, while a media with five zeros leaves the slot's
    // frame alone.
    if (m.X != 0 || m.Y != 0 || m.W != 0 || m.H != 0 || m.R != 0) {
        s.X = m.X;
        s.Y = m.Y;
        s.W = m.W;
        s.H = m.H;
        s.R = m.R;
    }
    // Unlike the frame, the framing values are judged one by one: CenterX 0 with CenterY 40
    // changes only the slot's CenterY.
    if (m.ImagePinch != 0)
        s.ImagePinch = m.ImagePinch;
    if (m.ImageScale != 0)
        s.ImageScale = m.ImageScale;
    if (m.CenterX != 0)
        s.CenterX = m.CenterX;
    if (m.CenterY != 0)
        s.CenterY = m.CenterY;
    // The merge can only switch these flags on. A slot that already has one set keeps it even when
    // the media's flag is false.
    if (m.CustomEnable)
        s.CustomEnable = true;
    if (m.needUpdate)
        s.needUpdate = true;
    if (m.Customable)
        s.Customable = true;
    if (m.isLayoutChange != 0)
        s.isLayoutChange = true;
    // The image in memory goes with the slot's media through the element (the binding keeps the
    // media's own), so nothing else is merged here.
}

// Makes a layout out of the page itself, for when the catalogue has none or its slot count
// differs. Only the font rule comes from the catalogue, with "None" as fallback. A null media
// still yields a slot, so slot i and media i stay paired.
std::shared_ptr<RZModelLayout> RZEditMainView::rebuiltLayout(const RZPublishPageModel& page, const std::shared_ptr<RZModelLayout>& catalogue)
{
    auto layout = std::make_shared<RZModelLayout>();
    layout->ID = page.LayoutID;
    layout->AllowCustom = page.AllowCustom;
    layout->FontRuleType = catalogue && nonEmpty(catalogue->FontRuleType) ? catalogue->FontRuleType : std::optional<std::string>("None");
    for (const auto& mp : page.Medias) {
        auto s = std::make_shared<RZModelMedia>();
        // The length is not taken from the media, so every rebuilt slot gets this fixed value;
        // prepareStyledText passes it on to the text element.
        s->MaxLength = 200;
        if (mp) {
            // Every field of the media: a page rebuilt after a text was added or deleted keeps its
            // elements' look (alpha, borders, text style, their picture names) as they were.
            const RZPublishMedias& m = *mp;
            s->ID = m.ID;
            s->Guid = m.Guid;
            s->Category = m.Category;
            s->Type = m.Type;
            s->X = m.X, s->Y = m.Y, s->W = m.W, s->H = m.H, s->R = m.R;
            s->Text = m.Text;
            s->TextType = m.TextType;
            s->Uri = m.Uri;
            s->contount = m.contount;
            s->ActionLink = m.ActionLink;
            s->MediaItems = m.MediaItems;
            s->FontFamily = m.FontFamily;
            s->Size = m.Size;
            s->Color = m.Color;
            s->TextAlignment = m.TextAlignment;
            s->FontDirection = m.FontDirection;
            s->FontStyle = m.FontStyle;
            s->LineHeight = m.LineHeight;
            s->LetterSpace = m.LetterSpace;
            s->Animation = m.Animation;
            s->OriginalImage = m.OriginalImage;
            s->originalImagePath = m.originalImagePath;
            s->ImageScale = m.ImageScale;
            s->ImagePinch = m.ImagePinch;
            s->CenterX = m.CenterX;
            s->CenterY = m.CenterY;
            s->filterName = m.filterName;
            s->mediaHash = m.mediaHash;
            s->needUpdate = m.needUpdate;
            s->countImagePath = m.countImagePath;
            s->isLayoutChange = m.isLayoutChange != 0;
            s->uploadImageGuid = m.uploadImageGuid;
            s->Customable = m.Customable;
            s->MediaGroup = m.MediaGroup;
            s->CustomEnable = m.CustomEnable;
            s->HasBorder = m.HasBorder ? 1 : 0;
            s->HasBackground = m.HasBackground ? 1 : 0;
            s->ShadowEnabled = m.ShadowEnabled ? 1 : 0;
            s->BorderRadius = m.BorderRadius;
            s->BorderWidth = m.BorderWidth;
            s->BorderColor = m.BorderColor;
            s->Shape = m.Shape;
            s->Alpha = m.Alpha;
            s->BackgroundColor = m.BackgroundColor;
            s->BackgroundBorder = m.BackgroundBorder;
            s->selfBackColor = m.selfBackColor;
            s->selectedItem = m.selectedItem;
            s->SpecialMask = m.SpecialMask;
            s->fontType = m.fontType;
        }
        layout->Medias.push_back(s);
    }
    return layout;
}

// Records the layout and paints the page background: the layout's thumbnail, with the placeholder
// handed along for the load, or the placeholder alone when there is no layout or no thumbnail. It
// makes no elements.
void RZEditMainView::setLayout(const std::shared_ptr<RZModelLayout>& l)
{
    layout = l;
    auto placeholder = UIImageCategory::imageWithName("folio.jpg");
    if (l && nonEmpty(l->Thumbnail))
        UIImageViewWebCache::setImageWithURL(contentView, l->Thumbnail, placeholder);
    else
        contentView->setImage(placeholder);
}

// Runs the whole build. The order matters: claim the page, start holding commits, pick a layout,
// make the elements, attach masks, hand over the list, apply held commits, report. Null only
// clears oldPage and leaves the views as they are.
void RZEditMainView::setOldPage(const std::shared_ptr<RZPublishPageModel>& page)
{
    oldPage = page;
    if (!page)
        return;
    auto self = this->self<RZEditMainView>();
    // From now on this canvas owns the page's list: commits from an earlier canvas of the page are
    // not applied any more.
    claimPage(page, self);
    // From here until the flag is cleared, medias() returns the list under construction and
    // commit() holds what it gets. The page's old list stays intact and is the source read by the
    // loop.
    m_building = true;
    m_medias.clear();

    auto catalogue = RZSqliteTool::searchLayoutWithGuid(page->LayoutID);
    // Slots and medias are matched purely by position, so a catalogue layout is usable only with
    // the same count. A page with 6 medias on a layout with 5 slots gets a rebuilt layout instead.
    std::shared_ptr<RZModelLayout> use = catalogue && catalogue->Medias.size() == page->Medias.size() ? catalogue : rebuiltLayout(*page, catalogue);
    page->AllowCustom = use->AllowCustom;
    setLayout(use);

    const size_t n = std::min(use->Medias.size(), page->Medias.size());
    for (size_t i = 0; i < n; ++i) {
        // This is a reference into the layout: the replacement for a null slot and the merge below
        // both change the layout kept in `layout`.
        auto& slot = use->Medias[i];
        const auto& saved = page->Medias[i];
        if (!slot)
            slot = std::make_shared<RZModelMedia>();
        const RZElementKind* kind = RZElementKindFor(slot->Category);
        if (!kind) {
            // No element shows this category here: the media stays in the page as it is, at its place.
            m_medias.push_back(saved ? saved : std::make_shared<RZPublishMedias>());
            // The empty place keeps editViews aligned with the media list, so position i means the
            // same in both. Code walking editViews must expect null entries.
            editViews.push_back(nullptr);
            continue;
        }
        // The merge does not touch Category, so the kind chosen from the slot above still fits. It
        // has to come before makeElement, which binds the element to the merged values.
        if (saved)
            mergeMediaIntoSlot(*saved, *slot);
        auto element = makeElement(*kind, slot);
        // The picture in memory travels with the element's media.
        if (saved && saved->image && !element->media()->image)
            element->media()->image = saved->image;
    }
    // Done after the loop because a mask may stand later in the list than the picture it clips;
    // only now are both collections complete.
    attachMasks();

    // The page now gets the very media objects the elements hold, in place of its former list.
    page->Medias = std::move(m_medias);
    m_medias.clear();
    m_building = false;
    // Commits that arrived while the page was being built go in now, in order, and are saved once.
    auto held = std::move(m_held);
    // A moved-from vector has an unspecified content, so it is cleared explicitly before it is
    // used again.
    m_held.clear();
    for (auto& h : held) {
        auto& list = page->Medias;
        // Held positions are checked only here, against the finished list. While the build ran the
        // list was still growing, and a valid position could have looked too large.
        if (h.position >= 0 && size_t(h.position) < list.size())
            list[size_t(h.position)] = h.media;
        if (h.customEnable)
            page->CustomEnable = *h.customEnable;
    }
    // Reported once per build, even when no commit was held, since the build itself replaced the
    // page's medias.
    saveReport();
}

// Sets up a styled text before it is bound. makeElement must call this ahead of setModelMedia,
// which is when the element reads these fields and reports its sticker.
void RZEditMainView::prepareStyledText(RZEditTextView& text, const std::shared_ptr<RZModelMedia>& slot)
{
    // What the styled text reads while it binds: it puts its sticker frame beside itself in the
    // content view, so it is added there before binding.
    std::weak_ptr<RZEditMainView> weak = self<RZEditMainView>();
    // The callback holds the canvas weakly. The canvas owns the text through editViews and the
    // text owns the callback, so a strong pointer would form a cycle that never frees either.
    text.initBlock = [weak](const std::shared_ptr<MVStickerView>& sticker) {
        if (auto canvas = weak.lock())
            canvas->mvViews.push_back(sticker);
    };
    // The media has not been appended yet, so the current size is the position it is about to
    // take: with 3 medias already in the list, this text gets index 3.
    text.index = int64_t(m_medias.size());
    text.Maxlength = slot->MaxLength;
    text.layoutId = layout ? layout->ID : 0;
    contentView->addSubview(text.self<RZEditTextView>());
    text.theme = theme();
    // The stored font type may be a JSON string or an integer: "2" and 2 both become "2". An empty
    // string, null or another JSON type falls back to the layout's font rule, or to no value
    // without a layout.
    if (slot->fontType.is_string() && !slot->fontType.get<std::string>().empty())
        text.fontType = slot->fontType.get<std::string>();
    else if (slot->fontType.is_number_integer())
        text.fontType = std::to_string(slot->fontType.get<int64_t>());
    else
        text.fontType = layout ? layout->FontRuleType : std::nullopt;
}

// Makes one element, binds it to its slot, and appends its media and view at the same position.
// General wiring comes first; the switch then does the work special to a category. Callers must
// make elements in page order, since the position comes from the length of the list so far.
std::shared_ptr<RZEditBasicView> RZEditMainView::makeElement(const RZElementKind& kind, const std::shared_ptr<RZModelMedia>& slot)
{
    auto self = this->self<RZEditMainView>();
    const int64_t category = kind.category;
    auto element = kind.make();
    // Given before binding, so the work's ID is already there when the element takes in its slot.
    // A picture element, for one, keeps its framed file in a folder named by it.
    if (category == 2 || category == 7 || category == 58 || category == 8)
        element->workID = workID;
    if (auto text = std::dynamic_pointer_cast<RZEditTextView>(element))
        prepareStyledText(*text, slot);
    element->setModelMedia(slot);
    // Must be read before the push_back below. This index comes back as the position in commits,
    // so being one off would overwrite the neighbouring media.
    element->index = int64_t(m_medias.size());
    element->page = oldPage;
    // Masks get no delegate, so this canvas receives neither commits nor gestures from them.
    if (category != 57 && category != 60)
        element->delegate = std::static_pointer_cast<RZEditBasicViewDelegate>(self);
    m_medias.push_back(element->media());
    // A styled text was already added by prepareStyledText. Adding it again would bring it to the
    // front in UIKit, above the sticker frame it placed beside itself.
    if (element->superview() != contentView)
        contentView->addSubview(element);
    editViews.push_back(element);

    switch (category) {
    case 1: {
        CGRect f = element->frame();
        f.size.height += 2;
        element->setFrame(f);
        element->setBackgroundColor(UIColor::clearColor());
        element->media()->Type = slot->Type;
        // The canvas holds the input view weakly and untyped. If it is gone or of another class,
        // the cast gives null and the text is left without one.
        if (auto single = std::dynamic_pointer_cast<RZEditSingleTextView>(element))
            single->inputView = std::dynamic_pointer_cast<RZTextInputView>(inputView.lock());
        break;
    }
    case 2:
        imageItems.push_back(element);
        element->setBorderRadius(slot->BorderRadius);
        if (auto picture = std::dynamic_pointer_cast<RZEditImageView>(element); picture && slot->contount)
            picture->setContount(slot->contount);
        // The local file wins over OriginalImage, and just one of the two is loaded. Loading both
        // would let the older uploaded picture compete with the one chosen last.
        if (nonEmpty(slot->originalImagePath)) {
            // A chosen picture whose upload had not finished: upload it again as it is, keeping the
            // framing the page stored.
            element->media()->originalImagePath = slot->originalImagePath;
            element->resumePendingOriginal(*slot->originalImagePath);
        } else if (auto picture = std::dynamic_pointer_cast<RZEditImageView>(element); picture && nonEmpty(slot->OriginalImage)) {
            picture->setOriginalImage(slot->OriginalImage);
        }
        break;
    case 7:
    case 58:
        textItems.push_back(element);
        element->theme = theme();
        break;
    case 8:
        // Holds just the last such element of the page. The arrows do not rely on it; they find
        // their element through their own map.
        richImageView = element;
        addArrowButtons(element);
        break;
    case 9:
        // The test is for presence, not content: Uri is used only when the slot has no contount at
        // all.
        if (auto apply = std::dynamic_pointer_cast<RZEditApplyImageView>(element))
            apply->setContount(slot->contount ? slot->contount : slot->Uri);
        break;
    case 11:
        if (auto form = std::dynamic_pointer_cast<RZEditSignupAdvancedView>(element))
            form->setContount(slot->Uri);
        element->media()->selectedItem = slot->selectedItem;
        break;
    case 100:
        // As with pictures, a local file that is still pending comes before the uploaded address.
        if (auto panorama = std::dynamic_pointer_cast<RZEditGravityView>(element))
            panorama->setContount(nonEmpty(slot->originalImagePath) ? slot->originalImagePath : slot->Uri);
        break;
    case 57:
    case 60:
        // A mask lies over other elements; with interaction off, touches pass through to the
        // picture beneath.
        element->setUserInteractionEnabled(false);
        if (auto mask = std::dynamic_pointer_cast<RZEditMaskView>(element)) {
            const auto& m = mask->media();
            mask->setColor(UIColorCategory::colorWithHexString(m->Color));
            mask->setViewAlpha(m->Alpha);
            mask->setUrl(m->Uri);
        }
        element->setBorderRadius(slot->BorderRadius);
        // Only special masks join maskArray and can clip a picture. Other masks are simply drawn
        // as coloured layers.
        if (RZEditMaskView::isSpecialMask(slot->SpecialMask))
            maskArray.push_back(element);
        break;
    default:
        break;
    }
    return element;
}

// Places a left and a right arrow at the canvas edges, level with the middle of the element. An
// element at y 100 with height 200 gives cy 200, so a 38 point arrow spans 181 to 219. The
// element's frame can be used directly because backView and contentView both start at the canvas
// origin.
void RZEditMainView::addArrowButtons(const std::shared_ptr<RZEditBasicView>& element)
{
    const double width = bounds().size.width;
    const CGRect ef = element->frame();
    const double cy = ef.origin.y + ef.size.height * 0.5;
    auto make = [&](CGRect frame, const char* normal, const char* highlight, void (RZEditMainView::*action)(const std::shared_ptr<UIButton>&)) {
        auto b = UIButton::create(frame);
        b->setCenter(CGPointMake(b->center().x, cy));
        b->setImage(UIImageCategory::imageWithName(normal), UIControlStateNormal);
        b->setImage(UIImageCategory::imageWithName(highlight), UIControlStateHighlighted);
        b->setImage(UIImageCategory::imageWithName(highlight), UIControlStateDisabled);
        b->addTarget(self<RZEditMainView>(), action, UIControlEventTouchUpInside);
        // Added to the canvas rather than the content view, so the arrows lie above the page and
        // are not clipped with it.
        addSubview(b);
        // Each pair drives its own element, however many multi-picture elements the page has.
        m_arrowElements[b.get()] = element;
        // The map is keyed by the button's address, so the button must stay alive as long as its
        // entry; this list holds it.
        m_arrows.push_back(b);
    };
    make(CGRectMake(0, 0, 26, 38), "leftDirection", "leftDirection_highlight", &RZEditMainView::leftBtnClick);
    make(CGRectMake(width - 26, 0, 26, 38), "rightDirection", "rightDirection_highlight", &RZEditMainView::rightBtnClick);
}

// Gives nullptr for an unknown button or an element that no longer exists. The click handlers pass
// that through a cast, which keeps it null, so their single test covers both cases.
std::shared_ptr<RZEditBasicView> RZEditMainView::elementForArrow(const std::shared_ptr<UIButton>& button) const
{
    auto it = m_arrowElements.find(button.get());
    return it == m_arrowElements.end() ? nullptr : it->second.lock();
}

// Pairs pictures with special masks of the same MediaGroup, starting from an empty map. The
// addresses are gathered first and applied afterwards, so a picture with several matching masks is
// given a mask once, the final one, rather than once per match.
void RZEditMainView::attachMasks()
{
    m_maskUrls.clear();
    for (const auto& picture : imageItems)
        for (const auto& mask : maskArray)
            if (mask->media()->MediaGroup == picture->media()->MediaGroup) {
                // The mask's picture is its slot's address; the last matching mask wins.
                m_maskUrls[picture.get()] = mask->modelMedia && mask->modelMedia->Uri ? *mask->modelMedia->Uri : std::string();
            }
    for (const auto& picture : imageItems)
        if (auto p = std::dynamic_pointer_cast<RZEditImageView>(picture))
            if (auto url = maskUrlOf(*picture))
                p->setMaskUrl(url);
}

// No value means that no mask matched the picture. A mask that matched but has no address still
// yields a value, so the two cases stay distinct.
std::optional<std::string> RZEditMainView::maskUrlOf(const RZEditBasicView& picture) const
{
    auto it = m_maskUrls.find(&picture);
    if (it == m_maskUrls.end())
        return std::nullopt;
    return it->second;
}

// --- Commits --------------------------------------------------------------------------------------

void RZEditMainView::changePublishMedia(const std::shared_ptr<RZPublishMedias>& media, int64_t andIndex)
{
    // Passing no flag leaves the page's CustomEnable as it is, which differs from passing false.
    commit(media, andIndex, std::nullopt);
}

void RZEditMainView::changePublishMedia(const std::shared_ptr<RZPublishMedias>& media, int64_t andIndex, bool customEnable)
{
    commit(media, andIndex, customEnable);
}

// Puts an element's media into the page at its position and reports the save. The checks run in a
// fixed order: nothing to commit, build in progress, canvas replaced, position out of range. Only
// a commit that passes them all changes the page.
void RZEditMainView::commit(const std::shared_ptr<RZPublishMedias>& media, int64_t position, std::optional<bool> customEnable)
{
    if (!oldPage || !media)
        return;
    // The position is not checked yet because the list is incomplete; setOldPage does so when it
    // applies the held commits. They keep their order, so the last one for a position wins.
    if (m_building) {
        m_held.push_back({ media, position, customEnable });
        return;
    }
    if (!showsItsPage()) {
        // A newer canvas shows this page: this canvas's list is stale and must not go back into it.
        Log::warning("a commit from a page canvas that no longer shows its page was dropped");
        return;
    }
    auto& list = oldPage->Medias;
    // The negative test comes first, before the cast to an unsigned type. A refused position also
    // leaves CustomEnable unchanged and reports nothing.
    if (position < 0 || size_t(position) >= list.size()) {
        Log::warning("an element commit named no place of its page");
        return;
    }
    list[size_t(position)] = media;
    if (customEnable)
        oldPage->CustomEnable = *customEnable;
    saveReport();
}

// The delegate does the saving. Without one the change stays in the page object in memory and
// nothing is reported.
void RZEditMainView::saveReport()
{
    if (auto d = delegate.lock())
        d->editmainViewSavePage(self<RZEditMainView>(), oldPage, m_index);
}

// --- Chrome ---------------------------------------------------------------------------------------

void RZEditMainView::setShowBottomView(bool show)
{
    // Showing fades in over half a second, hiding takes effect at once.
    if (show) {
        // The animation captures the two buttons instead of the canvas, so they stay alive for it
        // without holding the whole page.
        auto c = changeBtn, a = addBtn;
        UIView::animateWithDuration(0.5, [c, a] {
            c->setAlpha(1);
            a->setAlpha(1);
        });
    } else {
        // A fade-in may still be running. Its animations are removed first, otherwise the buttons
        // would go on being drawn by it after their alpha was set to 0.
        UIView::performWithoutAnimation([this] {
            changeBtn->layer()->removeAllAnimations();
            addBtn->layer()->removeAllAnimations();
            changeBtn->setAlpha(0);
            addBtn->setAlpha(0);
        });
    }
}

// Passes the setting to the sticker frames collected through initBlock so far; a text added later
// is not covered by this call.
void RZEditMainView::setShowTipColor(bool show)
{
    for (const auto& view : mvViews)
        if (auto sticker = std::dynamic_pointer_cast<MVStickerView>(view))
            sticker->setShowTipColor(show);
}

// Open texts are closed first, so their commits are in the page before the delegate is asked to
// change its layout.
void RZEditMainView::changeLayout()
{
    superClick();
    btnMask->setCenter(changeBtn->center());
    btnMask->setImage(changeBtn->imageForState(UIControlStateNormal), UIControlStateNormal);
    btnMask->setAlpha(1);
    if (auto d = delegate.lock())
        d->mainViewChangeLyoutWithIndex(self<RZEditMainView>(), m_index);
}

// The overlay is shown before the texts close, but the closing still precedes the delegate call,
// so the page is up to date when a new one is added.
void RZEditMainView::addFolioPage()
{
    btnMask->setCenter(addBtn->center());
    btnMask->setAlpha(1);
    btnMask->setImage(addBtn->imageForState(UIControlStateNormal), UIControlStateNormal);
    superClick();
    if (auto d = delegate.lock())
        d->mainViewAddPageWithIndex(self<RZEditMainView>(), m_index);
}

void RZEditMainView::superClick()
{
    // Every styled text still in editing (its resize handle shows) closes, and so commits.
    const auto frames = mvViews;
    // The loop walks a copy because closing a sticker runs its delegate's code, which might change
    // mvViews and so invalidate the iterators.
    for (const auto& view : frames) {
        auto sticker = std::dynamic_pointer_cast<MVStickerView>(view);
        // A missing or hidden resize handle means the text is not being edited; closing it would
        // trigger a needless commit.
        if (!sticker || !sticker->resizingControl() || sticker->resizingControl()->isHidden())
            continue;
        if (auto d = sticker->delegate.lock())
            d->stickerViewDidClose(*sticker);
    }
    // The page is reported as selected even when no text had to be closed.
    if (auto d = delegate.lock())
        d->selectAtIndex(m_index);
}

// The sender decides which element moves, so pages with several multi-picture elements work
// independently. Nothing happens if the element is gone, is of another class or has set no block.
void RZEditMainView::leftBtnClick(const std::shared_ptr<UIButton>& sender)
{
    if (auto rich = std::dynamic_pointer_cast<RZEditRichImageView>(elementForArrow(sender)); rich && rich->richViewLeftBlock)
        rich->richViewLeftBlock(sender);
}

void RZEditMainView::rightBtnClick(const std::shared_ptr<UIButton>& sender)
{
    if (auto rich = std::dynamic_pointer_cast<RZEditRichImageView>(elementForArrow(sender)); rich && rich->richViewRightBlock)
        rich->richViewRightBlock(sender);
}

// A touch that reaches the canvas itself ends text entry: endEditing(true) makes the first
// responder resign without asking it, which puts the keyboard away.
void RZEditMainView::touchesBegan(const UITouchSet&, const std::shared_ptr<UIEvent>&)
{
    endEditing(true);
}

// --- Relays ---------------------------------------------------------------------------------------

void RZEditMainView::precentImagePickerVcFromView(const std::shared_ptr<UIView>& view)
{
    // The relays from here on share one pattern: the delegate is held weakly and locked for the
    // call, and without one the request is dropped silently.
    if (auto d = delegate.lock())
        d->precentImagePickerVcFromView(view);
}

void RZEditMainView::precentImageCroperVcFromView(const std::shared_ptr<UIView>& view, CGRect andRect, const std::shared_ptr<UIImage>& andImage)
{
    if (auto d = delegate.lock())
        d->precentImageCroperVcFromView(view, andRect, andImage);
}

void RZEditMainView::precentRichImageEditerVcFromView(const std::shared_ptr<RZEditBasicView>& view, const MediaList& andMedias)
{
    if (auto d = delegate.lock())
        d->precentRichImageEditerVcFromView(view, andMedias);
}

void RZEditMainView::precentVC(const std::shared_ptr<UIViewController>& vc)
{
    if (auto d = delegate.lock())
        d->precentVC(vc);
}

// The argument order changes on the way: Maxlength arrives before mediaID but is passed on after
// Text, and the canvas is inserted after the view. Several neighbours are plain integers, such as
// andThemeID and andlayoutID, so swapping them would still compile.
void RZEditMainView::precentTextToImageVcFromView(const std::shared_ptr<RZEditBasicView>& view, CGRect andRect, const std::shared_ptr<UIImage>& Image,
    int64_t Maxlength, int64_t mediaID, const std::optional<std::string>& Text, const std::string& Guid, int64_t Alignment,
    const MediaList& richMedias, const Json& and_, const std::optional<std::string>& andColor, const std::optional<std::string>& andFont,
    const std::shared_ptr<RZPublishMedias>& andObject, int64_t andThemeID, int64_t andlayoutID, const std::optional<std::string>& andTextType,
    const Json& andPrame)
{
    if (auto d = delegate.lock())
        d->precentTextToImageVcFromView(view, self<RZEditMainView>(), andRect, Image, mediaID, Text, Maxlength, Guid, Alignment, richMedias,
            and_, andColor, andFont, andObject, andThemeID, andlayoutID, andTextType, andPrame);
}

void RZEditMainView::changImageEnd()
{
    if (auto d = delegate.lock())
        d->changImageEnd();
}

// The canvas adds itself to the call, so a delegate serving several pages can tell which one the
// gesture came from.
void RZEditMainView::changeImageViewDelegateTap(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withImageView,
    const std::shared_ptr<UIGestureRecognizer>& andTapGesture)
{
    if (auto d = delegate.lock())
        d->changeImageViewDelegateTap(surface, withImageView, self<RZEditMainView>(), andTapGesture);
}

void RZEditMainView::changeImageViewDelegateLongPress(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
    const std::shared_ptr<UIGestureRecognizer>& andLongPressGesture)
{
    if (auto d = delegate.lock())
        d->changeImageViewDelegateLongPress(surface, withBasicView, self<RZEditMainView>(), andLongPressGesture);
}

void RZEditMainView::changeImageViewDelegatePinch(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
    const std::shared_ptr<UIGestureRecognizer>& andLongGesture)
{
    if (auto d = delegate.lock())
        d->changeImageViewDelegatePinch(surface, withBasicView, self<RZEditMainView>(), andLongGesture);
}

void RZEditMainView::changeImageViewDelegateRotation(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
    const std::shared_ptr<UIGestureRecognizer>& andLongGesture)
{
    if (auto d = delegate.lock())
        d->changeImageViewDelegateRotation(surface, withBasicView, self<RZEditMainView>(), andLongGesture);
}

// Unlike the other gesture relays, this one names neither element nor canvas, so the receiver has
// only the surface and the gesture to go by.
void RZEditMainView::changeImageViewDelegatePan(const std::shared_ptr<UIView>& surface, const std::shared_ptr<UIGestureRecognizer>& andTapGesture)
{
    if (auto d = delegate.lock())
        d->changeImageViewDelegatePan(surface, andTapGesture);
}

void RZEditMainView::textTap()
{
    if (auto d = delegate.lock())
        d->textTap();
}

// The view's report goes out under a different name and with the canvas placed first; the same
// holds for the three relays below.
void RZEditMainView::basicView(const std::shared_ptr<RZEditBasicView>& view, const std::shared_ptr<UIGestureRecognizer>& andLongPressGesture)
{
    if (auto d = delegate.lock())
        d->editmainViewBasicViewAndLongPressGesture(self<RZEditMainView>(), view, andLongPressGesture);
}

void RZEditMainView::basicViewEndSettingWith(const std::shared_ptr<RZEditBasicView>& view, const Json& endSettingWith)
{
    if (auto d = delegate.lock())
        d->editmainViewBasicViewEndSettingWith(self<RZEditMainView>(), view, endSettingWith);
}

// Two positions travel together: the media's place within the page, then this page's own index.
// Both are integers, so their order has to be kept.
void RZEditMainView::basicViewReloadPageWithMediaIndex(const std::shared_ptr<RZEditBasicView>& view, int64_t reloadPageWithMediaIndex)
{
    if (auto d = delegate.lock())
        d->editmainViewBasicViewReloadPageWithMediaIndex(self<RZEditMainView>(), view, reloadPageWithMediaIndex, m_index);
}

// The canvas removes nothing itself: its element, its view list and the page's medias stay as they
// are, and the deletion is left to the delegate.
void RZEditMainView::basicViewDeleteWithMediaIndex(const std::shared_ptr<RZEditBasicView>& view, int64_t deleteWithMediaIndex)
{
    if (auto d = delegate.lock())
        d->editmainViewBasicViewDeleteWithMediaIndex(self<RZEditMainView>(), view, deleteWithMediaIndex, m_index);
}
