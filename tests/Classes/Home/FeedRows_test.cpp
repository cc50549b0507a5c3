// The feed rows on a 320-point screen with real pictures from the stand-in: the measures, the Large
// row's pictures, likers and like-count circle, the hairline, the like button's two looks, and a
// reused row that shows nothing of the item before.
#include "HomeFixture.h"

#include <Foundation/NSData.h>

#include <Relationship/View/RZFollowWorkMeasure.h>
#include <Relationship/View/RZGoodBtn.h>
#include <Relationship/View/RZHomePageCell.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIWindow.h>

namespace {

// Feeds made-up works to the feed's rows on a 320-point host and checks their heights, their drawn
// pixels and the taps they report. A work goes through RZFollowWorkMeasure for the row height,
// then into a cell of that height; once the pictures have settled, the cell is rendered and probed
// at the centres of its views. The delegate here notes each tap as a word, in order, and keeps the
// last user handed to it, without acting on the tap. Frames are set before the work, and probes
// come after the loading, so that pixels and measures belong to the same item.
struct Taps : RZHomePageCMCellDelegate {
    std::vector<std::string> seen;
    std::shared_ptr<RZUser> user;
    void homePageCMCell(const std::shared_ptr<RZHomePageCMCell>&, const std::shared_ptr<RZFollowWork>&) override { seen.push_back("like"); }
    void homePageCMCellCommentWorkWith(const std::shared_ptr<RZHomePageCMCell>&, const std::shared_ptr<RZFollowWork>&) override { seen.push_back("comments"); }
    void homePageCMCellWatchUserWith(const std::shared_ptr<RZHomePageCMCell>&, const std::shared_ptr<RZUser>& u) override
    {
        seen.push_back("user");
        user = u;
    }
    void homePageCMCellWatchGoodersWith(const std::shared_ptr<RZHomePageCMCell>&, const std::shared_ptr<RZFollowWork>&) override { seen.push_back("likers"); }
};

class FeedRowsTest : public HomeFixture {
protected:
    void SetUp() override
    {
        HomeFixture::SetUp();
        // The old host has to go first. Assigning alone would construct the new one while the old
        // one still existed.
        host.reset();
        host = std::make_unique<HeadlessHost>(HostOptions { { 320, 568 }, 2, false, false });
        window = UIWindow::create(CGRectMake(0, 0, 320, 568));
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
        red = picture("red.jpg", 1, 0, 0);
        green = picture("green.jpg", 0, 0.8, 0);
        blue = picture("blue.jpg", 0, 0, 1);
        // Nine avatars are yellow and the tenth is blue, so a pixel can tell whether the circle
        // shows the last of ten likers or one of the others.
        for (int i = 0; i < 10; ++i)
            avatars.push_back(picture("a" + std::to_string(i) + ".jpg", i == 9 ? 0 : 0.9, i == 9 ? 0 : 0.9, i == 9 ? 1 : 0.2));
    }
    void TearDown() override
    {
        window->setHidden(true);
        window = nullptr;
        HomeFixture::TearDown();
    }
    std::shared_ptr<RZFollowWork> item(const std::vector<std::string>& pictures, size_t likers, size_t comments, bool liked = false)
    {
        // The author has id 5 and the likers count up from 100, so no liker can be mistaken for
        // the author.
        auto w = std::make_shared<RZFollowWork>();
        w->RelateId = 77;
        w->Title = "春天的西湖";
        w->_CreateAt = "2015-07-01 09:00:00";
        w->User = std::make_shared<RZUser>();
        w->User->Nickname = "小明";
        w->User->Id = 5;
        w->Total = std::make_shared<RZTotal>();
        w->Total->Like = int64_t(likers);
        // The total is fixed at 12 and does not follow the comments argument, which shows whether
        // a row uses the total or the length of the list.
        w->Total->Text = 12;
        w->Total->IsLike = liked;
        // Without pictures the address field stays unset, and the work then measures as a small
        // row. Several pictures are joined with commas in the order given.
        if (!pictures.empty()) {
            std::string joined;
            for (auto& p : pictures)
                joined += (joined.empty() ? "" : ",") + p;
            w->PreviewImgUrl = joined;
        }
        for (size_t i = 0; i < likers; ++i) {
            auto f = std::make_shared<RZFans>();
            f->User = std::make_shared<RZUser>();
            f->User->Id = int64_t(100 + i);
            // The index wraps round, so a work may have more likers than there are avatars.
            f->User->HeadPhoto = avatars[i % avatars.size()];
            w->Likes.push_back(f);
        }
        for (size_t i = 0; i < comments; ++i) {
            auto c = std::make_shared<RZComment>();
            c->User = std::make_shared<RZUser>();
            c->User->Nickname = "兰兰";
            c->Content = "好看" + std::to_string(i);
            w->Comments.push_back(c);
        }
        return w;
    }
    std::shared_ptr<RZHomePageCMCell> largeRow(const std::shared_ptr<RZFollowWork>& w)
    {
        auto cell = RZHomePageCMCell::create(UITableViewCellStyleDefault, std::string("RZHomePageCMCell"));
        // The height is set before the work, so the cell lays out its content in the size measured
        // for that very item.
        cell->setFrame(CGRectMake(0, 0, 320, RZFollowWorkMeasure::rowHeight(*w)));
        cell->setBackgroundColor(UIColor::whiteColor());
        window->addSubview(cell);
        cell->setWork(w);
        return cell;
    }
    // The pixel at a point of the view, at scale 2.
    static uint32_t at(const CGImageRef& picture, double x, double y) { return picture->pixelAt(size_t(x * 2), size_t(y * 2)); }
    // The centre is in the coordinates of the view's parent, so it fits the rendered row as long
    // as that parent starts at the row's origin.
    static CGPoint mid(const std::shared_ptr<UIView>& v)
    {
        CGRect f = v->frame();
        return CGPointMake(f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2);
    }

