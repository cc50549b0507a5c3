// The player's texts and readings as tables: counter texts, the counts line, the page and counters
// id lists, the page's commands, share records per item kind, the likers row's fit at 320 and 375
// points and WeChat's 32 KB thumbnail rule on real pictures.
#include "support/FolioTest.h"

#include <CoreGraphics/CGImage.h>
#include <Relationship/Controller/RZPlayerBridge.h>
#include <Relationship/Model/RZPlayerItem.h>
#include <Relationship/View/RZCommentHeader.h>
#include <Share/Model/RZShareTargets.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITapGestureRecognizer.h>

#include <random>

namespace {

// Checks the player's pure conversions and its likers row without opening a player or a server.
// Small builders make the two kinds of item, and most tests run a table of inputs through
// RZPlayerItems, RZPlayerBridge or RZShareTargets and compare whole results. The layout tests set
// the global screen size before they create a row, since its measures scale with the width.
// TearDown puts that size back, so tests do not depend on their order.
class PlayerTablesTest : public FolioTest {
protected:
    void TearDown() override
    {
        UIScreen::resetToDefault();
        FolioTest::TearDown();
    }
    static std::shared_ptr<RZFollowWork> followWork(int64_t id)
    {
        // The feed kind keeps the work's id in RelateId, while the list kind below keeps it in ID.
        // Both get the same title, so results for the two kinds can be compared.
        auto w = std::make_shared<RZFollowWork>();
        w->RelateId = id;
        w->Title = "作品" + std::to_string(id);
        return w;
    }
    static std::shared_ptr<RZWorkList> listWork(int64_t id)
    {
        auto w = std::make_shared<RZWorkList>();
        w->ID = id;
        w->Title = "作品" + std::to_string(id);
        return w;
    }
};

// Collects the users reported by the row in the order of the taps, so a test can check both how
// many calls came and for whom.
class Recorder : public RZCommentHeaderDelegate {
public:
    void commentHeader(RZCommentHeader&, const std::shared_ptr<RZUser>& user) override { tapped.push_back(user); }
    std::vector<std::shared_ptr<RZUser>> tapped;
};

} // namespace

TEST_F(PlayerTablesTest, CounterTextsSwitchToTenThousandsInSinglePrecision)
{
    // 10500 / 10000 in single precision is 1.04999995 and prints as 1.0; in double it lies just
    // above 1.05 and would print as 1.1. 15500 gives 1.5 and not 1.6 for the same reason. These
    // two rows fail if the division changes to double.
    const std::vector<std::pair<int64_t, std::string>> cases = {
        { 0, "0" }, { 9999, "9999" }, { 10000, "1.0万" }, { 10500, "1.0万" }, { 12345, "1.2万" }, { 15500, "1.5万" }, { 2345678, "234.6万" },
    };
    // Each number is checked alone and again inside the counts line, where only the visits are
    // large; the share count stays 3.
    for (const auto& [n, text] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(RZPlayerItems::counterText(n), text);
        auto item = listWork(1);
        // A list item gets its counters here explicitly before they are written.
        item->Total = std::make_shared<RZTotal>();
        item->Total->Visit = n;
        item->Total->Share = 3;
        item->creatat = "3小时前";
        EXPECT_EQ(RZPlayerItems::countsText(item), text + "浏览 · 3分享    3小时前");
    }
}

TEST_F(PlayerTablesTest, TheCommentBadgeTextIsEmptyWithoutComments)
{
    auto item = followWork(5);
    EXPECT_EQ(RZPlayerItems::commentText(item), "") << "no counters yet reads as none";
    // Zero and absent comments read as empty, unlike the general counter text, which gives "0".
    // From one comment on, the text is the counter's, including the switch at ten thousand.
    item->Total->Text = 3;
    EXPECT_EQ(RZPlayerItems::commentText(item), "3");
    item->Total->Text = 10500;
    EXPECT_EQ(RZPlayerItems::commentText(item), "1.0万");
}

