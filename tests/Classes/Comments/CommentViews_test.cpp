// The comment row and the comments screen's header on the headless host: their frames at 320 and
// 375 points, the row's taps, and their lines and ground checked on the rendered pictures.
#include "support/FolioTest.h"

#include <CoreGraphics/CGImage.h>
#include <Host/HeadlessHost.h>
#include <Main/Model/RZFollowWork.h>
#include <QuartzCore/CARenderer.h>
#include <Main/Model/RZWorkList.h>
#include <Relationship/Model/RZComment.h>
#include <Relationship/View/RZCommentCell.h>
#include <Relationship/View/RZCommentNewHeader.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIWindow.h>

#include <cmath>
#include <vector>

namespace {

// The largest difference in any of the three colour channels, ignoring the alpha in the top byte.
// The casts to int keep the subtraction signed. White against 0xABABAB gives 255 - 171 = 84.
int distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s <= 16; s += 8)
        d = std::max(d, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
    return d;
}

std::shared_ptr<RZUser> user(int64_t id, const std::string& name)
{
    auto u = std::make_shared<RZUser>();
    u->Id = id;
    u->Nickname = name;
    return u;
}

// With the default of 0 no height is stored and the row measures its text. A positive value is
// stored and makes the row's frame independent of font metrics.
std::shared_ptr<RZComment> plainComment(double textHeight = 0)
{
    auto c = std::make_shared<RZComment>();
    c->User = user(5, "小明");
    c->Content = "好看";
    c->CreateAt = "2015-07-01T11:30:00";
    if (textHeight > 0)
        c->setTextHeight(textHeight);
    return c;
}

// The author has id 5 and the answered user id 9, so a test can tell which of the two a tap
// reported.
std::shared_ptr<RZComment> answerTo(const std::string& name)
{
    auto c = plainComment();
    c->ReplyUser = user(9, name);
    return c;
}

// Keeps the very pointers the row hands over, so the tests can compare objects by identity and not
// just by their fields.
class Recorder : public RZCommentCellDelegate {
public:
    void commentCellSelectedUser(RZCommentCell&, const std::shared_ptr<RZUser>& u) override { users.push_back(u); }
    void commentCellReplyWithComment(RZCommentCell&, const std::shared_ptr<RZComment>& c) override { replies.push_back(c); }
    std::vector<std::shared_ptr<RZUser>> users;
    std::vector<std::shared_ptr<RZComment>> replies;
};

// The host and the window stay empty until a test calls start, which must come before rowFor.
class CommentViews : public FolioTest {
protected:
    void start(double width)
    {
        // The screen comes first, because the window takes its size from the main screen's bounds.
        // The host is given the same size and scale.
        UIScreen::configure(CGSizeMake(width, width == 320 ? 568 : 667), 2);
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(width, width == 320 ? 568 : 667), 2, false, false });
        window = UIWindow::create(UIScreen::mainScreen()->bounds());
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
    }
    std::shared_ptr<RZCommentCell> rowFor(const std::shared_ptr<RZComment>& comment)
    {
        auto cell = RZCommentCell::initWithStyle(UITableViewCellStyleDefault, std::string("RZCommentCellID"));
        // The row is as tall as its text plus 60 points, the same rule the list's delegate uses
        // further down. A stored text height of 17 gives 77.
        cell->setFrame(CGRectMake(0, 100, UIScreen::mainScreen()->bounds().size.width, RZCommentCell::textHeightOf(*comment) + 60));
        cell->setComment(comment);
        window->addSubview(cell);
        advance(0.1);
        return cell;
    }
    void TearDown() override
    {
        // The window is null when a test that loops over widths has already torn down and set up
        // by hand, since the framework then calls this once more.
        if (window)
            window->setHidden(true);
        // The window is released before the host it was shown on, and the screen is reset only
        // after both are gone.
        window = nullptr;
        host = nullptr;
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
};

