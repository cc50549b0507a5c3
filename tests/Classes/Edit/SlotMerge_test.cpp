// The Slot merge by rule class, the Rebuilt layout and the factory table.
#include "CanvasTestSupport.h"

using namespace canvas_test;

namespace {

// The merge writes into the slot in place. These three fields are copied without a test, so a
// media that lacks them clears what the layout had.
TEST(SlotMerge, AlwaysTakenFields)
{
    RZModelMedia slot;
    slot.Guid = "slot", slot.contount = "slot", slot.TextAlignment = 2;
    RZPublishMedias media; // empty values are taken too
    RZEditMainView::mergeMediaIntoSlot(media, slot);
    EXPECT_FALSE(slot.Guid);
    EXPECT_FALSE(slot.contount);
    EXPECT_EQ(slot.TextAlignment, 0);
}

// Here unset and empty differ: an unset value leaves the slot's alone, while an empty string is a
// value and replaces it. The first half merges a media with nothing set, the second one with
// everything set.
TEST(SlotMerge, TakenWhenSet)
{
    RZModelMedia slot;
    slot.Text = "slot", slot.FontFamily = "F", slot.Color = "#111111", slot.filterName = "A", slot.mediaHash = "h";
    slot.OriginalImage = "o", slot.countImagePath = "c", slot.fontType = "T", slot.Animation = Json::parse("{\"a\":1}");
    slot.MediaItems = { std::make_shared<RZPublishMedias>() };
    RZPublishMedias none;
    RZEditMainView::mergeMediaIntoSlot(none, slot);
    EXPECT_EQ(slot.Text, "slot");
    EXPECT_EQ(slot.FontFamily, "F");
    EXPECT_EQ(slot.MediaItems.size(), 1u);
    EXPECT_EQ(slot.Animation, Json::parse("{\"a\":1}"));
    EXPECT_EQ(slot.fontType, Json("T"));

    RZPublishMedias set;
    // Text and mediaHash are set to empty strings, the case a check on length would get wrong.
    // Someone who cleared a text must not get the layout's sample text back.
    set.Text = "", set.FontFamily = "G", set.Color = "#222222", set.filterName = "B", set.mediaHash = "", set.OriginalImage = "p";
    set.countImagePath = "d", set.fontType = "U", set.Animation = Json::parse("{\"b\":2}");
    set.MediaItems = { std::make_shared<RZPublishMedias>(), std::make_shared<RZPublishMedias>() };
    RZEditMainView::mergeMediaIntoSlot(set, slot);
    EXPECT_EQ(slot.Text, ""); // an empty text is a set text
    EXPECT_EQ(slot.FontFamily, "G");
    EXPECT_EQ(slot.Color, "#222222");
    EXPECT_EQ(slot.filterName, "B");
    EXPECT_EQ(slot.mediaHash, "");
    EXPECT_EQ(slot.OriginalImage, "p");
    EXPECT_EQ(slot.countImagePath, "d");
    EXPECT_EQ(slot.fontType, Json("U"));
    // Compares the shared pointers, so the slot takes the media's own item objects and its single
    // old item is replaced, not added to.
    EXPECT_EQ(slot.MediaItems, set.MediaItems);
    EXPECT_EQ(slot.Animation, Json::parse("{\"b\":2}"));
}

// Unlike Text, these three treat an empty string as nothing to take, so a blank address keeps the
// slot's. A single character is enough to replace it.
TEST(SlotMerge, AddressesNeedOneCharacter)
{
    RZModelMedia slot;
    slot.Uri = "slot-uri", slot.ActionLink = "slot-link", slot.originalImagePath = "slot-path";
    RZPublishMedias empty;
    empty.Uri = "", empty.ActionLink = "", empty.originalImagePath = "";
    RZEditMainView::mergeMediaIntoSlot(empty, slot);
    EXPECT_EQ(slot.Uri, "slot-uri");
    EXPECT_EQ(slot.ActionLink, "slot-link");
    EXPECT_EQ(slot.originalImagePath, "slot-path");
    RZPublishMedias set;
    set.Uri = "u", set.ActionLink = "l", set.originalImagePath = "p";
    RZEditMainView::mergeMediaIntoSlot(set, slot);
    EXPECT_EQ(slot.Uri, "u");
    EXPECT_EQ(slot.ActionLink, "l");
    EXPECT_EQ(slot.originalImagePath, "p");
}

// Zero means "not set" for these numbers, so a saved 0 cannot override a slot's value. X, Y, W, H
// and R are judged as one group, whereas the framing values are judged one by one.
TEST(SlotMerge, NonZeroNumbersAndGeometry)
{
    RZModelMedia slot;
    slot.Type = 1, slot.selectedItem = 2, slot.ID = 9, slot.FontDirection = 2;
    slot.X = 10, slot.Y = 20, slot.W = 30, slot.H = 40, slot.R = 0;
    slot.ImagePinch = 1, slot.ImageScale = 2, slot.CenterX = 3, slot.CenterY = 4;
    RZPublishMedias zero;
    RZEditMainView::mergeMediaIntoSlot(zero, slot);
    EXPECT_EQ(slot.Type, 1);
    EXPECT_EQ(slot.ID, 9); // a saved ID of 0 keeps the slot's
    EXPECT_EQ(slot.X, 10);
    EXPECT_EQ(slot.W, 30);
    EXPECT_EQ(slot.ImagePinch, 1);

    // R = 0.25 alone makes the geometry count as set, so the slot's 10, 20, 30, 40 become zeros.
    // Testing each field separately would mix the media's turn with the slot's rectangle.
    RZPublishMedias turned; // only R set: all five are taken, the zeros too
    turned.R = 0.25;
    turned.CenterX = 7;
    RZEditMainView::mergeMediaIntoSlot(turned, slot);
    EXPECT_EQ(slot.X, 0);
    EXPECT_EQ(slot.Y, 0);
    EXPECT_EQ(slot.W, 0);
    EXPECT_EQ(slot.H, 0);
    EXPECT_EQ(slot.R, 0.25);
    EXPECT_EQ(slot.CenterX, 7);
    EXPECT_EQ(slot.CenterY, 4); // each framing value by itself

    // Its geometry is all zero again, so this merge touches only the four numbers.
    RZPublishMedias numbers;
    numbers.Type = 2, numbers.selectedItem = 5, numbers.ID = 44, numbers.FontDirection = 1;
    RZEditMainView::mergeMediaIntoSlot(numbers, slot);
    EXPECT_EQ(slot.Type, 2);
    EXPECT_EQ(slot.selectedItem, 5);
    EXPECT_EQ(slot.ID, 44);
    EXPECT_EQ(slot.FontDirection, 1);
}

// The merge can set a flag but never clear it: a true in the slot survives a false in the media.
TEST(SlotMerge, FlagsOnlyTurnOn)
{
    RZModelMedia slot;
    slot.CustomEnable = true, slot.needUpdate = true, slot.Customable = true, slot.isLayoutChange = true;
    RZPublishMedias off;
    RZEditMainView::mergeMediaIntoSlot(off, slot);
    EXPECT_TRUE(slot.CustomEnable && slot.needUpdate && slot.Customable && slot.isLayoutChange);
    RZModelMedia fresh;
    RZPublishMedias on;
    // isLayoutChange is given as 3, so any number other than 0 has to turn the slot's flag on.
    on.CustomEnable = true, on.needUpdate = true, on.Customable = true, on.isLayoutChange = 3;
    RZEditMainView::mergeMediaIntoSlot(on, fresh);
    EXPECT_TRUE(fresh.CustomEnable && fresh.needUpdate && fresh.Customable && fresh.isLayoutChange);
}

// The look of an element belongs to the layout. Each field here differs between slot and media, so
// a line added to the merge for one of them would show up as a failure.
TEST(SlotMerge, LayoutOnlyFieldsStay)
{
    RZModelMedia slot;
    slot.Category = 2, slot.MediaGroup = 1, slot.Shape = 1, slot.SpecialMask = true, slot.Size = 12, slot.Alpha = 0.5;
    slot.BorderRadius = 4, slot.BorderWidth = 1, slot.HasBorder = 1, slot.BorderColor = "#FFFFFF", slot.HasBackground = 1;
    slot.BackgroundColor = "#000000", slot.ShadowEnabled = 1, slot.TextType = "Title", slot.FontStyle = 2, slot.LineHeight = 3;
    slot.LetterSpace = 4, slot.selfBackColor = "#123456", slot.uploadImageGuid = "slot-up", slot.MaxLength = 20;
    RZPublishMedias m;
    m.Category = 57, m.MediaGroup = 9, m.Shape = 9, m.SpecialMask = false, m.Size = 99, m.Alpha = 1, m.BorderRadius = 9;
    m.BorderWidth = 9, m.HasBorder = true, m.BorderColor = "#999999", m.HasBackground = false, m.BackgroundColor = "#999999";
    m.ShadowEnabled = false, m.TextType = "Content", m.FontStyle = 8, m.LineHeight = 9, m.LetterSpace = 9;
    m.selfBackColor = "#999999", m.uploadImageGuid = "media-up";
    RZEditMainView::mergeMediaIntoSlot(m, slot);
    EXPECT_EQ(slot.Category, 2);
    EXPECT_EQ(slot.MediaGroup, 1);
    EXPECT_EQ(slot.Shape, 1);
    // Compared as a Json boolean, since the field also accepts numbers such as 1.
    EXPECT_EQ(slot.SpecialMask, Json(true));
    EXPECT_EQ(slot.Size, 12);
    EXPECT_EQ(slot.Alpha, 0.5);
    EXPECT_EQ(slot.BorderRadius, 4);
    EXPECT_EQ(slot.BorderWidth, 1);
    EXPECT_EQ(slot.HasBorder, 1);
    EXPECT_EQ(slot.BorderColor, "#FFFFFF");
    EXPECT_EQ(slot.HasBackground, 1);
    EXPECT_EQ(slot.BackgroundColor, "#000000");
    EXPECT_EQ(slot.ShadowEnabled, 1);
    EXPECT_EQ(slot.TextType, "Title");
    EXPECT_EQ(slot.FontStyle, 2);
    EXPECT_EQ(slot.LineHeight, 3);
    EXPECT_EQ(slot.LetterSpace, 4);
    EXPECT_EQ(slot.selfBackColor, "#123456");
    EXPECT_EQ(slot.uploadImageGuid, "slot-up");
    EXPECT_EQ(slot.MaxLength, 20);
}

// With no usable catalogue layout, the page's media become the slots. A field missed in the copy
// would be lost on the next save, so nearly all are given values that differ from their defaults.
TEST(RebuiltLayout, CopiesEveryFieldOfTheMedia)
{
    RZPublishPageModel page;
    page.LayoutID = 42;
    page.AllowCustom = true;
    auto m = std::make_shared<RZPublishMedias>();
    m->Category = 7, m->Guid = "g", m->Type = 2, m->Uri = "u", m->X = 1, m->Y = 2, m->W = 3, m->H = 4, m->R = 0.1;
    m->ID = 5, m->Shape = 1, m->HasBackground = true, m->BackgroundBorder = Json::parse("[1,2]"), m->BackgroundColor = "#010101";
    m->FontDirection = 2, m->TextAlignment = 1, m->ShadowEnabled = true, m->Color = "#020202", m->FontFamily = "F";
    m->OriginalImage = "o", m->SpecialMask = 1, m->Size = 20, m->fontType = "Title", m->TextType = "Title", m->MediaGroup = 3;
    // What a rebuild used to lose.
    m->Alpha = 0.6, m->BorderRadius = 5, m->BorderWidth = 2, m->HasBorder = true, m->BorderColor = "#030303", m->FontStyle = 4;
    m->LineHeight = 1.5, m->LetterSpace = 3, m->selfBackColor = "#040404", m->uploadImageGuid = "up";
    page.Medias = { m };
    // Only the font rule is taken from the catalogue layout. ID and AllowCustom come from the
    // page, and this layout's own slots play no part.
    auto catalogue = std::make_shared<RZModelLayout>();
    catalogue->FontRuleType = "TitleContent";
    auto layout = RZEditMainView::rebuiltLayout(page, catalogue);
    EXPECT_EQ(layout->ID, 42);
    EXPECT_TRUE(layout->AllowCustom);
    EXPECT_EQ(layout->FontRuleType, "TitleContent");
    EXPECT_FALSE(layout->Thumbnail);
    ASSERT_EQ(layout->Medias.size(), 1u);
    const RZModelMedia& s = *layout->Medias[0];
    // The media has no limit of its own, so every rebuilt slot gets 200.
    EXPECT_EQ(s.MaxLength, 200);
    EXPECT_EQ(s.Category, 7);
    EXPECT_EQ(s.Guid, "g");
    // The media holds this as a bool and the slot as a number, so true has to arrive as 1.
    EXPECT_EQ(s.HasBackground, 1);
    EXPECT_EQ(s.ShadowEnabled, 1);
    EXPECT_EQ(s.BackgroundBorder, Json::parse("[1,2]"));
    EXPECT_EQ(s.MediaGroup, 3);
    EXPECT_EQ(s.Alpha, 0.6);
    EXPECT_EQ(s.BorderRadius, 5);
    EXPECT_EQ(s.BorderWidth, 2);
    EXPECT_EQ(s.HasBorder, 1);
    EXPECT_EQ(s.BorderColor, "#030303");
    EXPECT_EQ(s.FontStyle, 4);
    EXPECT_EQ(s.LineHeight, 1.5);
    EXPECT_EQ(s.LetterSpace, 3);
    EXPECT_EQ(s.selfBackColor, "#040404");
    EXPECT_EQ(s.uploadImageGuid, "up");

    // Without a catalogue layout (or one without a rule) the font rule is "None".
    EXPECT_EQ(RZEditMainView::rebuiltLayout(page, nullptr)->FontRuleType, "None");
    // An empty rule counts as no rule, just like a missing layout.
    catalogue->FontRuleType = "";
    EXPECT_EQ(RZEditMainView::rebuiltLayout(page, catalogue)->FontRuleType, "None");
}

// The table maps a category to its class name, creator name and maker. Several categories may
// share a class, as 7 and 58 do, or 57 and 60.
TEST(ElementFactory, OneRowPerKnownCategory)
{
    struct Row {
        int64_t category;
        const char* className;
        const char* creator;
    } rows[] = {
        { 1, "RZEditSingleTextView", "stupTextViewWith" }, { 2, "RZEditImageView", "stupImageViewWith" },
        { 3, "RZEditMapView", "stupMapViewWith" }, { 5, "RZEditVideoView", "stupMediaViewWith" },
        { 6, "RZEditSignUpView", "stupSignUpViewWith" }, { 7, "RZEditTextView", "stupTextToImageViewWith" },
        { 58, "RZEditTextView", "stupTextToImageViewWith" }, { 8, "RZEditRichImageView", "stupRichImageViewWith" },
        { 9, "RZEditApplyImageView", "stupApplyImageViewWith" }, { 11, "RZEditSignupAdvancedView", "stupSignupAdvancedViewWith" },
        { 56, "RZEditMoreTextView", "stupMoreLineTextViewWith" }, { 57, "RZEditMaskView", "stupMaskViewWith" },
        { 60, "RZEditMaskView", "stupMaskViewWith" }, { 100, "RZEditGravityView", "stupGravityViewWith" },
    };
    // The sizes must match, so a kind added to the table without a row here fails, even though the
    // loop below would not look for it.
    EXPECT_EQ(RZElementKinds().size(), std::size(rows));
    for (const auto& r : rows) {
        const RZElementKind* k = RZElementKindFor(r.category);
        ASSERT_TRUE(k) << r.category;
        EXPECT_STREQ(k->className, r.className);
        EXPECT_STREQ(k->creator, r.creator);
        // Checked before the call, because calling an empty maker would end the whole run instead
        // of failing this test.
        ASSERT_TRUE(k->make);
        auto made = k->make();
        ASSERT_TRUE(made);
        // A plain initialisation: nothing bound or placed yet (an element may make its own parts).
        EXPECT_EQ(made->frame(), CGRectZero) << r.category;
        EXPECT_FALSE(made->superview()) << r.category;
        EXPECT_FALSE(made->modelMedia) << r.category;
    }
    // Gaps inside the known range, both neighbours of 100, zero and a negative number all give
    // null, which is how a caller recognises media it must pass through.
    for (int64_t none : { 0, 4, 10, 59, 12, 99, 101, -1 })
        EXPECT_EQ(RZElementKindFor(none), nullptr) << none;
}

} // namespace
