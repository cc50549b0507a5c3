// The multi-picture element on a stored work's page: its strip of pictures numbered 1 … n, the
// canvas's arrows stepping through it and enabling as it moves, the editor button, the
// multi-picture editor's answer committed into the page and synced, and an empty list that never
// steps past its end.
#include "PictureTestSupport.h"

#include <Edit/View/EditCellViews/RZEditRichImageView.h>
#include <Profile/View/RZControlbuteCell.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIPanGestureRecognizer.h>

using namespace picture_test;

namespace {

// The fixture opens a page from JSON, finds a multi-picture element by its place in the canvas's
// editViews and drives it through its pair of arrows. Scrolling is animated, so the index, offset
// and arrow states are read only after the host's clock has moved past the animation.
class RichPictureTest : public WindowedPictureTest {
protected:
    // Serves one solid 60 x 40 picture per item, the colours repeating after four. The IDs start
    // at 40, so a test can tell the element's own numbering 1 … n from what was served. The x goes
    // into the file names as well, which keeps two elements on one page from sharing pictures:
    // item-0-20.png and item-0-160.png.
    Json richMedia(size_t items, double x = 20)
    {
        Json list = Json::array();
        const uint32_t colours[] = { argb(255, 220, 0, 0), argb(255, 0, 200, 0), argb(255, 0, 0, 220), argb(255, 230, 220, 0) };
        for (size_t i = 0; i < items; ++i) {
            const std::string url = servePhoto("item-" + std::to_string(i) + "-" + std::to_string(int(x)) + ".png", solidImage(60, 40, colours[i % 4]));
            list.push_back(Json { { "Category", 2 }, { "Type", 1 }, { "OriginalImage", url }, { "Uri", url }, { "ID", 40 + int(i) } });
        }
        return Json { { "Category", 8 }, { "Type", 1 }, { "Guid", "rich-slot" }, { "X", x }, { "Y", 40 }, { "W", 120 }, { "H", 150 }, { "MediaItems", list } };
    }
    // Gives null for a missing canvas, an index past the end or a view of another class, so
    // callers assert the result before using it.
    std::shared_ptr<RZEditRichImageView> richAt(size_t i) const
    {
        return canvas && i < canvas->editViews.size() ? std::dynamic_pointer_cast<RZEditRichImageView>(canvas->editViews[i]) : nullptr;
    }
    // The canvas keeps one flat list with left and right in turn: pair 0 is at 0 and 1, pair 1 at
    // 2 and 3. The canvas must be open, and at() throws if the pair does not exist.
    std::shared_ptr<UIButton> leftArrow(size_t pair = 0) const { return canvas->arrowButtons().at(pair * 2); }
    std::shared_ptr<UIButton> rightArrow(size_t pair = 0) const { return canvas->arrowButtons().at(pair * 2 + 1); }
    void tapArrow(const std::shared_ptr<UIButton>& arrow)
    {
        host->tap(arrow);
        host->advance(0.6); // the strip's scroll animation ends
    }
};

TEST_F(RichPictureTest, TheStripNumbersItsPicturesAndTheArrowsStepAndEnable)
{
    ASSERT_TRUE(openPage(Json::array({ richMedia(3) })));
    auto rich = richAt(0);
    ASSERT_TRUE(rich);
    EXPECT_STREQ(RZElementKindFor(8)->className, "RZEditRichImageView");
    ASSERT_EQ(rich->richImageArray.size(), 3u);
    const auto& items = rich->media()->MediaItems;
    for (size_t i = 0; i < items.size(); ++i) {
        // The service sent 40, 41 and 42, so finding 1, 2 and 3 shows that the element renumbered
        // the items.
        EXPECT_EQ(items[i]->ID, int64_t(i + 1));
        // This compares pointers: a copy with equal contents would fail, and edits made to such a
        // copy would never reach the page.
        EXPECT_EQ(rich->richImageArray[i]->media(), items[i]) << "each picture works on the page's own item";
        EXPECT_FALSE(rich->richImageArray[i]->delegate.lock());
        // The inner image view reports straight to the multi-picture element, while the picture
        // around it has no delegate of its own.
        EXPECT_EQ(rich->richImageArray[i]->changeImageView()->delegate.lock().get(), static_cast<RZChangeImageViewDelegate*>(rich.get()));
    }
    auto strip = rich->richCollectionView.lock();
    ASSERT_TRUE(strip);
    EXPECT_FALSE(strip->isScrollEnabled()) << "the user cannot swipe it";
    EXPECT_TRUE(CGRectEqualToRect(strip->frame(), rich->bounds()));
    host->advance(0.1);
    // The editor button: 41 x 41, 10 points from the top and the right edge.
    const CGRect b = rich->photoChangeBtn->frame();
    EXPECT_EQ(b.size.width, 41);
    EXPECT_EQ(b.size.height, 41);
    EXPECT_EQ(b.origin.y, 10);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(b), CGRectGetMaxX(rich->bounds()) - 10);
    ASSERT_TRUE(rich->photoChangeBtn->imageForState(UIControlStateNormal)) << "\"addPage\"";
    EXPECT_EQ(rich->photoChangeBtn->imageForState(UIControlStateNormal)->size().width, 41);
    // The pictures arrive over HTTP, so all three must be in place before the strip is stepped and
    // a pixel of the third is read.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& p : rich->richImageArray)
            if (!p->changeImageView()->showImgView->image())
                return false;
        return true;
    }));

    // A left tap at the first picture only disables the left arrow.
    tapArrow(leftArrow());
    // Stepping left from 0 must not reach -1.
    EXPECT_EQ(rich->collectionIndex, 0);
    EXPECT_FALSE(leftArrow()->isEnabled());
    EXPECT_TRUE(rightArrow()->isEnabled());
    tapArrow(rightArrow());
    EXPECT_EQ(rich->collectionIndex, 1);
    EXPECT_TRUE(leftArrow()->isEnabled()) << "enabled when the scroll ends";
    // Asks the layout where an item starts, so the expected offset follows the strip's real item
    // width and spacing.
    auto itemX = [&](long i) { return strip->layoutAttributesForItemAtIndexPath(NSIndexPath::indexPathForItem(i, 0)).frame.origin.x; };
    EXPECT_NEAR(strip->contentOffset().x, itemX(1), 0.5);
    tapArrow(rightArrow());
    EXPECT_EQ(rich->collectionIndex, 2);
    EXPECT_FALSE(rightArrow()->isEnabled()) << "the last picture";
    EXPECT_TRUE(leftArrow()->isEnabled());
    EXPECT_NEAR(strip->contentOffset().x, itemX(2), 0.5);
    // The third picture is the one on the screen.
    const CGPoint c = host->screenPointOf(rich);
    // The screen is rendered at two pixels a point, hence the doubling. Item 2 was served in the
    // third colour, (0, 0, 220), and each channel may be off by 6.
    const uint32_t shown = host->renderScreen()->pixelAt(size_t(c.x * 2), size_t(c.y * 2));
    EXPECT_TRUE(near(shown, 0, 0, 220, 6)) << std::hex << shown;
    tapArrow(leftArrow());
    EXPECT_EQ(rich->collectionIndex, 1);
    EXPECT_TRUE(rightArrow()->isEnabled());
}