TEST_F(CommentViews, TheRowsFramesFollowTheScreenWidth)
{
    struct Case {
        double width, name, time;
    };
    // Only the widths of the name and the time scale with the screen: 180 × 375 / 320 = 210.9375
    // and 45 × 375 / 320 = 52.734375. Their origins and heights stay fixed.
    for (const Case& k : { Case { 320, 180, 45 }, Case { 375, 210.9375, 52.734375 } }) {
        start(k.width);
        auto cell = rowFor(plainComment(17));
        EXPECT_EQ(cell->iconView->frame(), CGRectMake(10, 6, 36, 36));
        EXPECT_EQ(cell->nameLabel->frame(), CGRectMake(57, 8, k.name, 13));
        EXPECT_EQ(cell->timeLabel->frame(), CGRectMake(57, 27, k.time, 10));
        // A text 17 high: the row is 77, the text spans 48 to 65.
        EXPECT_EQ(cell->contentLabel->frame(), CGRectMake(57, 48, k.width - 67, 17));
        EXPECT_EQ(RZCommentCell::textHeightOf(*cell->Comment) + 60, 77);
        // The button keeps its 30 points and sits against the right edge.
        EXPECT_EQ(cell->replyBtn->frame(), CGRectMake(k.width - 30, 0, 30, 30));
        EXPECT_EQ(cell->nameLabel->text(), "小明");
        EXPECT_EQ(cell->contentLabel->attributedText()->string(), "好看");
        // Ends this width by hand so the next one starts with a new host, window and screen size.
        TearDown();
        SetUp();
    }
}

TEST_F(CommentViews, TheAnswersTextReportsTheAnsweredUserAndAPlainTextDoesNothing)
{
    start(375);
    auto recorder = std::make_shared<Recorder>();
    auto answer = answerTo("小红");
    auto cell = rowFor(answer);
    cell->delegate = recorder;
    EXPECT_EQ(cell->contentLabel->attributedText()->string(), "回复 小红: 好看");
    // An answer is sized by the height of its reply text, which includes the prefix and the name,
    // not by that of the content alone.
    EXPECT_EQ(cell->contentLabel->frame().size.height, answer->replyTextHeight());

    // The three taps have different targets: the text reports the answered user, the avatar the
    // author, and the button the comment itself.
    ASSERT_TRUE(host->tap(cell->contentLabel));
    ASSERT_TRUE(host->tap(cell->iconView));
    ASSERT_TRUE(host->tap(cell->replyBtn));
    advance(0.5);
    // Stops the test here on a wrong count, since the lines below index into the vector.
    ASSERT_EQ(recorder->users.size(), 2u);
    EXPECT_EQ(recorder->users[0], answer->ReplyUser);
    EXPECT_EQ(recorder->users[1], answer->User);
    ASSERT_EQ(recorder->replies.size(), 1u);
    EXPECT_EQ(recorder->replies[0], answer);

    // The same row reused for a plain comment loses the tap on its text.
    cell->setComment(plainComment(17));
    advance(0.1);
    recorder->users.clear();
    // The tap's result is not checked, because the label no longer takes touches. What counts is
    // that no user is reported.
    host->tap(cell->contentLabel);
    advance(0.5);
    EXPECT_TRUE(recorder->users.empty());
    EXPECT_FALSE(cell->contentLabel->isUserInteractionEnabled());
    // Without a delegate a tap does nothing.
    cell->delegate.reset();
    host->tap(cell->replyBtn);
    advance(0.5);
    // Still the one reply recorded earlier, as the vector was not cleared.
    EXPECT_EQ(recorder->replies.size(), 1u);
}