TEST_F(PlayerTablesTest, IdListsComeFromTheItemKindsOwnField)
{
    struct Case {
        std::vector<RZPlayerItem> items;
        std::string page, counters;
    };
    // The ids are in no sorted order, so the lists must keep the order of the items. Page indexes
    // refer to positions in this list, which is why the order matters.
    const std::vector<Case> cases = {
        { { followWork(512), followWork(77), followWork(9031) }, "[512,77,9031]", "512,77,9031" },
        { { listWork(512), listWork(77), listWork(9031) }, "[512,77,9031]", "512,77,9031" },
        { { listWork(4) }, "[4]", "4" },
        { {}, "[]", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // The page gets a script array with brackets, the counters request the bare ids: 512, 77
        // and 9031 give "[512,77,9031]" and "512,77,9031". With no items one is "[]" and the other
        // empty.
        EXPECT_EQ(RZPlayerItems::pageIDList(c.items), c.page);
        EXPECT_EQ(RZPlayerItems::countersIDList(c.items), c.counters);
        EXPECT_EQ(RZPlayerBridge::workListScript(c.items), "window.folio.workList = " + c.page);
    }
    // The order is part of the result: the first script creates the object that the second writes
    // to, and run later it would wipe the list again.
    EXPECT_EQ(RZPlayerBridge::pageScripts({ followWork(1), followWork(2) }),
        (std::vector<std::string> { "window.folio = {}", "window.folio.workList = [1,2]", "folio.full = true", "folio.noRefresh = true" }));
}

TEST_F(PlayerTablesTest, TheCommandTableTakesExactWordsFromTheSchemeOnly)
{
    using K = RZPlayerBridge::CommandKind;
    // Index and address have defaults, so rows for commands without an argument can leave them
    // out.
    struct Case {
        std::string address;
        K kind;
        int64_t index = 0;
        std::string open;
    };
    // An index must be digits to the very end: "2x", "-1" and an empty tail all give None, not a
    // partly read number. An index of 3 is accepted here without knowing how many works there are,
    // so the range has to be checked by whoever uses it.
    const std::vector<Case> cases = {
        { "folioapp:enterFullScreen", K::EnterFullScreen },
        { "folioapp:leaveFullScreen", K::LeaveFullScreen },
        { "folioapp:switchWorkStart", K::SwitchWorkStart },
        { "folioapp:switchWorkEnd:2", K::SwitchWorkEnd, 2 },
        { "folioapp:switchWorkEnd:3", K::SwitchWorkEnd, 3 },
        { "folioapp:switchWorkEnd:0", K::SwitchWorkEnd, 0 },
        { "folioapp:switchFirst", K::SwitchFirst },
        { "folioapp:switchLast", K::SwitchLast },
        { "folioapp:open:http://127.0.0.1:8080/main/7", K::Open, 0, "http://127.0.0.1:8080/main/7" },
        { "folioapp:open:https://example.org/a?b=c", K::Open, 0, "https://example.org/a?b=c" },
        // Not commands: the word must be exact and stand right after the scheme.
        { "folioapp:switchWorkEnd:", K::None },
        { "folioapp:switchWorkEnd:x", K::None },
        { "folioapp:switchWorkEnd:2x", K::None },
        { "folioapp:switchWorkEnd:-1", K::None },
        { "folioapp:switchWorkEnd", K::None },
        { "folioapp:enterFullScreenleaveFullScreen", K::None },
        { "folioapp:switchFirstopen:http://example.org", K::None },
        { "folioapp:xenterFullScreen", K::None },
        { "http://example.org/folioapp:enterFullScreen", K::None },
        { "https://example.org/?folioapp:open:https://example.org", K::None },
        // "open:" shows web pages only.
        { "folioapp:open:file:///etc/passwd", K::None },
        { "folioapp:open:javascript:alert(1)", K::None },
        { "folioapp:open:folioapp:open:http://example.org", K::None },
        { "folioapp:open:", K::None },
        { "", K::None },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const auto command = RZPlayerBridge::readCommand(c.address);
        EXPECT_EQ(command.kind, c.kind);
        // The index is compared only for the command that carries one; for other kinds its value
        // is not part of the contract tested here.
        if (c.kind == K::SwitchWorkEnd) {
            EXPECT_EQ(command.index, c.index);
        }
        // The address must come back whole, with its own colons and query, so only the first
        // "open:" may be cut off.
        if (c.kind == K::Open) {
            EXPECT_EQ(command.address, c.open);
        }
    }
}

TEST_F(PlayerTablesTest, ShareRecordsFollowTheItemKind)
{
    // Both items have id 12 and the same texts, so the expected records differ only by what the
    // kind brings: the list item adds its Guid and names its picture field Thumbnail, not
    // ThumbnailUrl.
    auto feed = followWork(12);
    feed->Description = "描述";
    feed->ThumbnailUrl = "http://img/12.jpg";
    auto entry = listWork(12);
    entry->Guid = "guid-12";
    entry->Description = "描述";
    entry->Thumbnail = "http://img/12.jpg";
    auto bare = listWork(13);

    // Whole objects are compared, so a Guid key with a null value would fail for the feed item.
    // The height argument arrives as the string "568"; the width is always "320".
    EXPECT_EQ(RZPlayerItems::shareRecord(feed, 568),
        (Json { { "Id", 12 }, { "Title", "作品12" }, { "Description", "描述" }, { "Width", "320" }, { "Height", "568" }, { "Thumbnail", "http://img/12.jpg" } }));
    EXPECT_EQ(RZPlayerItems::shareRecord(entry, 667), (Json { { "Id", 12 }, { "Guid", "guid-12" }, { "Title", "作品12" }, { "Description", "描述" },
                                                          { "Width", "320" }, { "Height", "667" }, { "Thumbnail", "http://img/12.jpg" } }));
    // Missing values leave their keys out.
    EXPECT_EQ(RZPlayerItems::shareRecord(bare, 568), (Json { { "Id", 13 }, { "Title", "作品13" }, { "Width", "320" }, { "Height", "568" } }));
}

TEST_F(PlayerTablesTest, TheItemKindsGiveTheirOwnAddressLikersAndTime)
{
    auto feed = followWork(31);
    // Text that cannot be read as a time must be passed through unchanged, not turned into an
    // empty or wrong time.
    feed->_CreateAt = "not a date";
    auto entry = listWork(32);
    entry->Uri = "http://main/32";
    entry->creatat = "昨天";
    EXPECT_TRUE(RZPlayerItems::isFollowWork(feed));
    EXPECT_FALSE(RZPlayerItems::isFollowWork(entry));
    EXPECT_EQ(RZPlayerItems::pageURL(entry), "http://main/32");
    EXPECT_EQ(RZPlayerItems::timeText(entry), "昨天");
    EXPECT_EQ(RZPlayerItems::timeText(feed), "not a date") << "an unreadable time shows as written";
    EXPECT_FALSE(RZPlayerItems::guid(feed));
    auto fan = std::make_shared<RZFans>();
    // Writes go to the item itself, through to Likes on the feed kind and likes on the list kind,
    // so others holding the same work see them.
    RZPlayerItems::setLikers(feed, { fan });
    EXPECT_EQ(feed->Likes.size(), 1u);
    RZPlayerItems::setLikers(entry, { fan, fan });
    EXPECT_EQ(entry->likes.size(), 2u);
    EXPECT_EQ(RZPlayerItems::likers(entry).size(), 2u);
    // An item can hold a null pointer of either kind. It is reported as invalid, and asking for
    // its id gives 0 without reading through the pointer.
    EXPECT_FALSE(RZPlayerItems::isValid(RZPlayerItem(std::shared_ptr<RZWorkList>())));
    EXPECT_EQ(RZPlayerItems::workID(RZPlayerItem(std::shared_ptr<RZWorkList>())), 0);
}

TEST_F(PlayerTablesTest, TheLikersRowFitsAndPacksToTheRightAt320And375)
{
    struct Case {
        CGSize screen;
        double rowWidth;
        size_t records;
        std::vector<double> xs;
        double side;
    };
    // At 375 points each measure is multiplied by 1.171875, so the side of 24 becomes 28.125.
    const double s375 = 375.0 / 320;
    // Each avatar takes 31 units, 24 for the picture and 7 for the gap, counted from the right
    // edge, and the first must start at 7 or more. In 224 units 7 avatars need 217 and start at 7,
    // so 9 records show 7. Width 37 leaves 37 - 31 = 6 and shows none; 38 leaves 7 and shows one.
    const std::vector<Case> cases = {
        { { 320, 568 }, 224, 3, { 131, 162, 193 }, 24 },
        { { 320, 568 }, 224, 9, { 7, 38, 69, 100, 131, 162, 193 }, 24 },
        { { 320, 568 }, 37, 3, {}, 24 },
        { { 320, 568 }, 38, 3, { 7 }, 24 },
        { { 320, 568 }, 224, 0, {}, 24 },
        { { 375, 667 }, 262.5, 9, { 8.203125, 8.203125 + 31 * s375, 8.203125 + 62 * s375, 8.203125 + 93 * s375, 8.203125 + 124 * s375,
                                      8.203125 + 155 * s375, 8.203125 + 186 * s375 }, 28.125 },
        { { 375, 667 }, 262.5, 2, { 262.5 - 62 * s375, 262.5 - 31 * s375 }, 28.125 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width) + " / " + std::to_string(c.rowWidth) + " / " + std::to_string(c.records));
        // Set before the row is made, so that both its creation and the packing use this case's
        // width.
        UIScreen::configure(c.screen, 2);
        auto row = RZCommentHeader::initWithFrame(CGRectMake(0, 0, c.rowWidth, 30));
        std::vector<std::shared_ptr<RZFans>> records;
        for (size_t i = 0; i < c.records; ++i) {
            auto f = std::make_shared<RZFans>();
            f->User = std::make_shared<RZUser>();
            f->User->Id = int64_t(i + 1);
            records.push_back(f);
        }
        row->setUsers(records);
        row->setUsers(records); // twice: still one set
        ASSERT_EQ(row->icons().size(), c.xs.size());
        // Counting subviews as well as icons catches old avatars that left the list but stayed in
        // the view.
        EXPECT_EQ(row->subviews().size(), c.xs.size());
        for (size_t i = 0; i < c.xs.size(); ++i) {
            const CGRect f = row->icons()[i]->frame();
            EXPECT_NEAR(f.origin.x, c.xs[i], 1e-9) << i;
            EXPECT_NEAR(f.size.width, c.side, 1e-9);
            // The row is 30 high, so the centre is at 15 whatever the avatar's side.
            EXPECT_NEAR(f.origin.y + f.size.height / 2, 15, 1e-9) << "centred on the row";
            EXPECT_NEAR(row->icons()[i]->layer()->cornerRadius(), c.side / 2, 1e-9);
            EXPECT_TRUE(row->icons()[i]->clipsToBounds());
        }
        if (!c.xs.empty()) {
            // Skipped for the empty cases, where back() on an empty list would be undefined.
            EXPECT_NEAR(CGRectGetMaxX(row->icons().back()->frame()), c.rowWidth - 7 * c.screen.width / 320, 1e-9) << "the last ends 7 s before the edge";
        }
    }
}

