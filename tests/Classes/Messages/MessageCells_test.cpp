// The two rows of the messages screen on the headless host at 320 points: where their parts sit, the
// left swipe, and the unread dot, the like's heart and the notice timeline checked on their pictures.
#include "support/FolioTest.h"

#include <CoreGraphics/CGImage.h>
#include <Host/HeadlessHost.h>
#include <Message/Model/RZMessage.h>
#include <Message/Model/RZNewMessage.h>
#include <Message/View/RZMessageCell.h>
#include <Message/View/RZNewMessageCell.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIWindow.h>

#include <algorithm>
#include <cmath>

namespace {

int distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s <= 16; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
    return d;
}

// Frames to a thousandth of a point (sums of frame parts are not exact in doubles).
::testing::AssertionResult sameFrame(CGRect a, CGRect b)
{
    const double d = std::max({ std::fabs(a.origin.x - b.origin.x), std::fabs(a.origin.y - b.origin.y), std::fabs(a.size.width - b.size.width),
        std::fabs(a.size.height - b.size.height) });
    if (d < 1e-3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.origin.x << ", " << a.origin.y << ", " << a.size.width << ", " << a.size.height << ") vs ("
                                         << b.origin.x << ", " << b.origin.y << ", " << b.size.width << ", " << b.size.height << ")";
}

constexpr uint32_t kPink = 0xFE2454;
constexpr uint32_t kGrey = 0x8E9193;
constexpr uint32_t kWhite = 0xFFFFFF;

std::shared_ptr<RZNewMessage> interaction(int64_t type, const std::string& content, bool read)
{
    auto m = std::make_shared<RZNewMessage>();
    m->Commenter = std::make_shared<RZMessageCommenter>();
    m->Commenter->Nickname = "小明";
    m->Comment = std::make_shared<RZMessageComment>();
    m->Comment->Type = type;
    m->Comment->Content = content;
    m->Comment->_CreateAt = "2015-07-01T11:59:00"; // a minute before the pinned now, in UTC
    m->Work = std::make_shared<RZMessageWork>();
    m->Work->Id = 3;
    m->readed = read;
    m->selfId = "row";
    return m;
}

class Recorder : public RZNewMessageCellDelegate {
public:
    void delectedWith(const std::shared_ptr<RZNewMessageCell>& cell) override { swiped.push_back(cell); }
    std::vector<std::shared_ptr<RZNewMessageCell>> swiped;
};
class Silent : public RZNewMessageCellDelegate {};

class MessageCells : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        pinNow(); // 2015-07-01 12:00 UTC
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(320, 568), 2, false, false });
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        window->setHidden(true);
        window = nullptr;
        host = nullptr;
        FolioTest::TearDown();
    }
    std::shared_ptr<RZNewMessageCell> messageRow(const std::shared_ptr<RZNewMessage>& m, const std::shared_ptr<RZNewMessageCellDelegate>& d = nullptr)
    {
        auto cell = RZNewMessageCell::initWithStyle(UITableViewCellStyleDefault, std::string("RZNewMessageCell"));
        cell->setDelegate(d);
        cell->setMessage(m);
        cell->setFrame(CGRectMake(0, 100, 320, m->Comment->contentHeight() + 62));
        window->addSubview(cell);
        cell->layoutIfNeeded();
        return cell;
    }
    static uint32_t at(const CGImageRef& picture, double x, double y) { return picture->pixelAt(size_t(x * 2), size_t(y * 2)) & 0xffffff; }

    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
};

} // namespace

TEST_F(MessageCells, ALikeShowsTheHeartWhereTheTextWouldBeAndTheTimeUnderTheEmptyText)
{
    auto cell = messageRow(interaction(1, "", false));
    EXPECT_EQ(cell->nameLabel->attributedText()->string(), "小明  赞了");
    EXPECT_TRUE(cell->contentLabel->isHidden());
    EXPECT_FALSE(cell->goodView->isHidden());
    EXPECT_TRUE(sameFrame(cell->goodView->frame(), CGRectMake(56, 33, 16.2, 13.8)));
    EXPECT_TRUE(sameFrame(cell->contentLabel->frame(), CGRectMake(56, 33, 220, 15)));
    EXPECT_NEAR(cell->timeLabel->frame().origin.y, 56, 1e-3);
    EXPECT_EQ(cell->timeLabel->text(), "刚刚");
    EXPECT_TRUE(sameFrame(cell->iconView->frame(), CGRectMake(10, 11, 37, 37)));
    EXPECT_TRUE(sameFrame(cell->workImageView->frame(), CGRectMake(266, 11, 44, 44)));
    EXPECT_TRUE(sameFrame(cell->pointView->frame(), CGRectMake(43, 9, 4, 4)));
    EXPECT_FALSE(cell->pointView->isHidden());

    auto picture = host->renderView(cell);
    ASSERT_TRUE(picture);
    // The heart's middle and the unread dot are the accent pink; beside the heart the row is white.
    EXPECT_LE(distance(at(picture, 64.1, 40), kPink), 12);
    EXPECT_LE(distance(at(picture, 45, 11), kPink), 12);
    EXPECT_LE(distance(at(picture, 90, 40), kWhite), 4);
    // The separator runs along the bottom from the title's column, not under the avatar.
    EXPECT_GT(distance(at(picture, 150, 76.8), kWhite), 20);
    EXPECT_LE(distance(at(picture, 30, 76.8), kWhite), 4);
}