TEST_F(RichPictureTest, TheEditorsAnswerReplacesThePicturesAndIsCommittedAndSynced)
{
    ASSERT_TRUE(openPage(Json::array({ richMedia(3) })));
    auto rich = richAt(0);
    ASSERT_TRUE(rich);
    host->advance(0.1);
    // The index runs 0, 1, 0, 1, 2. Ending on the third picture matters, because the answer below
    // has only two and index 2 would then lie past its end.
    tapArrow(rightArrow());
    tapArrow(leftArrow()); // the element knows both arrows from their first taps
    tapArrow(rightArrow());
    tapArrow(rightArrow());
    ASSERT_EQ(rich->collectionIndex, 2);
    // The button asks for the multi-picture editor with the items.
    host->tap(rich->photoChangeBtn);
    host->advance(0.1);
    EXPECT_EQ(storing->count("richEditor:3"), 1u);

    // Taken after the editor was asked for, so the later comparison counts only the saves that the
    // answer causes.
    const size_t savesBefore = storing->count("save");
    std::vector<std::shared_ptr<RZPublishMedias>> answer;
    const std::string a = servePhoto("answer-a.png", solidImage(60, 40, argb(255, 230, 220, 0)));
    const std::string b = servePhoto("answer-b.png", solidImage(60, 40, argb(255, 0, 200, 0)));
    for (const auto& url : { a, b }) {
        // No ID is set on the new items; the 1 and 2 expected below come from the commit.
        auto m = std::make_shared<RZPublishMedias>();
        m->Category = 2;
        m->OriginalImage = url;
        m->Uri = url;
        answer.push_back(m);
    }
    // The answer is delivered by calling the element directly with no controller, so the handler
    // must work from the list alone.
    rich->richImageVC(nullptr, answer);
    host->advance(0.6);
    EXPECT_EQ(storing->count("save"), savesBefore + 1) << "committed at once";
    const auto& page = work->Pages[0];
    ASSERT_EQ(page->Medias[0]->MediaItems.size(), 2u);
    EXPECT_EQ(page->Medias[0]->MediaItems[0]->ID, 1);
    EXPECT_EQ(page->Medias[0]->MediaItems[1]->ID, 2);
    // The page was served with Type 1, so this value was written after the opening.
    EXPECT_EQ(page->Medias[0]->Type, 2);
    // The old index 2 does not exist in a list of two. Going back to 0 also turns the arrows
    // round: left is disabled, and right, disabled at the old end, is enabled again.
    EXPECT_EQ(rich->collectionIndex, 0);
    EXPECT_FALSE(leftArrow()->isEnabled());
    EXPECT_TRUE(rightArrow()->isEnabled());
    EXPECT_EQ(rich->richImageArray.size(), 2u);
    // Reads the work back from the database, so a change made only in memory would not pass.
    auto stored = RZSqliteTool::searchPublishWithID(work->ID);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Pages[0]->Medias[0]->MediaItems.size(), 2u);
    EXPECT_EQ(stored->Pages[0]->Medias[0]->MediaItems[0]->OriginalImage, a) << "closing the editor now loses nothing";

    // A turned picture writes its item's framing and its framed file.
    ASSERT_TRUE(waitFor([&] { return rich->richImageArray[0]->changeImageView()->showImgView->image() != nullptr; }));
    host->rotate(host->screenPointOf(rich), 50, 0.4, 0.3, 10);
    host->advance(0.05);
    EXPECT_GE(storing->count("rotation"), 1u);
    EXPECT_TRUE(rich->richImageArray[0]->borderLine);
    // The turn is kept in ImageScale: the 0.4 given to the rotate gesture comes back here. Taking
    // the absolute value leaves its sign open.
    EXPECT_NEAR(std::abs(page->Medias[0]->MediaItems[0]->ImageScale), 0.4, 0.02);
    ASSERT_TRUE(page->Medias[0]->MediaItems[0]->countImagePath);

    // Pans are not relayed, even when a pan may begin.
    rich->richImageArray[0]->changeImageView()->panReturn = true;
    const CGPoint c = host->screenPointOf(rich);
    host->pan(c, CGPointMake(c.x + 40, c.y), 0.2, 6);
    EXPECT_EQ(storing->count("pan"), 0u);

    // Maps the framed file's local path to its bytes for the comparison after the sync. An
    // unreadable file would count as empty content instead of stopping here.
    std::map<std::string, std::string> expected;
    expected[*page->Medias[0]->MediaItems[0]->countImagePath] = NSData::dataWithContentsOfFile(*page->Medias[0]->MediaItems[0]->countImagePath).value_or("");
    syncAndCompare(expected);
    const Json remote = servicePage(work->ID, 0)["Medias"][0]["MediaItems"];
    ASSERT_EQ(remote.size(), 2u);
    // A missing ImageScale reads as 0.0 and so fails the comparison.
    EXPECT_NEAR(std::abs(remote[0].value("ImageScale", 0.0)), 0.4, 0.02);
}