TEST_F(PlayerTablesTest, TheSameLikersAtANewWidthArePackedAgain)
{
    UIScreen::configure(CGSizeMake(320, 568), 2);
    auto row = RZCommentHeader::initWithFrame(CGRectMake(0, 0, 224, 24));
    // One record held twice, since the vector copies the same pointer. The row must show both
    // entries and not merge them.
    std::vector<std::shared_ptr<RZFans>> records(2, std::make_shared<RZFans>());
    row->setUsers(records);
    EXPECT_EQ(row->icons()[0]->frame().origin.x, 162);
    row->setFrame(CGRectMake(0, 0, 100, 24));
    EXPECT_EQ(row->icons()[0]->frame().origin.x, 162) << "positions stay until the next setUsers";
    // The list is the same as before, so the row may not skip the work because its records did not
    // change. At width 100 the first of two now starts at 100 - 62 = 38, where it was 224 - 62 =
    // 162.
    row->setUsers(records);
    ASSERT_EQ(row->icons().size(), 2u);
    EXPECT_EQ(row->icons()[0]->frame().origin.x, 38);
    EXPECT_EQ(row->subviews().size(), 2u);
}

TEST_F(PlayerTablesTest, TappingAnAvatarReportsItsRecordsUser)
{
    UIScreen::configure(CGSizeMake(320, 568), 2);
    auto row = RZCommentHeader::initWithFrame(CGRectMake(0, 0, 224, 24));
    std::vector<std::shared_ptr<RZFans>> records;
    for (int i = 0; i < 3; ++i) {
        auto f = std::make_shared<RZFans>();
        f->User = std::make_shared<RZUser>();
        // Ids start at 100, so an avatar's position cannot be mistaken for its user's id: position
        // 1 must report 101.
        f->User->Id = 100 + i;
        records.push_back(f);
    }
    row->setUsers(records);
    // Hands the avatar's own recogniser to click, so the row has to work out from it which avatar
    // was tapped. Exactly one recogniser is required, as a second would report a tap twice.
    auto tapOn = [&](size_t i) {
        auto& recognisers = row->icons()[i]->gestureRecognizers();
        ASSERT_EQ(recognisers.size(), 1u);
        auto tap = std::dynamic_pointer_cast<UITapGestureRecognizer>(recognisers[0]);
        ASSERT_TRUE(tap);
        row->click(*tap);
    };
    tapOn(1); // without a delegate: nothing
    auto recorder = std::make_shared<Recorder>();
    row->delegate = recorder;
    tapOn(1);
    // One entry after two taps: the tap made before the delegate was set must be neither reported
    // nor kept for later.
    ASSERT_EQ(recorder->tapped.size(), 1u);
    EXPECT_EQ(recorder->tapped[0]->Id, 101);
    // The taps above call click directly and would work even with interaction off, so the setting
    // that lets real touches through is checked on its own.
    EXPECT_TRUE(row->icons()[1]->isUserInteractionEnabled());
}

