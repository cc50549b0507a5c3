// The address entry: the video kind from a video element with its tip picture, the map kind that
// only closes, the music kind's name and its hand-back, and the point panel made on request.
#include "SignUpTestSupport.h"

#include <Edit/Controller/RZSignUpControllers/RZSignUpURLViewController.h>
#include <Edit/View/EditCellViews/RZEditMapView.h>
#include <Edit/View/EditCellViews/RZEditVideoView.h>
#include <Edit/View/OtherViews/RZVideoTipImageView.h>
#include <Edit/View/OtherViews/RZpointIfoView.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <MainSetting/Model/RZBgmModel.h>
#include <Profile/View/RZTipsTextView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPlaceholderTextView.h>

#include <cmath>

using namespace signup_test;

namespace {

// Puts one map and one video element on a canvas and opens their address entry by tapping them, as
// a user would. The music and point panel tests need no canvas and create the entry themselves.
class AddressEntryTest : public SignUpTest {
protected:
    void build()
    {
        canvas = showCanvas(pageFrom({ { "ID", 81 }, { "LayoutID", 998 },
            { "Medias", Json::array({
                { { "Category", 3 }, { "Type", 2 }, { "ID", 501 }, { "Guid", "map-guid" }, { "Text", "116.397$39.909$15$天安门广场$北京" },
                    { "X", 20 }, { "Y", 40 }, { "W", 120 }, { "H", 110 } },
                { { "Category", 5 }, { "Type", 2 }, { "ID", 502 }, { "Guid", "video-guid" }, { "ActionLink", "http://v.youku.com/v_show/id_old.html" },
                    { "X", 180 }, { "Y", 40 }, { "W", 120 }, { "H", 100 } },
            }) } }));
        // The views stand in the order of Medias: the map (Category 3) at 0, the video (Category
        // 5) at 1. Reordering the list above would make both casts null.
        map = std::dynamic_pointer_cast<RZEditMapView>(canvas->editViews.at(0));
        video = std::dynamic_pointer_cast<RZEditVideoView>(canvas->editViews.at(1));
        ASSERT_TRUE(map && video);
    }
    // Taps the element and returns the first controller of the stack that was presented. The
    // result is null when nothing was presented or another controller came up, so the tests check
    // it first.
    std::shared_ptr<RZSignUpURLViewController> open(const std::shared_ptr<RZEditBasicView>& element)
    {
        EXPECT_TRUE(host->tap(element->btn()));
        settle();
        auto nav = presentedStack();
        return nav ? std::dynamic_pointer_cast<RZSignUpURLViewController>(nav->viewControllers().front()) : nullptr;
    }
    // Sums such as 375 - 47.3 are not exact in binary, so frames are compared within a millionth
    // of a point.
    static bool close(double a, double b) { return std::fabs(a - b) < 1e-6; }

    std::shared_ptr<RZEditMainView> canvas;
    std::shared_ptr<RZEditMapView> map;
    std::shared_ptr<RZEditVideoView> video;
};

TEST_F(AddressEntryTest, VideoTipZoomsAndComesBack)
{
    build();
    auto entry = open(video);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, 2);
    EXPECT_EQ(entry->title(), "编辑视频地址");
    EXPECT_EQ(entry->addressURLTextView->placeholder(), "编写视频链接,可复制链接到此");
    EXPECT_EQ(entry->addressURLTextView->text(), "http://v.youku.com/v_show/id_old.html");
    const CGRect box = entry->addressURLTextView->frame();
    // The box runs from y = 81 to 175 with 17 points free on both sides. The tip hangs 8 points
    // below it, at y = 183, and its right edge ends 10 points before the screen's: 375 - 47.3 +
    // 37.3 = 365.
    EXPECT_EQ(box, CGRectMake(17, 81, 375 - 34, 94));
    EXPECT_FALSE(entry->tipLabel()->isHidden());
    EXPECT_EQ(entry->tipLabel()->text(), "只支持优酷的视频链接点击右侧图片查看提示!");
    auto tip = entry->tipImageView();
    ASSERT_FALSE(tip->isHidden());
    const CGRect rest = tip->frame();
    EXPECT_TRUE(close(rest.origin.x, 375 - 47.3));
    EXPECT_TRUE(close(rest.origin.y, 81 + 94 + 8));
    EXPECT_TRUE(close(rest.size.width, 37.3) && close(rest.size.height, 36.1));