TEST_F(CommentViews, TheRowDrawsItsIndentedSeparatorAndAWhiteTopLine)
{
    start(375);
    auto cell = rowFor(plainComment(17));
    // A grey ground shows the white line over the top edge.
    cell->setBackgroundColor(UIColor::colorWithRed(0.5, 0.5, 0.5, 1));
    cell->iconView->setImage(nullptr);
    advance(0.1);
    auto picture = host->renderView(cell);
    ASSERT_EQ(picture->height(), size_t(77 * 2));
    // Takes points and converts them to pixels at scale 2 by truncation, then drops the alpha. For
    // instance y 76.75 is pixel row 153, the last of 154.
    auto at = [&](double x, double y) { return picture->pixelAt(size_t(x * 2), size_t(y * 2)) & 0xffffff; };
    EXPECT_EQ(at(20, 0), 0xffffffu);
    EXPECT_EQ(at(300, 0), 0xffffffu);
    // One point down, at pixel row 2, the ground is back: 0.5 × 255 rounds to 128, or 0x80. The
    // white line therefore ends within the first point.
    EXPECT_EQ(distance(at(20, 1.0), 0x808080), 0);

    cell->setBackgroundColor(UIColor::whiteColor());
    advance(0.1);
    picture = host->renderView(cell);
    // The line at h + 60 = 77 from x 57: its upper half lies in the row's last pixel row.
    const uint32_t line = at(200, 76.75), before = at(40, 76.75), above = at(200, 75.5);
    EXPECT_GT(distance(line, 0xffffff), 15) << std::hex << line;
    // The limits leave room for a line that only partly covers its pixels. For a grey, less than
    // 60 from 171 means a level below 231, clearly darker than white.
    EXPECT_LT(distance(line, 0xABABAB), 60) << std::hex << line;
    EXPECT_EQ(before, 0xffffffu) << "the separator starts at the text column";
    // Points 56 and 58 lie on either side of the text column's left edge at 57, so together they
    // pin down where the separator starts.
    EXPECT_EQ(at(56, 76.75), 0xffffffu);
    EXPECT_GT(distance(at(58, 76.75), 0xffffff), 15);
    EXPECT_EQ(above, 0xffffffu);
}

TEST_F(CommentViews, TheAvatarIsRound)
{
    start(375);
    auto cell = rowFor(plainComment(17));
    // 72 pixels at scale 2 make 36 points, exactly the avatar's size, so the picture fills the
    // view without being resized.
    auto red = CGImage::create(72, 72, true);
    // Each row is addressed through bytesPerRow, because a bitmap's rows may be longer than their
    // pixels need.
    for (size_t y = 0; y < 72; ++y)
        for (size_t x = 0; x < 72; ++x)
            reinterpret_cast<uint32_t*>(red->mutableData() + y * red->bytesPerRow())[x] = 0xFFE02020;
    cell->iconView->setImage(UIImage::imageWithCGImage(red, 2));
    advance(0.1);
    auto picture = host->renderView(cell);
    auto at = [&](double x, double y) { return picture->pixelAt(size_t(x * 2), size_t(y * 2)) & 0xffffff; };
    // The avatar spans 10 to 46 across and 6 to 42 down, so its centre is (28, 24) and its radius
    // 18. The next point, (28, 7), is 17 above the centre and still inside.
    EXPECT_LT(distance(at(28, 24), 0xE02020), 4);
    EXPECT_LT(distance(at(28, 7), 0xE02020), 4);
    // This point is 17 off the centre in both directions, about 24 away and so beyond the radius
    // of 18. The last check does the same at the opposite corner.
    EXPECT_GT(distance(at(11, 7), 0xE02020), 100) << "the corner lies outside the circle";
    EXPECT_GT(distance(at(45, 41), 0xE02020), 100);
}