    std::shared_ptr<UIWindow> window;
    std::string red, green, blue;
    std::vector<std::string> avatars;
};

} // namespace

TEST_F(FeedRowsTest, MeasuresFollowTheScreenWidth)
{
    // At this width u is (320 - 29) / 3 = 97 and the scale s is 1.
    const double s = 1, u = (320.0 - 29) / 3;
    auto small = item({}, 0, 0);
    EXPECT_DOUBLE_EQ(RZFollowWorkMeasure::rowHeight(*small), 105 * s);
    auto large = item({ red }, 0, 0);
    const double title = RZFollowWorkMeasure::titleHeight(*large);
    EXPECT_GT(title, 10);
    EXPECT_LE(title, 35);
    // With u = 97 the fixed part is 194 + 4.5 + 96 + 12 + 24 = 330.5 points, to which the title's
    // height is added.
    EXPECT_DOUBLE_EQ(RZFollowWorkMeasure::rowHeight(*large), 2 * u + 4.5 + 96 + 12 + title + 24);
    auto talked = item({ red }, 0, 2);
    // Comments add 25 points once, and then 9 points plus the text height for each comment.
    double expected = 2 * u + 4.5 + 96 + 12 + RZFollowWorkMeasure::titleHeight(*talked) + 24 + 25;
    for (auto& c : talked->Comments)
        expected += RZFollowWorkMeasure::commentHeight(*c) + 9;
    EXPECT_DOUBLE_EQ(RZFollowWorkMeasure::rowHeight(*talked), expected);
    EXPECT_GT(talked->Comments[0]->_textHeight, 0) << "kept on the comment";
    EXPECT_EQ(RZFollowWorkMeasure::commentText(*talked->Comments[0])->string(), "兰兰: 好看0");
    auto anonymous = std::make_shared<RZComment>();
    anonymous->Content = "嗨";
    EXPECT_EQ(RZFollowWorkMeasure::commentText(*anonymous)->string(), "佚名: 嗨");

    // The counters line: visits/shares, the separator, the time.
    large->Total->Visit = 12;
    large->Total->Share = 3;
    const auto text = RZFollowWorkMeasure::accessText(*large)->string();
    // rfind with start 0 gives 0 only when the text begins with this prefix, so the time that
    // follows is left unchecked.
    EXPECT_EQ(text.rfind("12/3  |  ", 0), 0u) << text;
}

