// The element base: the Media binding, the change hash, the two GUIDs, the pending commit, the
// element commit and the change button.
#include "CanvasTestSupport.h"

#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Foundation/Digest.h>
#include <Main/Category/NSObjectCategory.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIButton.h>

using namespace canvas_test;

namespace {

// Follows a page element's media from binding to commit. setModelMedia copies a slot into the
// element's own media and fills a missing change hash; the hash is an MD5 over the media's JSON
// text without its bookkeeping fields, so it moves when content does. A commit then gives template
// media a GUID of its own and reports to the delegate. Several getters, such as those for the
// GUIDs, the change button and the spinner, return the same result on later calls, so the tests
// call them twice.
class ElementBaseTest : public CanvasTest {};

// A slot with every field the binding copies set to a value of its own.
std::shared_ptr<RZModelMedia> fullSlot()
{
    // The values differ from those of an untouched slot, so a field the binding forgot would show
    // up as a mismatch instead of passing by chance.
    auto s = std::make_shared<RZModelMedia>();
    s->ID = 11, s->Type = 1, s->Category = 2, s->Guid = "g-1", s->CustomEnable = true;
    s->Animation = Json::parse(R"({"name":"fadeIn"})");
    s->X = 1, s->Y = 2, s->W = 3, s->H = 4, s->R = 0.5;
    // HasBorder is a number in the slot but a yes or no in the media, so 7 checks that a value
    // other than 1 still counts as yes.
    s->HasBorder = 7, s->BorderRadius = 6, s->BorderWidth = 2, s->Shape = 3, s->Size = 18, s->MediaGroup = 4;
    s->Uri = "http://u", s->OriginalImage = "http://o", s->Text = "文字", s->ActionLink = "http://a";
    s->MediaItems = { std::make_shared<RZPublishMedias>() };
    s->TextAlignment = 2, s->Color = "#FF0000", s->FontFamily = "FZLanTingHei-L-GBK", s->selfBackColor = "#000000";
    s->selectedItem = 3, s->FontDirection = 2, s->filterName = "Original", s->SpecialMask = true, s->isLayoutChange = true;
    s->BorderColor = "#00FF00", s->Alpha = 0.5, s->FontStyle = 4, s->LineHeight = 1.5, s->LetterSpace = 2;
    s->BackgroundColor = "#0000FF", s->TextType = "Title", s->mediaHash = "kept", s->uploadImageGuid = "up-1";
    s->countImagePath = "/c", s->contount = "/k", s->ImagePinch = 1.2, s->ImageScale = 0.3, s->CenterX = 5, s->CenterY = 6;
    s->Customable = true, s->needUpdate = true;
    // Not copied: the media keeps its own.
    s->HasBackground = 1, s->ShadowEnabled = 1, s->BackgroundBorder = Json::parse("[1]"), s->fontType = "Title", s->originalImagePath = "/p";
    return s;
}

TEST_F(ElementBaseTest, BindingCopiesTheFortyEightFields)
{
    auto element = RZEditBasicView::initWithFrame();
    auto slot = fullSlot();
    element->setModelMedia(slot);
    const RZPublishMedias& m = *element->media();
    EXPECT_EQ(element->modelMedia, slot);
    EXPECT_EQ(m.ID, 11);
    EXPECT_EQ(m.Type, 1);
    EXPECT_EQ(m.Category, 2);
    EXPECT_EQ(m.Guid, "g-1");
    EXPECT_TRUE(m.CustomEnable);
    EXPECT_EQ(m.Animation, slot->Animation);
    EXPECT_EQ(m.X, 1);
    EXPECT_EQ(m.Y, 2);
    EXPECT_EQ(m.W, 3);
    EXPECT_EQ(m.H, 4);
    EXPECT_EQ(m.R, 0.5);
    EXPECT_TRUE(m.HasBorder);
    EXPECT_EQ(m.BorderRadius, 6);
    EXPECT_EQ(m.BorderWidth, 2);
    EXPECT_EQ(m.Shape, 3);
    EXPECT_EQ(m.Size, 18);
    EXPECT_EQ(m.MediaGroup, 4);
    EXPECT_EQ(m.Uri, "http://u");
    EXPECT_EQ(m.OriginalImage, "http://o");
    EXPECT_EQ(m.Text, "文字");
    EXPECT_EQ(m.ActionLink, "http://a");
    ASSERT_EQ(m.MediaItems.size(), 1u);
    // The list is copied but its items are not: both lists point at the same object, so a change
    // to an item through the slot is seen through the media too.
    EXPECT_EQ(m.MediaItems[0], slot->MediaItems[0]); // shared items
    EXPECT_EQ(m.TextAlignment, 2);
    EXPECT_EQ(m.Color, "#FF0000");
    EXPECT_EQ(m.FontFamily, "FZLanTingHei-L-GBK");
    EXPECT_EQ(m.selfBackColor, "#000000");
    EXPECT_EQ(m.selectedItem, 3);
    EXPECT_EQ(m.FontDirection, 2);
    EXPECT_EQ(m.filterName, "Original");
    // Two flags of the slot change type on the way: SpecialMask true arrives as a JSON true, and
    // isLayoutChange true as the number 1.
    EXPECT_EQ(m.SpecialMask, Json(true));
    EXPECT_EQ(m.isLayoutChange, 1);
    EXPECT_EQ(m.BorderColor, "#00FF00");
    EXPECT_EQ(m.Alpha, 0.5);
    EXPECT_EQ(m.FontStyle, 4);
    EXPECT_EQ(m.LineHeight, 1.5);
    EXPECT_EQ(m.LetterSpace, 2);
    EXPECT_EQ(m.BackgroundColor, "#0000FF");
    EXPECT_EQ(m.TextType, "Title");
    EXPECT_EQ(m.mediaHash, "kept"); // a non-empty hash stays
    EXPECT_EQ(m.uploadImageGuid, "up-1");
    EXPECT_EQ(m.countImagePath, "/c");
    EXPECT_EQ(m.contount, "/k");
    EXPECT_EQ(m.ImagePinch, 1.2);
    EXPECT_EQ(m.ImageScale, 0.3);
    EXPECT_EQ(m.CenterX, 5);
    EXPECT_EQ(m.CenterY, 6);
    EXPECT_TRUE(m.Customable);
    EXPECT_TRUE(m.needUpdate);
    // Left as the media had them.
    EXPECT_FALSE(m.HasBackground);
    EXPECT_FALSE(m.ShadowEnabled);
    EXPECT_TRUE(m.BackgroundBorder.is_null());
    EXPECT_TRUE(m.fontType.is_null());
    EXPECT_FALSE(m.originalImagePath);
}

TEST_F(ElementBaseTest, BindingFillsAnEmptyHashFromTheMedia)
{
    // A hash that was never set and one that is an empty string are both treated as missing.
    for (std::optional<std::string> hash : { std::optional<std::string>(), std::optional<std::string>("") }) {
        auto slot = std::make_shared<RZModelMedia>();
        slot->Category = 1;
        slot->Text = "标题";
        slot->mediaHash = hash;
        auto element = RZEditBasicView::initWithFrame();
        element->setModelMedia(slot);
        // The expected hash is worked out from a copy with the hash cleared, which is the media as
        // it stood before the binding filled it in.
        RZPublishMedias copy = *element->media();
        copy.mediaHash.reset();
        EXPECT_EQ(element->media()->mediaHash, RZEditBasicView::mediaChangeHash(copy));
        EXPECT_EQ(element->media()->mediaHash->size(), 32u);
    }
}

TEST(MediaChangeHash, GoldenValues)
{
    // An untouched media has a fixed hash too, so adding a field that is written to the JSON even
    // when unset would change this value.
    RZPublishMedias empty;
    RZPublishMedias text;
    text.Category = 1;
    text.Type = 2;
    text.Guid = "5f1c1a4e-0a4d-4c39-9d63-0c2a7b6a9e01";
    text.Text = "春天的西湖";
    text.X = 20, text.Y = 380, text.W = 280, text.H = 40;
    RZPublishMedias picture;
    picture.Category = 2;
    picture.Uri = "http://127.0.0.1/img/demo/trip-1.jpg";
    picture.ImagePinch = 1.5;
    picture.filterName = "Original";
    picture.isLayoutChange = 1;
    // Fixed hashes guard the text format as a whole. A change in key order, number format,
    // escaping or the set of fields changes them, and hashes worked out earlier would no longer
    // match unchanged media.
    struct Case {
        const RZPublishMedias* media;
        const char* hash;
    } cases[] = {
        { &empty, "8dec3f2aa0b91f4937130c4443ffb0f9" },
        { &text, "48c2791817a88cffc6973cb21f0bb23a" },
        { &picture, "b02c79a88b947a014902b7768d6d99d7" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RZEditBasicView::mediaChangeHash(*c.media), c.hash);
    // The hash is the MD5 of the sorted JSON text the page sync writes.
    Json d = NSObjectDictAndModel::toDictionary(text);
    for (const char* k : { "mediaHash", "uploadImageGuid", "needUpdate", "Customable", "countImagePath" })
        d.erase(k);
    EXPECT_EQ(RZEditBasicView::mediaChangeHash(text), Digest::md5Hex(*NSObjectCategory::jsonStringWithCompareDictionary(d)));
}

TEST(MediaChangeHash, BookkeepingFieldsDoNotCountEveryOtherFieldDoes)
{
    RZPublishMedias base;
    base.Category = 2;
    base.Uri = "http://x";
    const std::string h = RZEditBasicView::mediaChangeHash(base);
    std::vector<std::function<void(RZPublishMedias&)>> same = {
        [](RZPublishMedias& m) { m.mediaHash = "abc"; },
        [](RZPublishMedias& m) { m.uploadImageGuid = "u"; },
        [](RZPublishMedias& m) { m.needUpdate = true; },
        [](RZPublishMedias& m) { m.Customable = true; },
        [](RZPublishMedias& m) { m.countImagePath = "/c"; },
        [](RZPublishMedias& m) { m.image = nullptr; },
    };
    for (size_t i = 0; i < same.size(); ++i) {
        // Each change is made to a fresh copy of the base, so fields are tested one at a time. The
        // index printed on failure is the position in the list above.
        RZPublishMedias m = base;
        same[i](m);
        EXPECT_EQ(RZEditBasicView::mediaChangeHash(m), h) << i;
    }
    // The empty Text is in the list on purpose: the base has none set, and an empty string hashes
    // differently from a missing one. The local path originalImagePath counts as well, unlike
    // countImagePath.
    std::vector<std::function<void(RZPublishMedias&)>> differ = {
        [](RZPublishMedias& m) { m.originalImagePath = "/p"; },
        [](RZPublishMedias& m) { m.isLayoutChange = 1; },
        [](RZPublishMedias& m) { m.Uri = "http://y"; },
        [](RZPublishMedias& m) { m.X = 1; },
        [](RZPublishMedias& m) { m.Text = ""; },
        [](RZPublishMedias& m) { m.ImagePinch = 2; },
        [](RZPublishMedias& m) { m.filterName = "Original"; },
        [](RZPublishMedias& m) { m.CustomEnable = true; },
    };
    for (size_t i = 0; i < differ.size(); ++i) {
        RZPublishMedias m = base;
        differ[i](m);
        EXPECT_NE(RZEditBasicView::mediaChangeHash(m), h) << i;
    }
}

TEST_F(ElementBaseTest, GuidsOfTemplateAndDeviceMedia)
{
    auto templ = RZEditBasicView::initWithFrame();
    // Type 1 media gets a new GUID of the usual 36 characters in place of the template's, while
    // Type 2 media, below, keeps the one it has.
    templ->media()->Type = 1;
    templ->media()->Guid = "template-guid";
    const std::string fresh = templ->anewGuid();
    EXPECT_NE(fresh, "template-guid");
    EXPECT_EQ(fresh.size(), 36u);
    EXPECT_EQ(templ->anewGuid(), fresh); // fixed from the first read

    auto own = RZEditBasicView::initWithFrame();
    own->media()->Type = 2;
    own->media()->Guid = "own-guid";
    EXPECT_EQ(own->anewGuid(), "own-guid");

    auto up = RZEditBasicView::initWithFrame();
    // The first read makes the GUID and stores it in the media. Later reads go back to the media,
    // so a name put there directly, as "named" is below, takes its place.
    const std::string first = up->uploadImageGuid();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(up->uploadImageGuid(), first);
    EXPECT_EQ(up->media()->uploadImageGuid, first);
    up->media()->uploadImageGuid = "named";
    EXPECT_EQ(up->uploadImageGuid(), "named");
}

// Writes both delegate calls into one list, so their order can be checked as well as their
// content. A commit reads "commit:index:Guid:Type", with an empty part for a media without a Guid.
struct CommitRecorder : RZEditBasicViewDelegate {
    std::vector<std::string> calls;
    void changePublishMedia(const std::shared_ptr<RZPublishMedias>& m, int64_t i) override
    {
        calls.push_back("commit:" + std::to_string(i) + ":" + m->Guid.value_or("") + ":" + std::to_string(m->Type));
    }
    void editBasicViewDidUploadedWith(const std::shared_ptr<RZEditBasicView>&, const std::shared_ptr<RZPublishMedias>&) override
    {
        calls.push_back("did");
    }
};

TEST_F(ElementBaseTest, CommitsKeepTheFirstNewGuidAndThePendingActionRunsOnce)
{
    auto rec = std::make_shared<CommitRecorder>();
    auto element = RZEditBasicView::initWithFrame();
    element->delegate = rec;
    element->index = 3;
    element->media()->Type = 1;
    element->media()->Guid = "template";
    element->commitMedia();
    // Read after the first commit on purpose: the commit itself must already have settled the
    // GUID, and this must return that same one.
    const std::string g = element->anewGuid();
    element->commitMedia();
    ASSERT_EQ(rec->calls.size(), 4u);
    // The media went in as Type 1 with the GUID "template" and is reported as Type 2 with the new
    // GUID. The second commit must not draw another.
    EXPECT_EQ(rec->calls[0], "commit:3:" + g + ":2");
    EXPECT_EQ(rec->calls[1], "did");
    EXPECT_EQ(rec->calls[2], "commit:3:" + g + ":2");

    int runs = 0;
    element->setSelfText("nothing pending"); // no action: nothing happens
    // setSelfText runs this action if there is one and clears it, so "a" runs it and "b" finds
    // nothing left: one run for two calls.
    element->mediaSucceedBlock = [&] { ++runs; };
    element->setSelfText("a");
    element->setSelfText("b");
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(element->mediaSucceedBlock);
}

TEST_F(ElementBaseTest, ChangeButtonLivesInTheGrandparentAboveTheContent)
{
    auto back = UIView::create(CGRectMake(0, 0, 300, 500));
    auto content = UIView::create(back->bounds());
    back->addSubview(content);
    auto element = RZEditBasicView::initWithFrame();
    content->addSubview(element);
    // Added after the content, so the button must be placed above this view too, not merely above
    // the content it belongs to.
    auto later = UIView::create(CGRectMake(0, 0, 10, 10));
    back->addSubview(later);
    auto b = element->btn();
    EXPECT_EQ(b->superview(), back);
    EXPECT_EQ(back->subviews().back(), b);
    EXPECT_EQ(element->btn(), b);
    EXPECT_TRUE(b->backgroundImageForState(UIControlStateNormal)) << "changepic_btn is in the bundle";
    EXPECT_FLOAT_EQ(b->layer()->shadowOpacity(), 0.2f);

    // The element is sized before the spinner is first asked for; its centre is half of 100 x 60,
    // that is (50, 30).
    element->setFrame(CGRectMake(0, 0, 100, 60));
    auto spinner = element->ac();
    EXPECT_EQ(spinner->superview().get(), element.get());
    EXPECT_EQ(spinner->center().x, 50);
    EXPECT_EQ(spinner->center().y, 30);
    EXPECT_EQ(element->ac(), spinner);

    // Clipping follows the radius: zero leaves it off, so content may reach past the bounds, and 8
    // turns it on so that the corners are cut.
    element->setBorderRadius(0);
    EXPECT_FALSE(element->layer()->masksToBounds());
    element->setBorderRadius(8);
    EXPECT_EQ(element->layer()->cornerRadius(), 8);
    EXPECT_TRUE(element->layer()->masksToBounds());
}

} // namespace