TEST_F(CommentViews, TheHeaderShowsEitherRecordOnItsGroundWithAHairline)
{
    for (double width : { 320.0, 375.0 }) {
        start(width);
        auto header = RZCommentNewHeader::initWithFrame(CGRectMake(0, 64, width, 75));
        window->addSubview(header);
        // The labels' widths grow with the screen, by 1.171875 at 375 points, while the picture,
        // the origins and the heights do not.
        const double S = width / 320;
        EXPECT_EQ(header->iconView->frame(), CGRectMake(10, 10, 55, 55));
        EXPECT_EQ(header->titleLabel->frame(), CGRectMake(75, 10, 230 * S, 16));
        EXPECT_EQ(header->timeLabel->frame(), CGRectMake(75, 33, 45 * S, 10));
        EXPECT_EQ(header->nameLabel->frame(), CGRectMake(75, 50, 180 * S, 14));

        // Nil changes nothing.
        header->setWork(nullptr);
        header->setList(nullptr);
        // The title has never been set at this point, so its text is absent rather than empty.
        EXPECT_FALSE(header->titleLabel->text());

        auto item = std::make_shared<RZFollowWork>();
        item->Title = "海边的一天";
        item->_CreateAt = "2014-07-01T11:30:00";
        item->User = user(5, "小明");
        header->setWork(item);
        EXPECT_EQ(header->titleLabel->text(), "海边的一天");
        EXPECT_EQ(header->timeLabel->text(), "14/07/01");
        EXPECT_EQ(header->nameLabel->text(), "小明");

        // A list entry as the messages screen passes it: id, thumbnail and title only.
        auto entry = std::make_shared<RZWorkList>();
        // The entry carries no time and no user. Setting it must also clear the time and name left
        // by the work shown before, or the header would mix two records.
        entry->ID = 3;
        entry->Title = "只有标题";
        header->setList(entry);
        EXPECT_EQ(header->titleLabel->text(), "只有标题");
        EXPECT_FALSE(header->timeLabel->text());
        EXPECT_FALSE(header->nameLabel->text());

        header->iconView->setImage(nullptr);
        header->titleLabel->setText(std::nullopt);
        advance(0.1);
        auto picture = host->renderView(header);
        auto at = [&](double x, double y) { return picture->pixelAt(size_t(x * 2), size_t(y * 2)) & 0xffffff; };
        EXPECT_EQ(at(width - 20, 40), 0xF8F8F8u);
        // The header is 75 points high, 150 pixel rows. This samples row 148 and the next check
        // row 149, so the hairline takes up only the last pixel row.
        EXPECT_EQ(at(width - 20, 74.25), 0xF8F8F8u);
        const uint32_t line = at(width - 20, 74.75);
        EXPECT_GT(distance(line, 0xF8F8F8), 15) << std::hex << line;
        EXPECT_LT(distance(line, 0xABABAB), 60) << std::hex << line;
        EXPECT_GT(distance(at(5, 74.75), 0xF8F8F8), 15) << "the hairline runs the whole width";
        TearDown();
        SetUp();
    }
}

} // namespace

namespace {

// A list of comment rows of the heights their texts give (so they stand at fractions of a pixel).
class CommentList : public UITableViewDataSource, public UITableViewDelegate {
public:
    std::vector<std::shared_ptr<RZComment>> comments;
    long numberOfRowsInSection(UITableView&, long) override { return long(comments.size()); }
    // A row taken from the reuse queue still holds its former comment, so setComment runs for new
    // and reused rows alike. The identifier must match the one the row was created with.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& ip) override
    {
        auto cell = std::dynamic_pointer_cast<RZCommentCell>(table.dequeueReusableCellWithIdentifier("RZCommentCellID"));
        if (!cell)
            cell = RZCommentCell::initWithStyle(UITableViewCellStyleDefault, std::string("RZCommentCellID"));
        cell->setComment(comments[size_t(ip.row)]);
        return cell;
    }
    // Must follow the same rule as the row's own layout, text height plus 60, because the row
    // places its separator at that height.
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) override { return RZCommentCell::textHeightOf(*comments[size_t(ip.row)]) + 60; }
};

// The largest difference in any channel, alpha included. Pictures of different sizes give 256,
// more than two bytes can differ, so they fail whatever tolerance is used.
int mostApart(const CGImageRef& a, const CGImageRef& b)
{
    if (a->width() != b->width() || a->height() != b->height())
        return 256;
    int most = 0;
    for (size_t y = 0; y < a->height(); ++y)
        for (size_t x = 0; x < a->width(); ++x)
            if (uint32_t p = a->pixelAt(x, y), q = b->pixelAt(x, y); p != q)
                for (int shift = 0; shift < 32; shift += 8)
                    most = std::max(most, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
    return most;
}

} // namespace

