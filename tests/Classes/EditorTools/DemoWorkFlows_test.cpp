// The demo work "元素一览" through the real editor: every page swiped through and each one synced
// when it is left; the text page's three kinds edited in place (the single-line bar with its count
// and limit, the paragraph, the styled text's colour from the style panel); the multi-picture
// arrows; the map and video answers registered, and a refused one leaving the media as it was. Each
// flow ends with the per-user database and the stand-in's copy compared field by field.
#include "DemoEditorFixture.h"

#include <Edit/View/EditCellViews/RZEditGravityView.h>
#include <Edit/View/EditCellViews/RZEditMapView.h>
#include <Edit/View/EditCellViews/RZEditMoreTextView.h>
#include <Edit/View/EditCellViews/RZEditRichImageView.h>
#include <Edit/View/EditCellViews/RZEditSingleTextView.h>
#include <Edit/View/EditCellViews/RZEditTextView.h>
#include <Edit/View/EditCellViews/RZEditVideoView.h>
#include <Edit/View/Panels/RZTextInputView.h>
#include <Edit/View/Panels/RZTextSettingView.h>
#include <Foundation/NSString.h>
#include <Host/TextInputDriver.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPlaceholderTextView.h>
#include <UIKit/UITextField.h>
#include <UIKit/UITextInputMode.h>

using namespace demo_editor_test;

namespace {

// Adds two things to the demo fixture: a fixed input language and a wait for one route's requests.
// Each test opens the work itself with openDemo, since SetUp only signs in and stores it.
class DemoWorkFlowsTest : public DemoEditorFixture {
protected:
    void SetUp() override
    {
        DemoEditorFixture::SetUp();
        UITextInputMode::setCurrentPrimaryLanguage("en-US");
    }
    // `count` is the total the server has seen on the route, not the number still to come: the
    // video flow waits for 1 after its refused call and for 2 after the next. The wait's own
    // result is dropped, so a caller that needs the request asserts on the returned optional.
    std::optional<orchid::SeenRequest> waitForRequest(const std::string& route, size_t count)
    {
        server.waitForRequests(route, count, 10);
        // A request that has arrived is not yet an answer that has been handled, so the transfers
        // drain and the clock moves a little before the caller looks at the app's state.
        settle([] { return HTTPClient::activeTransfers() == 0; }, 10);
        advance(0.05);
        return server.lastRequestTo(route);
    }
};

TEST_F(DemoWorkFlowsTest, EveryPageIsSwipedThroughAndEachIsSyncedWhenItIsLeft)
{
    openDemo();
    // An ASSERT inside openDemo returns only from openDemo. Without this check the test would run
    // on with an editor that never opened.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(carousel().numberOfItems, 9) << "eight pages and the add tile";
    const size_t updatesBefore = server.requestsTo("/WorkV2/UptPage").size();
    for (int64_t page = 0; page < 8; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(current(), page);
        auto c = canvas(page);
        ASSERT_TRUE(c && c->layout);
        // Layout IDs follow the page order: page 0 has 9101 and page 7 has 9108, the one SetUp
        // waits for in the catalogue.
        EXPECT_EQ(c->layout->ID, 9101 + page) << "its own catalogue layout";
        waitForPictures();
        // Swiping forward leaves the page, which is what starts its sync. The last round goes from
        // page 7 to index 8, where there is no page.
        swipe(true);
    }
    EXPECT_EQ(current(), 8) << "the add tile";
    settle([] { return HTTPClient::activeTransfers() == 0; }, 10);
    advance(0.5);
    // Waits a second time because moving the clock on can start another transfer after the first
    // ones have drained.
    settle([] { return HTTPClient::activeTransfers() == 0; }, 10);
    // Only one further update is demanded, as nothing was edited here. The page by page comparison
    // below is the stronger check.
    EXPECT_GE(server.requestsTo("/WorkV2/UptPage").size(), updatesBefore + 1);
    expectBothSidesAgree("after the swipes");
    for (size_t page = 0; page < 8; ++page)
        expectPageAgrees(page);
}

TEST_F(DemoWorkFlowsTest, TheTextPageIsEditedInPlaceAndSynced)
{
    openDemo();
    ASSERT_FALSE(HasFatalFailure());
    auto title = element<RZEditSingleTextView>(Texts);
    auto paragraph = element<RZEditMoreTextView>(Texts);
    auto styled = element<RZEditTextView>(Texts);
    ASSERT_TRUE(title && paragraph && styled);
    auto bar = editor->singelTextInputView();

    // The single-line title: the bar shows its text and count, a paste past the limit is cut with
    // the toast, "完成" commits.
    ASSERT_TRUE(host->tap(title));
    advance(0.5);
    ASSERT_TRUE(title->selected());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->inputTextFiled->text(), "元素一览");
    EXPECT_EQ(bar->textLimitLabel->text(), "4/20");
    EXPECT_FALSE(carousel().scrollEnabled()) << "the page holds still while a text is edited";
    // 18 characters typed after the 4 already there would make 22, so the limit of 20 has to cut
    // two.
    ASSERT_TRUE(TextInputDriver::type("的每一种元素都在这里一页一种请慢慢看"));
    // Read before the clock moves on, while the toast is still up.
    const auto shownHUDs = huds();
    EXPECT_NE(std::find(shownHUDs.begin(), shownHUDs.end(), "超过最大字数了哦"), shownHUDs.end());
    EXPECT_EQ(NSString::length(bar->inputTextFiled->text()), 20u);
    EXPECT_EQ(bar->textLimitLabel->text(), "20/20");
    ASSERT_TRUE(host->tap(bar->completeBtn));
    advance(0.5);
    const std::string newTitle = title->media()->Text.value_or("");
    EXPECT_EQ(NSString::length(newTitle), 20u);
    // Searching backwards from position 0 can match only at the start, so this proves the typing
    // was added after the old title and did not replace it.
    EXPECT_EQ(newTitle.rfind("元素一览的", 0), 0u);
    EXPECT_EQ(title->media()->Type, 2);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(carousel().scrollEnabled());

