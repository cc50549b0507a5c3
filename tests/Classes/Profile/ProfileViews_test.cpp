// The profile header and the work cell on their own: what a tap reports, the follow button's looks
// and call, and their pictures (avatar ring, sex badge, indicator, row, draft tile, overlay).
#include "ProfileFixture.h"

#include <Main/View/RZButton.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

namespace {

// Both lists keep the reports in the order they arrived, so a test can compare the whole history
// and notice a missing, doubled or swapped report as well as a wrong value.
struct Recorder : RZProfileHeaderDelegate {
    std::vector<int64_t> indexes;
    std::vector<int64_t> relations;
    void profileHeaderSelectedWithIndex(const std::shared_ptr<RZProfileHeader>&, int64_t index) override { indexes.push_back(index); }
    void profileHeaderChangeRelationshipType(const std::shared_ptr<RZProfileHeader>&, int64_t code) override { relations.push_back(code); }
};

// The four callbacks write to one list, so the order between different actions is checked along
// with the actions themselves.
struct CellRecorder : RZProfileCellDelegate {
    std::vector<std::string> calls;
    void editProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>&) override { calls.push_back("edit"); }
    void privacyProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>&) override { calls.push_back("privacy"); }
    void deleteProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>&) override { calls.push_back("delete"); }
    void issueProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>&) override { calls.push_back("issue"); }
};

} // namespace

class ProfileViewsTest : public ProfileFixture {
protected:
    // Builds a header 375 points wide and 225 × 375/320 = 263.67 high. Type 0 gives the page with
    // the drafts tab and the edit button, type 1 another user's page, where both are hidden. The
    // layout at the end gives the subviews their frames before a test taps them or reads their
    // positions.
    std::shared_ptr<RZProfileHeader> makeHeader(int64_t type, const std::shared_ptr<Recorder>& recorder)
    {
        const CGFloat k = 375.0 / 320;
        auto h = RZProfileHeader::create(CGRectMake(0, 0, 375, k * 225));
        h->setDelegate(recorder);
        h->setType(type);
        h->layoutIfNeeded();
        return h;
    }
    // A window holding `view`, so taps reach it like a finger's.
    std::shared_ptr<UIWindow> windowWith(const std::shared_ptr<UIView>& view)
    {
        // The caller keeps the returned window for as long as it taps.
        auto window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        window->addSubview(view);
        window->makeKeyAndVisible();
        return window;
    }
};

TEST_F(ProfileViewsTest, TheTabsReportTheirIndexesAndASelectedTabTakesNoTapUntilTheOtherIsChosen)
{
    auto recorder = std::make_shared<Recorder>();
    auto h = makeHeader(0, recorder);
    auto window = windowWith(h);
    struct Step {
        const char* tap;
        std::vector<int64_t> reported; // everything reported so far
    };
    // Each row lists all reports since the start. A tap that must be ignored therefore repeats the
    // list of the row before, and a tap that counts adds exactly one index to it.
    const std::vector<Step> steps = {
        { "works", { 2 } },                  // selected at start, yet it takes the first tap
        { "works", { 2 } },                  // now it ignores taps
        { "drafts", { 2, 3 } },
        { "drafts", { 2, 3 } },
        { "works", { 2, 3, 2 } },
        { "fans", { 2, 3, 2, 4 } },
        { "following", { 2, 3, 2, 4, 5 } },
        { "edit", { 2, 3, 2, 4, 5, 1 } },
        { "avatar", { 2, 3, 2, 4, 5, 1, 0 } },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.tap);
        const std::string t = s.tap;
        // The casts bring the branches to one pointer type, which the conditional operator needs.
        // A name that matches none of the five compared falls through to the avatar.
        std::shared_ptr<UIView> target = t == "works" ? std::static_pointer_cast<UIView>(h->worksBtn)
            : t == "drafts"                           ? std::static_pointer_cast<UIView>(h->trashBtn)
            : t == "fans"                             ? std::static_pointer_cast<UIView>(h->fansBtn)
            : t == "following"                        ? std::static_pointer_cast<UIView>(h->attentionBtn)
            : t == "edit"                             ? std::static_pointer_cast<UIView>(h->editBtn)
                                                      : std::static_pointer_cast<UIView>(h->iconImageView);
        host->tap(target);
        // Time passes before the comparison, so a second report arriving late from the same tap
        // would show up too.
        advance(0.5);
        EXPECT_EQ(recorder->indexes, s.reported);
    }
    // Drafts chosen, then the bar put back under works: both tabs take taps, drafts still reports
    // as selected.
    host->tap(h->trashBtn);
    advance(0.5);
    // The bar starts at x 0 under the works tab, so any positive x means it has moved towards
    // drafts.
    EXPECT_GT(h->arrowImageView->frame().origin.x, 0);
    // No time is advanced after this call: the bar's frame must be back at 0 as soon as it
    // returns.
    h->setReSuiss(true);
    EXPECT_DOUBLE_EQ(h->arrowImageView->frame().origin.x, 0);
    EXPECT_TRUE(h->trashBtn->isUserInteractionEnabled());
    EXPECT_TRUE(h->worksBtn->isUserInteractionEnabled());
    EXPECT_TRUE(h->trashBtn->isSelected());
    window->setHidden(true);
}