TEST_F(RichPictureTest, AnEmptyListNeverStepsPastItsEnd)
{
    ASSERT_TRUE(openPage(Json::array({ richMedia(0) })));
    auto rich = richAt(0);
    ASSERT_TRUE(rich);
    host->advance(0.1);
    // With no items the last index would be -1, so a plain comparison of the index with the end is
    // not enough: the tap must leave 0 and disable the arrow.
    tapArrow(rightArrow());
    EXPECT_EQ(rich->collectionIndex, 0);
    EXPECT_FALSE(rightArrow()->isEnabled());
    EXPECT_EQ(rich->richCollectionView.lock()->contentOffset().x, 0);
    tapArrow(leftArrow());
    EXPECT_EQ(rich->collectionIndex, 0);
    // The editor may still fill it.
    auto m = std::make_shared<RZPublishMedias>();
    m->Category = 2;
    rich->richImageVC(nullptr, { m });
    EXPECT_EQ(rich->media()->MediaItems.size(), 1u);
    EXPECT_EQ(rich->media()->MediaItems[0]->ID, 1);
    // The tap above disabled the arrow, and a single picture gives it nowhere to step. An answer
    // of two pictures does enable it, as the editor test shows.
    EXPECT_FALSE(rightArrow()->isEnabled()) << "one picture leaves the right arrow as it was";
}