    // The keyboard is up; a tap on the tip closes it and zooms the tip to 288 x 288.
    ASSERT_TRUE(entry->addressURLTextView->textView->becomeFirstResponder());
    // Lets the pending keyboard work run, so that the field really has the focus before the tap is
    // expected to take it away.
    host->drain();
    EXPECT_TRUE(entry->addressURLTextView->textView->isFirstResponder());
    EXPECT_TRUE(host->tap(tip));
    EXPECT_FALSE(entry->addressURLTextView->textView->isFirstResponder()) << "closed at the start";
    EXPECT_FALSE(tip->isSelected) << "flips when the animation completes";
    // A tap while it runs is not taken.
    host->advance(0.1);
    // Aimed at the tip's place on the screen while it is moving. If this tap were taken, it would
    // start the way back and the tip would not end up selected at 288 points.
    host->tap(host->screenPointOf(tip));
    settle(0.4);
    EXPECT_TRUE(tip->isSelected);
    const CGRect zoomed = tip->frame();
    EXPECT_NEAR(zoomed.size.width, 288, 1e-6);
    EXPECT_NEAR(zoomed.size.height, 288, 1e-6);
    // The zoom centres the tip across the screen but keeps its vertical centre: 183 + 36.1 / 2 =
    // 201.05, so the large card reaches from about 57 to 345.
    EXPECT_NEAR(zoomed.origin.x + zoomed.size.width / 2, 375 / 2.0, 1e-6);
    EXPECT_NEAR(zoomed.origin.y + zoomed.size.height / 2, rest.origin.y + rest.size.height / 2, 1e-6);
    auto shot = host->renderScreen();
    keep(shot, "video-address-entry.png");
    // The zoomed card's blue head and white body, where the small tip never reached.
    EXPECT_TRUE(near(at(shot, CGPointMake(375 / 2.0, zoomed.origin.y + 48)), 0, 120, 215, 10));
    // Sampled at about (51.5, 317): the resting tip starts at x = 327.7 and ends at y = 219.1, so
    // white here can only come from the zoomed card.
    EXPECT_TRUE(near(at(shot, CGPointMake(zoomed.origin.x + 8, zoomed.origin.y + 260)), 255, 255, 255, 6));

    // The next tap: back at its resting frame.
    EXPECT_TRUE(host->tap(tip));
    settle(0.4);
    EXPECT_FALSE(tip->isSelected);
    const CGRect back = tip->frame();
    EXPECT_TRUE(close(back.origin.x, rest.origin.x) && close(back.origin.y, rest.origin.y));
    EXPECT_TRUE(close(back.size.width, 37.3) && close(back.size.height, 36.1));

    // Back hands the link (changed or not) to the element, which registers it with Category 5.
    entry->addressURLTextView->setText("http://v.youku.com/v_show/id_new.html");
    // The back button is used on purpose: in this entry leaving by back also saves, it does not
    // discard.
    EXPECT_TRUE(host->tap(entry->backButton));
    settle();
    EXPECT_FALSE(presentedStack());
    auto seen = waitForRequest("/Media/SignUp", 1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->json.value("Category", 0), 5);
    EXPECT_EQ(seen->json.value("ActionLink", ""), "http://v.youku.com/v_show/id_new.html");
    waitFor([&] { return video->media()->ActionLink == std::optional<std::string>("http://v.youku.com/v_show/id_new.html"); });
}

// Covers both ends of the link check: a text with another scheme keeps the entry open and changes
// nothing, while an empty one is accepted and clears the link.
TEST_F(AddressEntryTest, VideoRefusesScriptLinks)
{
    build();
    auto entry = open(video);
    ASSERT_TRUE(entry);
    entry->addressURLTextView->setText("javascript:alert(document.cookie)");
    EXPECT_TRUE(host->tap(entry->doneButton));
    // A short wait, so that the toast is still there to be read.
    settle(0.1);
    EXPECT_TRUE(presentedStack()) << "kept open";
    EXPECT_EQ(toasts(), std::vector<std::string> { "请输入以http://或https://开头的链接" });
    // Gives a request that should not exist the time to show up before the server is asked.
    host->advance(0.3);
    EXPECT_TRUE(server.requestsTo("/Media/SignUp").empty());
    EXPECT_EQ(video->media()->ActionLink, "http://v.youku.com/v_show/id_old.html");
    // Emptied, the box is taken: no video.
    entry->addressURLTextView->setText("");
    EXPECT_TRUE(host->tap(entry->doneButton));
    settle();
    EXPECT_FALSE(presentedStack());
    auto seen = waitForRequest("/Media/SignUp", 1);
    ASSERT_TRUE(seen);
    // The fallback "x" tells a missing field from an empty one: the cleared link must be sent as
    // an empty string, not left out.
    EXPECT_EQ(seen->json.value("ActionLink", "x"), "");
}