TEST_F(MessageCells, ACommentShowsItsTextAndAReadRowNoDot)
{
    auto cell = messageRow(interaction(2, "拍得真好!", true));
    EXPECT_FALSE(cell->contentLabel->isHidden());
    EXPECT_TRUE(cell->goodView->isHidden());
    EXPECT_EQ(cell->contentLabel->text(), "拍得真好!");
    EXPECT_TRUE(cell->pointView->isHidden());
    auto picture = host->renderView(cell);
    EXPECT_LE(distance(at(picture, 45, 11), kWhite), 4);
    // No heart where a like has one.
    EXPECT_GT(distance(at(picture, 64.1, 40), kPink), 60);

    // A chosen row keeps its look.
    cell->setSelected(true, false);
    auto chosen = host->renderView(cell);
    EXPECT_EQ(at(chosen, 200, 60), at(picture, 200, 60));
}

TEST_F(MessageCells, ALeftSwipeAsksTheDelegateOnlyWhenItAnswers)
{
    auto recorder = std::make_shared<Recorder>();
    auto cell = messageRow(interaction(2, "拍得真好!", false), recorder);
    host->pan(CGPointMake(260, 130), CGPointMake(120, 130), 0.2, 8);
    ASSERT_EQ(recorder->swiped.size(), 1u);
    EXPECT_EQ(recorder->swiped[0], cell);
    // To the right: nothing.
    host->pan(CGPointMake(120, 130), CGPointMake(260, 130), 0.2, 8);
    EXPECT_EQ(recorder->swiped.size(), 1u);

    // A silent delegate and none: the row stays as it is.
    for (const auto& d : { std::shared_ptr<RZNewMessageCellDelegate>(std::make_shared<Silent>()), std::shared_ptr<RZNewMessageCellDelegate>() }) {
        cell->setDelegate(d);
        host->pan(CGPointMake(260, 130), CGPointMake(120, 130), 0.2, 8);
        EXPECT_EQ(cell->superview(), window);
        EXPECT_EQ(cell->message->selfId, "row");
    }
}

TEST_F(MessageCells, ANoticeHangsOnTheDashedTimeline)
{
    auto notice = std::make_shared<RZMessage>();
    notice->creatat = "2015-07-01 19:58:30"; // the device's clock in Shanghai: a minute and a half ago
    notice->Content = "新版本上线了：作品可以设置仅自己可见，快去试试吧。新版本上线了：作品可以设置仅自己可见。";
    auto cell = RZMessageCell::initWithStyle(UITableViewCellStyleDefault, std::string("RZMessageCell"));
    cell->setSystemmessage(notice);
    const double height = notice->textHeight() + 77;
    cell->setFrame(CGRectMake(0, 100, 320, height));
    window->addSubview(cell);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->timeLabel->text(), "刚刚");
    EXPECT_EQ(cell->messageLabel->text(), "系统消息");
    EXPECT_TRUE(sameFrame(cell->timeLabel->frame(), CGRectMake(56, 16, 100, 12)));
    EXPECT_TRUE(sameFrame(cell->messageLabel->frame(), CGRectMake(56, 40, 100, 14)));
    EXPECT_TRUE(sameFrame(cell->deLabel->frame(), CGRectMake(56, 62, 240, notice->textHeight())));
    EXPECT_GT(notice->textHeight(), 30) << "a notice of two lines";
    // The text ends inside its row.
    EXPECT_LE(CGRectGetMaxY(cell->deLabel->frame()), height);

    auto picture = host->renderView(cell);
    ASSERT_TRUE(picture);
    // The branch and the circle beside the time: grey on the line and on the ring, white inside it.
    EXPECT_LE(distance(at(picture, 32, 21), kGrey), 40);
    EXPECT_LE(distance(at(picture, 51.5, 21), kGrey), 60);
    EXPECT_LE(distance(at(picture, 47.5, 21), kWhite), 4);
    // The timeline at x 19: dashes of one point, so along it dark and light alternate down the row.
    int dark = 0, light = 0;
    for (double y = 30; y < height - 2; y += 0.5) {
        const uint32_t p = picture->pixelAt(size_t(19 * 2 - 1), size_t(y * 2)) & 0xffffff;
        (distance(p, kWhite) > 30 ? dark : light) += 1;
    }
    EXPECT_GT(dark, 10);
    EXPECT_GT(light, 10);
    // Nothing drawn beside the timeline.
    EXPECT_LE(distance(at(picture, 10, 60), kWhite), 4);
}