TEST_F(ProfileViewsTest, TheFollowButtonLooksByTheRelationAndFollowingSendsAddThenShowsMutual)
{
    // A null title means the text is not checked, which fits the one code whose button is hidden.
    struct Look {
        int64_t code;
        bool hidden;
        const char* title;
    };
    auto recorder = std::make_shared<Recorder>();
    auto h = makeHeader(1, recorder);
    // One header goes through all the codes. Starting with -1 hides the button, so the step to 0
    // also proves that it comes back. Codes 0 and 2 look the same, but only 2 is followed up
    // below.
    for (const auto& l : std::vector<Look> { { -1, true, nullptr }, { 0, false, "关注" }, { 2, false, "关注" }, { 1, false, "已关注" }, { 3, false, "互相关注" } }) {
        SCOPED_TRACE(l.code);
        h->setRelationshipType(l.code);
        EXPECT_EQ(h->followingBtn->isHidden(), l.hidden);
        // Building a std::string from a null pointer is undefined, hence the guard.
        if (l.title) {
            EXPECT_EQ(h->followingBtn->titleForState(UIControlStateNormal), std::optional<std::string>(l.title));
        }
    }
    EXPECT_TRUE(h->trashBtn->isHidden()) << "another user's page has no drafts tab";
    EXPECT_TRUE(h->editBtn->isHidden());

    signIn();
    // The user is created in the test service first, so the id sent by the follow call belongs to
    // an existing account.
    const int64_t other = server.addUser("xiaoming", "xiaoming123", "小明");
    auto u = std::make_shared<RZUser>();
    u->Id = other;
    h->setUser(u);
    // From 2 a successful follow leads to 3, the mutual relation, and the delegate and the title
    // are checked for that below.
    h->setRelationshipType(2);
    h->follow();
    // This is checked before the answer is waited for, so the button has to be hidden by the call
    // itself.
    EXPECT_TRUE(h->followingBtn->isHidden()) << "the spinner stands in for the button";
    waitFor("/API/follow/add", 1);
    EXPECT_EQ(param(*server.lastRequestTo("/API/follow/add"), "userid"), std::to_string(other));
    // The delegate hears of the change once, with the new code and not the old 2.
    EXPECT_EQ(recorder->relations, std::vector<int64_t> { 3 });
    EXPECT_EQ(h->followingBtn->titleForState(UIControlStateNormal), std::optional<std::string>("互相关注"));
    EXPECT_FALSE(h->followingBtn->isHidden());

    // A failed unfollow leaves the relation and the look as they were.
    server.failNext("/API/follow/cancel", orchid::Fault::code(500));
    // The relation is now 3, so the same method goes to the cancel address instead of the add one.
    h->follow();
    waitFor("/API/follow/cancel", 1);
    EXPECT_EQ(h->relationshipType, 3);
    EXPECT_FALSE(h->followingBtn->isHidden());
    // Still the single report from the follow: a failure is not passed on to the delegate.
    EXPECT_EQ(recorder->relations.size(), 1u);
}