TEST_F(RichPictureTest, EachArrowPairDrivesItsOwnElement)
{
    // The first element covers x 20 to 140 and the second starts at 160, so they do not overlap.
    ASSERT_TRUE(openPage(Json::array({ richMedia(3, 20), richMedia(2, 160) })));
    auto first = richAt(0), second = richAt(1);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(canvas->arrowButtons().size(), 4u);
    host->advance(0.1);
    // The canvas's handler is called directly, and the button passed in is all it has to find the
    // element by.
    canvas->rightBtnClick(rightArrow(0));
    host->advance(0.6);
    EXPECT_EQ(first->collectionIndex, 1);
    EXPECT_EQ(second->collectionIndex, 0);
    canvas->rightBtnClick(rightArrow(1));
    host->advance(0.6);
    // The second element is already on its last picture. A direct call is not stopped by a
    // disabled button, so the handler itself has to hold the index at 1.
    canvas->rightBtnClick(rightArrow(1));
    host->advance(0.6);
    EXPECT_EQ(second->collectionIndex, 1);
    EXPECT_FALSE(rightArrow(1)->isEnabled());
    EXPECT_EQ(first->collectionIndex, 1);
    EXPECT_TRUE(rightArrow(0)->isEnabled());
}

TEST_F(RichPictureTest, ATapIsRelayedOnlyForAShownPicture)
{
    Json media = richMedia(1);
    // Only OriginalImage is broken; Uri still names a served picture, so the element must not
    // count as shown on the strength of Uri.
    media["MediaItems"][0]["OriginalImage"] = server.baseURL() + "/img/missing.png";
    ASSERT_TRUE(openPage(Json::array({ media })));
    auto rich = richAt(0);
    ASSERT_TRUE(rich);
    // Gives the request for the missing picture time to fail, so the tap meets an element without
    // a picture and not one still loading.
    settle(0.8);
    host->advance(0.1);
    const CGPoint c = host->screenPointOf(rich);
    host->tap(CGPointMake(c.x - 20, c.y + 20));
    host->advance(0.4);
    EXPECT_EQ(storing->count("tap"), 0u);
    EXPECT_TRUE(rich->richImageArray[0]->borderLine) << "marked all the same";
}

} // namespace