TEST_F(FeedRowsTest, TheLargeRowShowsPicturesLikersAndTheCircleOfTheLastLiker)
{
    auto w = item({ red, green, blue }, 10, 2);
    auto cell = largeRow(w);
    settlePictures();
    EXPECT_EQ(cell->icons.size(), 7u) << "seven avatars fit on a 320-point screen";
    EXPECT_EQ(cell->labels.size(), 2u);
    // The 12 is the work's total, while only two comments are in the list and get labels.
    EXPECT_EQ(cell->commentBtn->text(), std::optional<std::string>("查看全部12条评论"));
    EXPECT_DOUBLE_EQ(cell->commentBtn->frame().origin.y, RZFollowWorkMeasure::rowHeight(*w) - 26);
    EXPECT_EQ(cell->googCountLabel->text(), std::optional<std::string>("10"));

    auto picture = host->renderView(cell);
    ASSERT_TRUE(picture);
    // The row is written out as a PNG only if the environment variable names a folder. The result
    // is ignored, so a failed write does not fail the test.
    if (const char* keep = std::getenv("FOLIO_KEEP_PICTURES"))
        (void)NSData::writeToFile(UIImagePNGRepresentation(UIImage::imageWithCGImage(picture, 2)).value_or(""), std::string(keep) + "/large-row.png");
    EXPECT_TRUE(near(at(picture, mid(cell->imaView1).x, mid(cell->imaView1).y), 255, 0, 0));
    // The picture was made with green at 0.8, and 0.8 * 255 = 204.
    EXPECT_TRUE(near(at(picture, mid(cell->imaView2).x, mid(cell->imaView2).y), 0, 204, 0));
    EXPECT_TRUE(near(at(picture, mid(cell->imaView3).x, mid(cell->imaView3).y), 0, 0, 255));
    for (auto& icon : cell->icons)
        EXPECT_TRUE(near(at(picture, mid(icon).x, mid(icon).y), 230, 230, 51, 30)) << icon->tag();
    // The circle: the accent at 0.86 over the tenth liker's blue avatar.
    const CGPoint c = mid(cell->goodImageView);
    const uint32_t circle = at(picture, c.x - 7, c.y - 7);
    // Each channel is 0.86 of the accent plus 0.14 of the avatar beneath. For blue that is 72.2 +
    // 35.7, about 108; red and green get nothing from a blue avatar and come to 218 and 30. A
    // yellow avatar would lift both by about 32, beyond the tolerance of 16.
    EXPECT_TRUE(near(circle, int(0.86 * 254), int(0.86 * 36), int(0.86 * 84 + 0.14 * 255), 16)) << std::hex << circle;
    // The hairline at the row's bottom, 10 in from each side: a thin grey row of pixels in the
    // bottom two points, white beside it.
    const size_t bottom = picture->height();
    std::optional<size_t> lineRow;
    // Four pixel rows are the bottom two points at scale 2. A red value from 171 to 239 counts as
    // grey, which leaves out both white and darker content.
    for (size_t y = bottom - 4; y < bottom; ++y) {
        const uint32_t p = picture->pixelAt(160 * 2, y);
        if (((p >> 16) & 0xFF) < 240 && ((p >> 16) & 0xFF) >= 171)
            lineRow = y;
    }
    ASSERT_TRUE(lineRow) << "a grey line at the bottom";
    EXPECT_TRUE(near(picture->pixelAt(4 * 2, *lineRow), 255, 255, 255, 2)) << "the line starts 10 in";
    EXPECT_TRUE(near(picture->pixelAt(316 * 2, *lineRow), 255, 255, 255, 2)) << "and ends 10 before the edge";
}

TEST_F(FeedRowsTest, ARefilledRowKeepsNothingOfTheItemBefore)
{
    // The row is filled to the full first, with three pictures, likers and comments, so each part
    // has something that could be left behind.
    auto cell = largeRow(item({ red, green, blue }, 10, 2));
    settlePictures();
    auto next = item({ green }, 0, 0);
    // The next item is lower, as it has no comments, so the cell gets its new height before the
    // work.
    cell->setFrame(CGRectMake(0, 0, 320, RZFollowWorkMeasure::rowHeight(*next)));
    cell->setWork(next);
    settlePictures();
    EXPECT_TRUE(cell->icons.empty());
    EXPECT_TRUE(cell->labels.empty());
    EXPECT_TRUE(cell->commentBtn->isHidden());
    auto picture = host->renderView(cell);
    EXPECT_TRUE(near(at(picture, mid(cell->imaView1).x, mid(cell->imaView1).y), 0, 204, 0));
    // Pictures 2 and 3 and the circle are cleared, not left showing the other work.
    EXPECT_TRUE(near(at(picture, mid(cell->imaView2).x, mid(cell->imaView2).y), 200, 204, 206, 4));
    EXPECT_TRUE(near(at(picture, mid(cell->imaView3).x, mid(cell->imaView3).y), 200, 204, 206, 4));
    EXPECT_FALSE(cell->goodImageView->image());
    const CGPoint c = mid(cell->goodImageView);
    // With no avatar beneath, the accent lies over white: 0.86 * 36 + 0.14 * 255 is about 66 for
    // green, against 30 over the blue avatar.
    EXPECT_TRUE(near(at(picture, c.x - 7, c.y - 7), int(0.86 * 254 + 0.14 * 255), int(0.86 * 36 + 0.14 * 255), int(0.86 * 84 + 0.14 * 255), 16));

    // Two pictures: the second shows in both small places.
    auto two = item({ red, blue }, 0, 0);
    // The frame can stay as it is, because this work has the same title and likewise no likers or
    // comments.
    cell->setWork(two);
    settlePictures();
    picture = host->renderView(cell);
    EXPECT_TRUE(near(at(picture, mid(cell->imaView2).x, mid(cell->imaView2).y), 0, 0, 255));
    EXPECT_TRUE(near(at(picture, mid(cell->imaView3).x, mid(cell->imaView3).y), 0, 0, 255));
}