// The renderer keeps the resampled pictures of rows standing at fractions of a pixel from frame to
// frame; a list scrolled 8 points a frame must show what the same list drawn afresh at that offset
// shows, to within two levels of a channel, and a row's new text must show on the next frame.
TEST_F(CommentViews, AScrolledListShowsWhatTheListDrawnAfreshShows)
{
    start(375);
    const char* const texts[] = { "好看", "湖边的柳树真好看，下次也想去。", "三月底去最好，人也不多。早上七点前到，湖面上还有雾，拍出来像画一样。",
        "第三张的光线很棒!" };
    auto list = std::make_shared<CommentList>();
    // The three remainders mix users, text lengths and answers. Row 1 is an answer with the second
    // text, while row 5 is a plain comment with that same text. No height is stored, so each row
    // measures its own.
    for (int i = 0; i < 30; ++i) {
        auto c = plainComment();
        c->User = user(i % 5, "用户" + std::to_string(i % 5));
        c->Content = texts[i % 4];
        if (i % 3 == 1)
            c->ReplyUser = user(9, "兰兰");
        list->comments.push_back(c);
    }
    // Every table made here reads the same list, so the scrolled one and a fresh one differ only
    // in how they reached their offset.
    auto table = [&] {
        auto t = UITableView::create(window->bounds());
        t->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        t->setDataSource(list);
        t->setDelegate(list);
        window->addSubview(t);
        return t;
    };
    auto scrolled = table();
    // Draws a new table at the offset in place of the scrolled one, then removes it and shows the
    // scrolled one again. The last drain lets that change settle before the next frame is drawn.
    auto afresh = [&](CGFloat y) {
        scrolled->setHidden(true);
        auto t = table();
        t->setContentOffset(CGPointMake(0, y));
        host->drain();
        auto picture = host->renderScreen();
        t->removeFromSuperview();
        scrolled->setHidden(false);
        host->drain();
        return picture;
    };
    CARenderer::setStatsEnabled(true);
    // The counters are zeroed before the first frame, so the total checked after the loop belongs
    // to this run alone.
    CARenderer::stats() = {};
    CGFloat y = 0;
    for (int frame = 1; frame <= 24; ++frame) {
        y += 8;
        scrolled->setContentOffset(CGPointMake(0, y));
        host->drain();
        // Every frame is rendered, even those not compared, because the kept pictures are carried
        // from one frame to the next. Comparisons fall on frames 6, 12, 18 and 24, at offsets 48,
        // 96, 144 and 192.
        auto shown = host->renderScreen();
        if (frame % 6 == 0) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            EXPECT_LE(mostApart(shown, afresh(y)), 2);
        }
    }
    // More than 192 kept pictures in total, an average above eight a frame. Without this check the
    // comparison could pass with nothing ever being reused.
    EXPECT_GT(CARenderer::stats().keptContentsDrawn, 24u * 8) << "the labels' kept copies serve";
    CARenderer::setStatsEnabled(false);
    // A row's new text on a row that stood still over frames.
    auto cell = std::dynamic_pointer_cast<RZCommentCell>(scrolled->visibleCells().at(2));
    ASSERT_TRUE(cell);
    // Renders once more at an unchanged offset, so the row has stood still before its text
    // changes.
    host->renderScreen();
    const auto path = scrolled->indexPathForCell(cell);
    ASSERT_TRUE(path);
    // A reference into the vector, not a copy: once the new comment is stored at this index it
    // names that one. Everything needed from the old comment must be read before then.
    const auto& before = list->comments[size_t(path->row)];
    auto changed = plainComment();
    // Taking over both heights keeps the row as tall as it was. The scrolled table is not
    // reloaded, so a different height would shift the fresh table's rows against it.
    changed->setTextHeight(before->textHeight()), changed->setReplyTextHeight(before->replyTextHeight());
    changed->User = before->User, changed->ReplyUser = before->ReplyUser;
    changed->Content = "改了";
    // The list is changed as well as the row: the fresh table reads the new comment from the list,
    // while the scrolled one gets it directly through setComment.
    list->comments[size_t(path->row)] = changed;
    cell->setComment(changed);
    host->drain();
    auto shown = host->renderScreen();
    EXPECT_LE(mostApart(shown, afresh(y)), 2) << "the new text shows at once";
}