TEST_F(ProfileViewsTest, TheHeaderDrawsTheAvatarRingTheSexBadgeAndTheBarUnderTheWorksTab)
{
    const CGFloat k = 375.0 / 320;
    // A new header is built for each value, so no badge is left over from the round before.
    for (int64_t sex : { 1, 2, 0 }) {
        SCOPED_TRACE(sex);
        auto h = makeHeader(0, std::make_shared<Recorder>());
        auto u = std::make_shared<RZUser>();
        u->Nickname = "Folio";
        u->sex = sex;
        h->setUser(u);
        h->setWorkCount(3);
        h->setTrashCount(0);
        // A missing count must read as "0" on the fans button, not as an empty title.
        h->setFollowerCount(std::nullopt);
        h->setFollowingCount(12);
        h->layoutIfNeeded();
        // The user was given no text about himself, so the header puts its stock sentence there.
        EXPECT_EQ(h->noteLabel->text(), std::optional<std::string>("这个人很懒,什么都没有写~"));
        EXPECT_EQ(h->fansBtn->titleForState(UIControlStateNormal), std::optional<std::string>("0"));
        // These are 320-wide measures scaled by k = 1.171875: 63 × k = 73.83 for the width and, on
        // the next line, 24 × k = 28.13 for the top.
        EXPECT_NEAR(h->iconImageView->frame().size.width, 73.8, 0.1);
        EXPECT_NEAR(h->iconImageView->frame().origin.y, 28.1, 0.1);
        auto picture = host->renderView(h);
        ASSERT_TRUE(picture);
        // The ring: 3 points of #e0e0e0 at the avatar's top edge.
        const CGRect avatar = h->iconImageView->frame();
        // 1.5 points down is the middle of the 3-point ring, away from both of its edges.
        EXPECT_TRUE(near(at(picture, CGRectGetMidX(avatar), avatar.origin.y + 1.5), 0xe0, 0xe0, 0xe0, 10));
        // The badge: a dot below the avatar's right, blue for 1, red for 2, nothing for others.
        const CGRect badge = h->sexShdowView->frame();
        // The sample lies 0.8 points inside the badge's top edge, at its horizontal middle. The
        // frame is read for a hidden badge as well, so the last branch looks at the same spot and
        // expects neither colour there.
        const uint32_t rim = at(picture, CGRectGetMidX(badge), badge.origin.y + 0.8);
        if (sex == 1) {
            EXPECT_TRUE(near(rim, 0x23, 0x99, 0xe6, 30)) << std::hex << rim;
        } else if (sex == 2) {
            EXPECT_TRUE(near(rim, 0xfe, 0x24, 0x54, 30)) << std::hex << rim;
        } else {
            EXPECT_TRUE(h->sexShdowView->isHidden());
            EXPECT_FALSE(near(rim, 0x23, 0x99, 0xe6, 30) || near(rim, 0xfe, 0x24, 0x54, 30)) << std::hex << rim;
        }
        // The bar: #fe2454 under the works tab, 4 points at the bottom, as wide as one tab.
        const CGFloat barY = k * 225 - 2;
        // Two points above the bottom is the middle of the 4-point bar. The row holds four tabs of
        // 93.75 points, so 375/8 = 46.9 is the middle of the first tab and 375 × 3/8 = 140.6 the
        // middle of the second, where the bar must not reach.
        EXPECT_TRUE(near(at(picture, 375.0 / 8, barY), 0xfe, 0x24, 0x54, 8));
        EXPECT_FALSE(near(at(picture, 375.0 * 3 / 8, barY), 0xfe, 0x24, 0x54, 40));
    }
}