TEST_F(AddressEntryTest, MapEntryClosesHandingNothingBack)
{
    build();
    // Both ways out are tried on the same element, so the second round also shows that the entry
    // opens again after closing.
    for (bool done : { true, false }) {
        SCOPED_TRACE(done ? "done" : "back");
        auto entry = open(map);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->type, 1);
        EXPECT_EQ(entry->title(), "编辑地址信息");
        EXPECT_FALSE(entry->addressURLTextView) << "no address box";
        EXPECT_TRUE(host->tap(done ? entry->doneButton : entry->backButton));
        settle();
        EXPECT_FALSE(presentedStack());
    }
    // Time for a stray request, as above; then the stored text is compared with the one the canvas
    // was built from.
    host->advance(0.3);
    EXPECT_TRUE(server.requestsTo("/Media/Media").empty());
    EXPECT_EQ(map->media()->Text, "116.397$39.909$15$天安门广场$北京");
}

// The name is a fixed word plus the number of stored custom entries plus one. It is worked out by
// the entry and handed to the delegate along with the link.
TEST_F(AddressEntryTest, MusicLinkIsNamedAfterTheStoredCustomEntries)
{
    // The user is set before anything is stored or counted by the database tool.
    RZSqliteTool::setSignedInUserID(userId);
    showRoot();
    struct Delegate : RZSignUpBaseSettingDelegate {
        std::vector<std::pair<std::string, std::optional<std::string>>> got;
        void backName(const std::string& name, const std::optional<std::string>& url) override { got.emplace_back(name, url); }
    };
    EXPECT_EQ(RZSignUpURLViewController::musicName(), "我的音乐1");
    // Three entries of the custom category, with differing customBgm values to keep them apart.
    // Their names have nothing in common with the generated ones, which shows that entries are
    // counted and names are not read.
    for (int i = 0; i < 3; ++i) {
        RZBgmModel m;
        m.Category = "自定义";
        m.Name = "任何名字" + std::to_string(i);
        m._Url = "http://m.example/" + std::to_string(i) + ".mp3";
        m.customBgm = "guid-" + std::to_string(i);
        ASSERT_TRUE(RZSqliteTool::saveBGMlist(m));
    }
    RZBgmModel other;
    other.Category = "轻快";
    other.customBgm = "网络";
    other.Id = 9;
    ASSERT_TRUE(RZSqliteTool::saveBGMlist(other));
    // Four entries are stored, but the one of category 轻快 does not count: 3 + 1 = 4, where
    // counting all would give 5.
    EXPECT_EQ(RZSignUpURLViewController::musicName(), "我的音乐4");

    auto delegate = std::make_shared<Delegate>();
    // Stands below the entry in the navigation stack, so that back has something to pop to; the
    // last line checks that it is on top again.
    auto holder = UIViewController::create();
    auto nav = presentOnRoot(holder);
    auto entry = RZSignUpURLViewController::create();
    // Type and delegate are set before the push, because the title, the placeholder and the note
    // are chosen by the type.
    entry->type = 3;
    entry->delegate = delegate;
    nav->pushViewController(entry, false);
    settle();
    EXPECT_EQ(entry->title(), "自定义音乐");
    EXPECT_EQ(entry->addressURLTextView->placeholder(), "编写音乐链接,可复制链接到此");
    ASSERT_TRUE(entry->musicNote);
    // Compares the opening words alone, so the rest of the note may change freely. A missing text
    // counts as empty and fails.
    EXPECT_EQ(entry->musicNote->text().value_or("").rfind("您也可以访问", 0), 0u);
    // Back hands the text like done, then pops back.
    entry->addressURLTextView->setText("https://m.example/mine.mp3");
    entry->back();
    settle();
    ASSERT_EQ(delegate->got.size(), 1u);
    EXPECT_EQ(delegate->got[0].first, "我的音乐4");
    EXPECT_EQ(delegate->got[0].second, "https://m.example/mine.mp3");
    EXPECT_EQ(nav->topViewController(), holder);
}

TEST_F(AddressEntryTest, PointPanelIsMadeHiddenOnRequest)
{
    auto entry = RZSignUpURLViewController::create();
    entry->type = 0;
    // Loads the view before its subviews are counted; otherwise the ones made on loading would be
    // mixed up with the panel.
    entry->view();
    size_t before = entry->view()->subviews().size();
    auto panel = entry->pointInfoView();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->superview(), entry->view());
    EXPECT_EQ(entry->pointInfoView(), panel) << "made once";
    // One more than before although the panel was asked for twice: the second call returned the
    // existing one and added nothing.
    EXPECT_EQ(entry->view()->subviews().size(), before + 1);
}

} // namespace