TEST_F(FeedRowsTest, TheLikeButtonIsRedWhenLikedAndTapsGoToTheDelegate)
{
    auto cell = largeRow(item({ red }, 3, 1));
    auto taps = std::make_shared<Taps>();
    cell->setDelegate(taps);
    advance(0.1);
    auto plain = host->renderView(cell);
    const CGPoint b = mid(cell->goodBtn);
    // The same spot is read before and after the like, so the two colours can be compared
    // directly.
    const uint32_t off = at(plain, b.x, b.y - 3);
    cell->setWork(item({ red }, 3, 1, true));
    advance(0.1);
    auto liked = host->renderView(cell);
    const uint32_t on = at(liked, b.x, b.y - 3);
    EXPECT_TRUE(near(on, 254, 36, 84, 30)) << std::hex << on;
    // The tolerance is wider than for the liked look, so the unliked button has to be clearly
    // different and not just a little off the red.
    EXPECT_FALSE(near(off, 254, 36, 84, 60)) << std::hex << off;
    EXPECT_TRUE(cell->goodBtn->isSelected());
    // An item that is already liked cannot be liked again from the row, since its button takes no
    // touches.
    EXPECT_FALSE(cell->goodBtn->isUserInteractionEnabled());

    // The second liker's avatar opens that liker, not the author; circle, comment link, author.
    cell->setWork(item({ red }, 3, 1));
    advance(0.1);
    ASSERT_TRUE(host->tap(cell->icons[1]));
    EXPECT_EQ(taps->user, cell->work()->Likes[1]->User);
    host->tap(cell->goodImageView);
    host->tap(cell->commentBtn);
    host->tap(cell->iconView);
    // A liker's avatar and the author's picture both report "user", so the order of words alone
    // does not tell them apart; the user handed over does.
    EXPECT_EQ(taps->seen, (std::vector<std::string> { "user", "likers", "comments", "user" }));
    EXPECT_EQ(taps->user, cell->work()->User);

    // A like: spinner in the button's place.
    ASSERT_TRUE(host->tap(cell->goodBtn));
    EXPECT_EQ(taps->seen.back(), "like");
    // The flag sits on the work and not on the cell. The delegate here does not act on the like,
    // so the waiting state stays in place for the checks that follow.
    EXPECT_TRUE(cell->work()->gooding);
    EXPECT_TRUE(cell->goodBtn->isHidden());
    ASSERT_TRUE(cell->existingSpinner());
    EXPECT_TRUE(cell->existingSpinner()->isAnimating());
}

TEST_F(FeedRowsTest, TheSmallRowsButtonFitsItsCountAtTheRightEdge)
{
    struct Case {
        int64_t likes;
        // A count of 0 gives no title at all, not the text "0".
        std::optional<std::string> title;
    } cases[] = { { 0, std::nullopt }, { 7, "7" }, { 1234, "1234" } };
    for (const auto& c : cases) {
        auto cell = RZHomePageSMCell::create(UITableViewCellStyleDefault, std::string("RZHomePageSMCell"));
        auto w = item({}, 0, 0);
        w->Total->Like = c.likes;
        cell->setWork(w);
        EXPECT_EQ(cell->goodBtn->titleForState(UIControlStateNormal), c.title);
        // The right edge stays at 320 - 10 = 310 for each count, so a longer number makes the
        // button grow to the left.
        EXPECT_DOUBLE_EQ(CGRectGetMaxX(cell->goodBtn->frame()), 310) << c.likes;
        EXPECT_DOUBLE_EQ(cell->thumbImageView->frame().size.width, 90);
    }
}