TEST_F(PlayerTablesTest, WeChatThumbnailsFitThirtyTwoKilobytes)
{
    // The limit is inclusive, 32 × 1024 = 32768 bytes.
    EXPECT_TRUE(RZShareTargets::fitsWeixinThumb(32768));
    EXPECT_FALSE(RZShareTargets::fitsWeixinThumb(32769));
    // Without a picture there is no data at all, as opposed to an empty string.
    EXPECT_FALSE(RZShareTargets::weixinThumbData(nullptr));

    // A small picture goes at quality 0.9 as it is.
    auto small = CGImage::create(120, 80, true);
    // Two flat halves of 60 columns each compress well, so the first attempt at quality 0.9
    // already fits.
    for (size_t y = 0; y < 80; ++y)
        for (size_t x = 0; x < 120; ++x)
            reinterpret_cast<uint32_t*>(small->mutableData() + y * small->bytesPerRow())[x] = x < 60 ? 0xFF2080E0 : 0xFFE0A020;
    auto smallImage = UIImage::imageWithCGImage(small);
    // Equal bytes show that a picture which fits is neither scaled nor encoded at a lower quality.
    EXPECT_EQ(RZShareTargets::weixinThumbData(smallImage), UIImageJPEGRepresentation(smallImage, 0.9));

    // Noise does not compress: above 32 KB even at 0.3, so it is scaled down until it fits.
    std::mt19937 random(7);
    // The fixed seed makes the noise, and with it the encoded size, the same on each run.
    auto noisy = CGImage::create(900, 900, true);
    for (size_t y = 0; y < 900; ++y)
        for (size_t x = 0; x < 900; ++x)
            reinterpret_cast<uint32_t*>(noisy->mutableData() + y * noisy->bytesPerRow())[x] = 0xFF000000 | (random() & 0xFFFFFF);
    auto noisyImage = UIImage::imageWithCGImage(noisy);
    // Confirms the premise first: if this noise fitted at 0.3, the scaling below would not be
    // exercised and the test would prove nothing.
    ASSERT_GT(UIImageJPEGRepresentation(noisyImage, 0.3)->size(), 32768u);
    auto thumb = RZShareTargets::weixinThumbData(noisyImage);
    ASSERT_TRUE(thumb);
    EXPECT_LE(thumb->size(), 32768u);
    auto decoded = UIImage::imageWithData(*thumb);
    ASSERT_TRUE(decoded) << "still a JPEG picture";
    // Lower quality alone cannot have been enough, so the width must have shrunk from 900.
    EXPECT_LT(decoded->size().width, 900);
    // Rounding to whole pixels may make the sides differ slightly, hence a tolerance of 0.02
    // around the square's ratio of 1.
    EXPECT_NEAR(decoded->size().width / decoded->size().height, 1.0, 0.02) << "the shape is kept";
}