TEST_F(ProfileViewsTest, TheVisibilityMarkShowsOnlyToTheOwnerOnPublishedRows)
{
    struct Case {
        int64_t visibility;
        bool trash;
        bool other;
        const char* mark; // nullptr: hidden
    };
    // Values 3 and 4 share one picture. The last two rows take values that carry a mark on the
    // owner's published rows and show that being a draft, or someone else's work, is enough to
    // hide it.
    const std::vector<Case> cases = {
        { 1, false, false, nullptr },
        { 2, false, false, "only_self" },
        { 3, false, false, "only_friends" },
        { 4, false, false, "only_friends" },
        { 2, true, false, nullptr },
        { 3, false, true, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.visibility << (c.trash ? " draft" : "") << (c.other ? " other" : ""));
        auto cell = RZProfileCell::create(CGRectMake(0, 0, 375, 375.0 / 320 * 100));
        auto entry = std::make_shared<RZWorkList>();
        entry->Public = c.visibility;
        entry->Title = "一个作品";
        // The flags are set before the entry, the order kept by every cell test here.
        cell->setIsTrash(c.trash);
        cell->setIsOther(c.other);
        cell->setList(entry);
        EXPECT_EQ(cell->privacyImageView->isHidden(), c.mark == nullptr);
        if (c.mark) {
            EXPECT_EQ(cell->privacyImageView->image(), UIImage::imageNamed(c.mark));
        }
        // The button does not depend on the visibility: a public row of the owner has it even
        // though it carries no mark.
        EXPECT_EQ(cell->moreBtn->isHidden(), c.trash || c.other);
    }
}

TEST_F(ProfileViewsTest, ARowShowsItsDayColumnAndCountersAndItsOverlayCoversTheRightPart)
{
    const CGFloat k = 375.0 / 320;
    auto cell = RZProfileCell::create(CGRectMake(0, 0, 375, k * 100));
    auto recorder = std::make_shared<CellRecorder>();
    auto entry = std::make_shared<RZWorkList>();
    entry->Title = "春天的西湖";
    entry->CreateAt = "2015-06-30 10:00:00";
    entry->Total = std::make_shared<RZTotal>();
    entry->Total->Like = 3;
    entry->Total->Text = 2;
    entry->Total->Visit = 40;
    entry->Total->Share = 5;
    // Both colours are the same, so the cover is plain and any point inside it must read 0x20,
    // 0x50, 0xf0.
    entry->Thumbnail = server.storePicture("row-cover.png", pictureBytes(200, 200, 0xFF2050F0, 0xFF2050F0));
    cell->setIsDay(true);
    cell->setList(entry);
    cell->setDelegate(recorder);
    // The condition is never true, so settle spends its full half second, which gives the cover
    // time to arrive before the row is drawn.
    settle([] { return false; }, 0.5);
    advance(0.5);
    cell->layoutIfNeeded();
    // The day and the month come from CreateAt: "2015-06-30" gives "30" and "6月", the month
    // without its leading zero.
    EXPECT_EQ(cell->timeLabel1->text(), std::optional<std::string>("30"));
    EXPECT_EQ(cell->timeLabel2->text(), std::optional<std::string>("6月"));
    EXPECT_DOUBLE_EQ(cell->timeLabel1->alpha(), 1);
    // The first label joins Like and Text, the second Visit and Share, so four different numbers
    // show if two counters are mixed up.
    EXPECT_EQ(cell->accessLabel1->text(), std::optional<std::string>("3赞 · 2评论"));
    EXPECT_EQ(cell->accessLabel2->text(), std::optional<std::string>("40/5"));

    auto plain = host->renderView(cell);
    const CGRect thumb = cell->imageView->frame();
    EXPECT_TRUE(near(at(plain, CGRectGetMidX(thumb), CGRectGetMidY(thumb)), 0x20, 0x50, 0xf0, 12)) << "the cover";
    EXPECT_TRUE(near(at(plain, 5, 90), 248, 247, 250, 3)) << "the row's background";

    // The overlay is laid out again after opening, so the delete button's frame is current when it
    // is read below.
    cell->more();
    cell->layoutIfNeeded();
    EXPECT_FALSE(cell->shdowView()->isHidden());
    auto open = host->renderView(cell);
    // The white band over the title's place, the three buttons on it; the cover stays uncovered.
    EXPECT_TRUE(near(at(open, CGRectGetMaxX(thumb) + 12, 20), 255, 255, 255, 8));
    EXPECT_TRUE(near(at(open, CGRectGetMidX(thumb), CGRectGetMidY(thumb)), 0x20, 0x50, 0xf0, 12));
    const CGRect del = cell->deleteBtn->frame();
    // 254, 36, 84 is #fe2454, the same red as the header's bar. The point is 12 to the left of the
    // button's middle.
    EXPECT_TRUE(near(at(open, CGRectGetMidX(del) - 12, CGRectGetMidY(del)), 254, 36, 84, 40)) << "the red delete button";
    cell->editWork();
    cell->privacyWork();
    cell->deleteWork();
    // The outer parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "edit", "privacy", "delete" }));
    EXPECT_FALSE(cell->shdowView()->isHidden()) << "an action leaves the band open";

    // Filled again, the band is closed; an entry of the same day keeps its labels but invisible.
    cell->setIsDay(false);
    cell->setList(entry);
    EXPECT_TRUE(cell->shdowView()->isHidden());
    EXPECT_TRUE(cell->editBtn->isHidden());
    EXPECT_DOUBLE_EQ(cell->timeLabel1->alpha(), 0);
    EXPECT_EQ(cell->timeLabel1->text(), std::optional<std::string>("30"));
}