    // The paragraph (once the toast has gone): typed, then a touch outside commits it.
    advance(1.5);
    ASSERT_TRUE(host->tap(paragraph->textView));
    advance(0.5);
    ASSERT_TRUE(paragraph->textView->isFirstResponder());
    ASSERT_TRUE(TextInputDriver::type("再加一句。"));
    // Taken from the view while it is still being edited, so the commit is compared with exactly
    // what was on screen, wherever the caret put the sentence.
    const std::string typed = paragraph->textView->text();
    canvas(Texts)->endEditing(true);
    advance(0.5);
    EXPECT_EQ(paragraph->media()->Text, typed);
    EXPECT_EQ(paragraph->media()->Type, 2);

    // The styled text: a long press brings the style panel; a colour restyles and commits it.
    host->longPress(host->screenPointOf(styled), 0.8);
    advance(0.5);
    auto panel = editor->textSettingView();
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_EQ(editor->styledElement(), std::static_pointer_cast<RZEditBasicView>(styled));
    // The panel's callback is called on the element directly, with the panel as sender, in place
    // of a tap on a colour. The view's colour is checked first, and the media's only after the
    // frame has closed.
    styled->textSettingViewDidSelectedColorWhitColorString(*panel, "#29b76d");
    advance(0.3);
    EXPECT_EQ(styled->textColor, "#29b76d");
    // The frame closes through the page (as a tap on the tip does): the text is committed.
    canvas(Texts)->superClick();
    advance(0.5);
    EXPECT_EQ(styled->media()->Color, "#29b76d");
    EXPECT_EQ(styled->media()->Type, 2);
    auto stored = RZSqliteTool::searchPublishWithID(workID);
    ASSERT_TRUE(stored);
    // The database already holds all three edits before any sync. The order of Medias is title,
    // styled text, paragraph, which is not the order in which they were edited.
    EXPECT_EQ(stored->Pages[Texts]->Medias[0]->Text, newTitle);
    EXPECT_EQ(stored->Pages[Texts]->Medias[1]->Color, "#29b76d");
    EXPECT_EQ(stored->Pages[Texts]->Medias[2]->Text, typed);

    // Must come before the sync: once a file is uploaded its path is cleared from the media, and
    // an empty map would leave the upload check nothing to compare.
    const auto files = pendingFiles(Texts);
    syncBySwipe();
    expectPageAgrees(Texts, files);
    // expectPageAgrees shows only that both sides are equal, which would also hold if both had
    // lost an edit, so the new values are checked by themselves.
    const Json remote = serviceWork()["Pages"][Texts]["Medias"];
    EXPECT_EQ(remote[0].value("Text", ""), newTitle);
    EXPECT_EQ(remote[1].value("Color", ""), "#29b76d");
    EXPECT_EQ(remote[2].value("Text", ""), typed);
}