TEST_F(ProfileViewsTest, ADraftTileIsItsCoverUnderADarkEditCoverWithDeleteAndPublish)
{
    const CGFloat k = 375.0 / 320;
    // 159 × 375/320 is 186.3 points, so two tiles fit side by side in a width of 375.
    auto cell = RZProfileCell::create(CGRectMake(0, 0, k * 159, k * 159));
    auto recorder = std::make_shared<CellRecorder>();
    auto entry = std::make_shared<RZWorkList>();
    entry->Title = "草稿";
    // On a published row this value would show the "only_self" mark, so the hidden mark below is
    // due to the draft flag.
    entry->Public = 2;
    // A plain light cover with 240 on each channel. Darkened by half it reads 120, the value
    // expected below with 16 allowed either way.
    entry->Thumbnail = server.storePicture("tile-cover.png", pictureBytes(200, 200, 0xFFF0F0F0, 0xFFF0F0F0));
    cell->setIsTrash(true);
    cell->setList(entry);
    cell->setDelegate(recorder);
    settle([] { return false; }, 0.5);
    advance(0.5);
    cell->layoutIfNeeded();
    // Naming the base type lets labels, buttons and image views share one list.
    for (const auto& hidden : std::initializer_list<std::shared_ptr<UIView>> { cell->nameLabel, cell->timeLabel1, cell->accessLabel1, cell->moreBtn, cell->privacyImageView })
        EXPECT_TRUE(hidden->isHidden());
    for (const auto& shown : std::initializer_list<std::shared_ptr<UIView>> { cell->neweditBtn, cell->destoryBtn, cell->issueBtn })
        EXPECT_FALSE(shown->isHidden());
    auto picture = host->renderView(cell);
    // The light cover darkened by half under the edit cover (near its top, away from the pencil).
    EXPECT_TRUE(near(at(picture, 8, 8), 120, 120, 120, 16)) << std::hex << at(picture, 8, 8);
    // The tile reports through the same delegate as a row, and its editing goes through the same
    // editWork.
    cell->deleteWork();
    cell->issueWork();
    cell->editWork();
    EXPECT_EQ(recorder->calls, (std::vector<std::string> { "delete", "issue", "edit" }));
}