TEST_F(DemoWorkFlowsTest, TheMultiPictureArrowsStepThroughItsPictures)
{
    openDemo();
    ASSERT_FALSE(HasFatalFailure());
    goTo(MultiPicture);
    auto rich = element<RZEditRichImageView>(MultiPicture);
    auto c = canvas(MultiPicture);
    ASSERT_TRUE(rich && c);
    ASSERT_EQ(rich->richImageArray.size(), 3u);
    ASSERT_GE(c->arrowButtons().size(), 2u);
    // The left arrow comes first in the list, the right one second.
    auto left = c->arrowButtons()[0], right = c->arrowButtons()[1];
    EXPECT_EQ(c->elementForArrow(right), std::static_pointer_cast<RZEditBasicView>(rich));
    EXPECT_EQ(rich->collectionIndex, 0);
    host->tap(right);
    advance(0.6);
    EXPECT_EQ(rich->collectionIndex, 1);
    EXPECT_TRUE(left->isEnabled());
    host->tap(right);
    advance(0.6);
    EXPECT_EQ(rich->collectionIndex, 2);
    EXPECT_FALSE(right->isEnabled()) << "the last picture";
    // Stepping back from the last picture, 2 to 1, has to enable the right arrow again.
    host->tap(left);
    advance(0.6);
    EXPECT_EQ(rich->collectionIndex, 1);
    EXPECT_TRUE(right->isEnabled());
    syncBySwipe();
    expectPageAgrees(MultiPicture);
}

TEST_F(DemoWorkFlowsTest, MapAndVideoAnswersAreRegisteredThenCommittedAndARefusedOneChangesNothing)
{
    openDemo();
    ASSERT_FALSE(HasFatalFailure());
    goTo(Map);
    auto map = element<RZEditMapView>(Map);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->signUPtitleLabel->text(), "中心广场");
    // Hands the element its answer directly, without opening the map screen. The label then shows
    // the fourth of the parts separated by "$", here "外滩", while the media keeps the whole string.
    map->backURL("121.47$31.23$15$外滩$上海");
    auto seen = waitForRequest("/Media/Media", 1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->json.value("Text", ""), "121.47$31.23$15$外滩$上海");
    ASSERT_TRUE(settle([&] { return map->media()->Text == std::optional<std::string>("121.47$31.23$15$外滩$上海"); }));
    advance(0.1);
    EXPECT_EQ(map->signUPtitleLabel->text(), "外滩");
    EXPECT_EQ(RZSqliteTool::searchPublishWithID(workID)->Pages[Map]->Medias[0]->Text, "121.47$31.23$15$外滩$上海");
    syncBySwipe();
    expectPageAgrees(Map);

    // The sync's swipe has already moved from page 4 to page 5, so no goTo is needed.
    ASSERT_EQ(current(), Video);
    auto video = element<RZEditVideoView>(Video);
    ASSERT_TRUE(video);
    const auto oldLink = video->media()->ActionLink;
    // Set before the call it is meant for. It fails one request only, so the second address below
    // goes through.
    server.failNext("/Media/SignUp", orchid::Fault::code(500));
    video->backURL("http://v.youku.com/v_show/id_refused.html");
    // "Nothing changed" means something only once the refusal has come back, so it is waited for
    // before the old link is compared.
    waitForRequest("/Media/SignUp", 1);
    advance(0.1);
    EXPECT_EQ(video->media()->ActionLink, oldLink) << "a refused address changes nothing";
    EXPECT_EQ(RZSqliteTool::searchPublishWithID(workID)->Pages[Video]->Medias[0]->ActionLink, oldLink);
    video->backURL("http://v.youku.com/v_show/id_new.html");
    ASSERT_TRUE(waitForRequest("/Media/SignUp", 2));
    ASSERT_TRUE(settle([&] { return video->media()->ActionLink == std::optional<std::string>("http://v.youku.com/v_show/id_new.html"); }));
    syncBySwipe();
    expectPageAgrees(Video);
    EXPECT_EQ(serviceWork()["Pages"][Video]["Medias"][0].value("ActionLink", ""), "http://v.youku.com/v_show/id_new.html");
}

} // namespace
