// The map, video, sign-up and advanced sign-up elements on a canvas: their chrome (change button,
// dashed outline), the map caption, the sign-up positions, and each settings screen's answer
// registered with the stand-in and committed, or, refused, leaving the media as it was.
#include "MotionTestSupport.h"

#include <Edit/View/EditCellViews/RZEditMapView.h>
#include <Edit/View/EditCellViews/RZEditSettingsElement.h>
#include <Edit/View/EditCellViews/RZEditSignUpView.h>
#include <Edit/View/EditCellViews/RZEditSignupAdvancedView.h>
#include <Edit/View/EditCellViews/RZEditVideoView.h>
#include <Edit/Model/RZPublishModel.h>
#include <Main/Controller/RZNavigationController.h>
#include <Network/HTTPClient.h>
#include <Edit/Controller/RZSignUpControllers/RZSignUpSettingController.h>
#include <Edit/Controller/RZSignUpControllers/RZSignUpURLViewController.h>
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupAdvancedEditController.h>
#include <Profile/View/RZTipsTextView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>

#include <cmath>

using namespace motion_test;

namespace {

// Tests find elements by position: 0 is the map, 1 the video, 2 the sign-up and 3 the advanced
// sign-up. The same positions hold in the canvas's editViews and in its page's Medias, so the
// order in elementsPage must not change on its own.
class SettingsElementsTest : public MotionTest {
protected:
    // One page holding a map, a video, a sign-up and an advanced sign-up (a layout the catalogue does
    // not have, so the page's own media make the elements).
    std::shared_ptr<RZPublishPageModel> elementsPage(const std::string& signUpWord = "上")
    {
        // Served first, because the page below carries the addresses. Each picture has one flat
        // colour of its own, which the rendering test looks for on screen.
        mapPicture = serve("map-thumb.png", solidImage(74, 78, argb(255, 30, 120, 60)));
        videoPicture = serve("video.png", solidImage(200, 120, argb(255, 20, 20, 160)));
        formPicture = serve("form-button.png", solidImage(120, 40, argb(255, 250, 200, 0)));
        // The first three media are Type 2, the device's own, and keep their GUID when registered.
        // The form is Type 1, a template's media, and gets a new GUID and Type 2 on its first
        // accepted registration.
        return pageFrom({ { "ID", 81 }, { "LayoutID", 998 },
            { "Medias", Json::array({
                { { "Category", 3 }, { "Type", 2 }, { "ID", 501 }, { "Guid", "map-guid" }, { "Uri", mapPicture },
                    { "Text", "116.397$39.909$15$天安门广场$北京" }, { "X", 20 }, { "Y", 40 }, { "W", 120 }, { "H", 110 } },
                { { "Category", 5 }, { "Type", 2 }, { "ID", 502 }, { "Guid", "video-guid" }, { "Uri", videoPicture },
                    { "ActionLink", "http://v.youku.com/v_show/id_old.html" }, { "X", 180 }, { "Y", 40 }, { "W", 120 }, { "H", 100 } },
                { { "Category", 6 }, { "Type", 2 }, { "ID", 503 }, { "Guid", "signup-guid" }, { "Text", signUpWord },
                    { "ActionLink", "http://example.com/old" }, { "X", 100 }, { "Y", 300 }, { "W", 120 }, { "H", 36 } },
                { { "Category", 11 }, { "Type", 1 }, { "ID", 504 }, { "Guid", "form-template-guid" }, { "Uri", formPicture },
                    { "Text", "{\"Name\":true}" }, { "selectedItem", 2 }, { "X", 100 }, { "Y", 420 }, { "W", 120 }, { "H", 40 } },
            }) } });
    }
    template<class T>
    std::shared_ptr<T> element(size_t i)
    {
        // A missing element throws from at(), while one of another class comes back null, so
        // callers that assert the result tell the two apart.
        return std::dynamic_pointer_cast<T>(canvas->editViews.at(i));
    }
    void build(const std::string& signUpWord = "上")
    {
        // The canvas has to be in a window and laid out before the pictures are waited for.
        canvas = show(elementsPage(signUpWord));
        // Gives the elements time to ask for their pictures; without it the count of pending loads
        // could still be 0 and the wait would end too early.
        host->advance(0.1);
        waitFor([] { return ImageManager::pendingLoads() == 0; });
        // Runs what the finished loads posted back, so that images and layout are in place when a
        // test starts reading.
        host->advance(0.1);
    }
    // Taps the element's change button and returns the settings screen it presented (its view
    // loaded, as showing it would).
    template<class T>
    std::shared_ptr<T> openSettings(const std::shared_ptr<RZEditBasicView>& e)
    {
        // Cleared so that a tap which presents nothing gives null and not the screen of an earlier
        // call.
        editor->presented.reset();
        EXPECT_TRUE(host->tap(e->btn()));
        auto nav = std::dynamic_pointer_cast<RZNavigationController>(editor->presented);
        if (!nav)
            return nullptr;
        // Null if the presented root is another kind of screen, so a test's assertion also checks
        // that the right screen opened.
        auto screen = std::dynamic_pointer_cast<T>(nav->selfRootController());
        if (screen)
            screen->view();
        return screen;
    }
    // Waits until the stand-in answered `count` calls to `route` and the answers were handled.
    std::optional<orchid::SeenRequest> waitForRequest(const std::string& route, size_t count)
    {
        server.waitForRequests(route, count, 10);
        // A request that was seen is not yet an answer that was handled. The transfer has to end
        // first, and the short advance then runs what it posted.
        waitFor([] { return HTTPClient::activeTransfers() == 0; });
        host->advance(0.05);
        // The newest request to the route, which is the awaited one as long as the test sends them
        // one at a time.
        return server.lastRequestTo(route);
    }

    std::string mapPicture, videoPicture, formPicture;
    std::shared_ptr<RZEditMainView> canvas;
};

TEST_F(SettingsElementsTest, MapCaptionIsTheFourthDollarField)
{
    // Three dollar signs are the least that give a caption. An empty fourth field is an empty
    // caption, which differs from having none, and whatever follows a fourth dollar sign is
    // ignored.
    struct Case {
        std::optional<std::string> text;
        std::optional<std::string> caption;
    } cases[] = {
        { "116.397$39.909$15$天安门广场$北京", "天安门广场" },
        { "a$b$c$d", "d" },
        { "a$b$c$$e", "" },
        { "$$$", "" },
        { "a$b$c", std::nullopt },
        { "没有分隔符", std::nullopt },
        { "", std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RZEditMapView::getRealTextWith(c.text), c.caption) << c.text.value_or("(none)");

    build();
    auto map = element<RZEditMapView>(0);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->signUPtitleLabel->text(), "天安门广场");
    // Heights and vertical positions follow the first scale, widths the second, so the two must
    // not be mixed up in the layout.
    const double p = map->prectent, pW = map->prectentW;
    const CGRect b = map->bounds();
    const CGRect label = map->signUPtitleLabel->frame();
    EXPECT_NEAR(label.origin.y, 53.5 * p, 1e-9);
    // The label takes all the height left under its top edge.
    EXPECT_NEAR(label.size.height, b.size.height - 53.5 * p, 1e-9);
    EXPECT_NEAR(label.size.width, b.size.width * pW, 1e-9);
    EXPECT_NEAR(label.origin.x + label.size.width / 2, b.size.width / 2, 1e-9);
    const CGRect picture = map->imageView->frame();
    // The picture's box is 37 x 39 before scaling and starts 2 from the top. The picture lies 2
    // unscaled points inside it on each side, hence the - 4 here and the + 2 in its y.
    EXPECT_NEAR(picture.size.width, 37 * pW - 4, 1e-9);
    EXPECT_NEAR(picture.size.height, 39 * p - 4, 1e-9);
    EXPECT_NEAR(picture.origin.y, 2 * p + 2, 1e-9);
    ASSERT_TRUE(map->imageView->image()) << "the map picture from its address";

    // A text of three fields shows no caption.
    map->media()->Text = "a$b$c";
    // Changing the media's text in place does not start a layout by itself, so one is asked for.
    map->setNeedsLayout();
    map->layoutIfNeeded();
    // Either no text or an empty one counts as no caption.
    EXPECT_FALSE(map->signUPtitleLabel->text().has_value() && !map->signUPtitleLabel->text()->empty());
}

TEST_F(SettingsElementsTest, ChangeButtonSitsOnTheTopRightCorner)
{
    build();
    // All four elements share this chrome, so one loop covers them.
    for (size_t i = 0; i < 4; ++i) {
        auto e = canvas->editViews[i];
        auto b = e->btn();
        SCOPED_TRACE(i);
        EXPECT_FALSE(b->isHidden());
        EXPECT_EQ(b->superview(), canvas->backView) << "beside the page surface, not inside it";
        const CGRect f = e->frame(), bf = b->frame();
        EXPECT_NEAR(bf.size.width, 42, 1e-9);
        EXPECT_NEAR(bf.size.height, 27, 1e-9);
        // 0.3 of the button's width overlaps the element and half its height rises above it. At a
        // scale of 1 the map's right edge is 20 + 120 = 140, so its button would start at x = 140
        // - 12.6 = 127.4 and y = 40 - 13.5 = 26.5.
        EXPECT_NEAR(bf.origin.x, f.origin.x + f.size.width - 0.3 * 42, 1e-9);
        EXPECT_NEAR(bf.origin.y, f.origin.y - 0.5 * 27, 1e-9);
        EXPECT_TRUE(b->backgroundImageForState(UIControlStateNormal));
    }
    // Done after the loop, since it changes the screen that sizes are worked out from while the
    // elements above were laid out for the earlier one.
    UIScreen::configure(CGSizeMake(320, 480), 2);
    const CGSize small = RZSettingsElement::changeButtonSize();
    EXPECT_NEAR(small.width, 42 * 416.0 / 504, 1e-9);
    EXPECT_NEAR(small.height, 27 * 416.0 / 504, 1e-9);
    // The plain numbers pin the result apart from the formula: 42 * 416 / 504 = 34.6667 and 27 *
    // 416 / 504 = 22.2857.
    EXPECT_NEAR(small.width, 34.6667, 1e-4);
    EXPECT_NEAR(small.height, 22.2857, 1e-4);
}

TEST_F(SettingsElementsTest, SignUpPositionsFollowTheWord)
{
    // Three words stand for a share of the page's height at which the element is centred. Anything
    // else, an empty or missing word included, leaves the element where its media puts it.
    struct Case {
        std::optional<std::string> word;
        std::optional<double> share;
    } cases[] = { { "上", 0.2 }, { "中", 0.54 }, { "下", 0.85 }, { "左", std::nullopt }, { "", std::nullopt }, { std::nullopt, std::nullopt } };
    for (const auto& c : cases) {
        Json media = { { "Category", 6 }, { "Type", 2 }, { "Guid", "s" }, { "X", 100 }, { "Y", 300 }, { "W", 120 }, { "H", 36 } };
        // The key is left out when there is no word, so a missing text is tested apart from an
        // empty one.
        if (c.word)
            media["Text"] = *c.word;
        // Each case gets a new canvas and window, so no position carries over from the word
        // before.
        canvas = show(pageFrom({ { "LayoutID", 997 }, { "Medias", Json::array({ media }) } }));
        host->advance(0.05);
        auto s = element<RZEditSignUpView>(0);
        ASSERT_TRUE(s);
        SCOPED_TRACE(c.word.value_or("(none)"));
        const double parent = canvas->contentView->bounds().size.height;
        // Without a share the centre is the media's Y of 300, scaled, plus half the element's
        // height as laid out.
        const double expected = c.share ? *c.share * parent : 300 * s->prectent + s->frame().size.height / 2;
        EXPECT_NEAR(s->center().y, expected, 1e-9);
        EXPECT_EQ(s->text, c.word);
        // The button followed the element.
        EXPECT_NEAR(s->btn()->frame().origin.y, s->frame().origin.y - 0.5 * 27, 1e-9);
        // The height of 100 does not matter here; what counts is whether the word has a position
        // at all.
        EXPECT_EQ(RZEditSignUpView::centreFor(c.word, 100).has_value(), c.share.has_value());
    }
}

TEST_F(SettingsElementsTest, MapAnswerIsRegisteredThenCommitted)
{
    build();
    auto map = element<RZEditMapView>(0);
    auto screen = openSettings<RZSignUpURLViewController>(map);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->type, 1);
    EXPECT_TRUE(screen->isNotSignUp);
    EXPECT_EQ(screen->title(), "编辑地址信息");
    // Taken before any answer, so that a later save can be told from those made while the page was
    // built.
    const size_t saves = editor->count("save");
    // The map's entry hands nothing back, either way out.
    screen->saveUserInfo();
    // Both ways out are tried on one screen, and neither may send a request or touch the media.
    screen->back();
    host->advance(0.1);
    EXPECT_TRUE(server.requestsTo("/Media/Media").empty());
    EXPECT_EQ(map->media()->Text, "116.397$39.909$15$天安门广场$北京");

    // A new address reaching the element is registered and committed.
    ASSERT_TRUE(map->addressAnswer);
    // The answer is called directly because this screen does not pass one on.
    map->addressAnswer->backURL(std::string("121.47$31.23$15$外滩$上海"));
    auto seen = waitForRequest("/Media/Media", 1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->json.value("Guid", ""), "map-guid") << "a media of the device keeps its GUID";
    EXPECT_EQ(seen->json.value("Text", ""), "121.47$31.23$15$外滩$上海");
    EXPECT_EQ(seen->json.value("Category", 0), 3);
    // The map's media has a picture address and an ID, yet the request leaves both out.
    EXPECT_FALSE(seen->json.contains("Uri"));
    EXPECT_FALSE(seen->json.contains("ID"));
    waitFor([&] { return editor->count("save") > saves; });
    EXPECT_EQ(map->media()->Text, "121.47$31.23$15$外滩$上海");
    EXPECT_EQ(map->media()->Type, 2);
    // Compares the media objects themselves: the page must hold the one the element now shows, or
    // a save would write the old address.
    EXPECT_EQ(canvas->oldPage->Medias[0], map->media());
    // Lets the layout after the commit run; the caption is taken from the text there.
    host->advance(0.05);
    EXPECT_EQ(map->signUPtitleLabel->text(), "外滩");
    EXPECT_TRUE(server.state()["medias"].contains("map-guid"));
}

TEST_F(SettingsElementsTest, VideoAnswerOnEitherWayOutIsRegistered)
{
    build();
    auto video = element<RZEditVideoView>(1);
    ASSERT_TRUE(video);
    ASSERT_TRUE(video->imageView->image());
    // The 2 points left free on each side keep the picture off the dashed outline.
    EXPECT_EQ(video->imageView->frame(), CGRectInset(video->bounds(), 2, 2));
    auto screen = openSettings<RZSignUpURLViewController>(video);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->type, 2);
    // The screen opens with the media's present link, which is why leaving it unchanged below
    // hands the same link back.
    EXPECT_EQ(screen->addressURLTextView->text(), "http://v.youku.com/v_show/id_old.html");

    screen->addressURLTextView->setText("http://v.youku.com/v_show/id_new.html");
    // Saving hands the edited text to the element, which registers it before its media changes.
    screen->saveUserInfo();
    auto seen = waitForRequest("/Media/SignUp", 1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->json.value("Guid", ""), "video-guid");
    EXPECT_EQ(seen->json.value("ActionLink", ""), "http://v.youku.com/v_show/id_new.html");
    EXPECT_EQ(seen->json.value("Category", 0), 5);
    EXPECT_FALSE(seen->json.contains("Text"));
    // The link changes after the answer has been handled, so it is waited for and not read
    // straight away.
    waitFor([&] { return video->media()->ActionLink == std::optional<std::string>("http://v.youku.com/v_show/id_new.html"); });
    EXPECT_EQ(video->media()->Type, 2);
    EXPECT_EQ(canvas->oldPage->Medias[1]->ActionLink, "http://v.youku.com/v_show/id_new.html");

    // Unchanged, through the back button, it is registered again.
    screen = openSettings<RZSignUpURLViewController>(video);
    ASSERT_TRUE(screen);
    // The back button answers too, and the element does not compare the link with the old one
    // before sending it.
    screen->back();
    EXPECT_TRUE(waitForRequest("/Media/SignUp", 2));
    // Exactly one request for each way out, so no answer is sent twice.
    EXPECT_EQ(server.requestsTo("/Media/SignUp").size(), 2u);
}

TEST_F(SettingsElementsTest, RefusedVideoAddressLeavesTheMediaAsItWas)
{
    build();
    auto video = element<RZEditVideoView>(1);
    const size_t saves = editor->count("save");
    // Set before the answer is given, as it applies to the next request on that route.
    server.failNext("/Media/SignUp", orchid::Fault::code(500));
    // Goes to the element without a settings screen, as the way in does not matter for the
    // refusal.
    video->backURL("http://v.youku.com/v_show/id_refused.html");
    waitForRequest("/Media/SignUp", 1);
    // Leaves time for a late commit, so that the unchanged link and save count below mean
    // something.
    host->advance(0.1);
    EXPECT_EQ(video->media()->ActionLink, "http://v.youku.com/v_show/id_old.html");
    EXPECT_EQ(editor->count("save"), saves) << "nothing stored again";
}

TEST_F(SettingsElementsTest, SignUpAnswerMovesRegistersWithoutIdAndCommits)
{
    build();
    auto signUp = element<RZEditSignUpView>(2);
    ASSERT_TRUE(signUp);
    const double parent = canvas->contentView->bounds().size.height;
    EXPECT_NEAR(signUp->center().y, 0.2 * parent, 1e-9);
    auto screen = openSettings<RZSignUpSettingController>(signUp);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->signTitle, "上");
    EXPECT_EQ(screen->signURL, "http://example.com/old");

    // Confirmed without an edit: nothing is sent and nothing changes.
    screen->saveUserInfo();
    // Time for a request that should not come; couldUpload was not set on this screen, unlike
    // below.
    host->advance(0.1);
    EXPECT_TRUE(server.requestsTo("/Media/SignUp").empty());
    EXPECT_EQ(signUp->media()->Text, "上");

    // The service takes its time: meanwhile the element shows its new place.
    server.failNext("/Media/SignUp", orchid::Fault::delay(500));
    // Opened again because the first screen has already given its answer.
    screen = openSettings<RZSignUpSettingController>(signUp);
    ASSERT_TRUE(screen);
    screen->backTitle(std::string("下"));
    screen->backURL(std::string("http://example.com/new"));
    // Set by hand, as the test passes the new values straight to the screen and no editing marks
    // them as changed.
    screen->couldUpload = true;
    screen->saveUserInfo();
    // Runs the work already queued without waiting for the delayed answer, so the element can be
    // seen moved while its media is still the old one.
    host->drain();
    EXPECT_NEAR(signUp->center().y, 0.85 * parent, 1e-9) << "moved at once";
    EXPECT_EQ(signUp->media()->Text, "上") << "the media waits for the service";
    auto seen = waitForRequest("/Media/SignUp", 1);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->json.value("Text", ""), "下");
    EXPECT_EQ(seen->json.value("ActionLink", ""), "http://example.com/new");
    EXPECT_EQ(seen->json.value("Category", 0), 6);
    EXPECT_EQ(seen->json.value("Guid", ""), "signup-guid");
    // The media has the ID 503, but the service is given the GUID to know it by.
    EXPECT_FALSE(seen->json.contains("ID"));
    waitFor([&] { return signUp->media()->Text == std::optional<std::string>("下"); });
    EXPECT_EQ(signUp->media()->ActionLink, "http://example.com/new");
    EXPECT_EQ(signUp->media()->Type, 2);
    EXPECT_EQ(canvas->oldPage->Medias[2], signUp->media());
    host->advance(0.1);
    // The commit lays the element out from the new word, which must give the same place as the
    // early move.
    EXPECT_NEAR(signUp->center().y, 0.85 * parent, 1e-9);
}

TEST_F(SettingsElementsTest, RefusedSignUpPutsTheElementBackAndKeepsTheMedia)
{
    build();
    auto signUp = element<RZEditSignUpView>(2);
    const double parent = canvas->contentView->bounds().size.height;
    const size_t saves = editor->count("save");
    // The answer stalls and then breaks off: until then the element shows its new place.
    server.failNext("/Media/SignUp", orchid::Fault::stall(600));
    // The final true plays the part of couldUpload: the values count as edited and are sent.
    signUp->settingBack("中", "http://example.com/refused", true);
    host->drain();
    EXPECT_NEAR(signUp->center().y, 0.54 * parent, 1e-9);
    EXPECT_EQ(signUp->media()->Text, "上");
    waitForRequest("/Media/SignUp", 1);
    // The move back, from 0.54 to 0.2 of the page's height, is the visible sign that the failure
    // was handled, so it is what the wait looks for.
    waitFor([&] { return std::fabs(signUp->center().y - 0.2 * parent) < 1e-9; });
    host->advance(0.1);
    EXPECT_NEAR(signUp->center().y, 0.2 * parent, 1e-9) << "put back";
    EXPECT_EQ(signUp->media()->Text, "上");
    EXPECT_EQ(signUp->media()->ActionLink, "http://example.com/old");
    EXPECT_EQ(signUp->media()->Guid, "signup-guid");
    // No save is reported, so the stored work never sees the refused word.
    EXPECT_EQ(editor->count("save"), saves);
    // A later layout pass keeps it there.
    signUp->setNeedsLayout();
    // Layout places the element by its word, so a leftover of the refused one would send it back
    // to 0.54 here.
    signUp->layoutIfNeeded();
    host->advance(0.05);
    EXPECT_NEAR(signUp->center().y, 0.2 * parent, 1e-9);
}

TEST_F(SettingsElementsTest, AdvancedSignUpBecomesTheDevicesOnlyOnceRegistered)
{
    build();
    auto form = element<RZEditSignupAdvancedView>(3);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->contount, formPicture);
    ASSERT_TRUE(form->imageView->image());
    // Layout passes leave a template media as it is: the service never stored a new GUID for it.
    for (int i = 0; i < 3; ++i) {
        // Repeated because layout runs at any time; a pass that gave the media a GUID would point
        // it at something the service does not know.
        form->setNeedsLayout();
        form->layoutIfNeeded();
    }
    EXPECT_EQ(form->media()->Type, 1);
    EXPECT_EQ(form->media()->Guid, "form-template-guid");
    EXPECT_EQ(form->media()->selectedItem, 2);

    auto screen = openSettings<RZSignupAdvancedEditController>(form);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->text(), "{\"Name\":true}");
    EXPECT_EQ(screen->selectedURL, formPicture);
    // Text, picture and index all come from the media, so confirming without a change hands the
    // same three back.
    EXPECT_EQ(screen->selectedIndex, 2);

    // Refused first: the media stays the template's.
    server.failNext("/Media/Media", orchid::Fault::code(500));
    // Confirmed without an edit, and still sent: this screen does not ask for a change first.
    screen->done();
    waitForRequest("/Media/Media", 1);
    host->advance(0.1);
    EXPECT_EQ(form->media()->Type, 1);
    EXPECT_EQ(form->media()->Guid, "form-template-guid");
    EXPECT_EQ(form->media()->Text, "{\"Name\":true}");

    const std::string newPicture = serve("form-button-2.png", solidImage(120, 40, argb(255, 0, 200, 250)));
    // The refusal leaves the element usable, so the second attempt starts from a new screen with
    // the template's values.
    screen = openSettings<RZSignupAdvancedEditController>(form);
    ASSERT_TRUE(screen);
    screen->setText(std::string("{\"Name\":true,\"Phone\":true}"));
    // No image is passed, just the index 5 and the address; these two are what the media ends up
    // with.
    screen->changeImage(nullptr, 5, newPicture);
    screen->done();
    // The refused request counts as the first, so this one is the second.
    auto seen = waitForRequest("/Media/Media", 2);
    ASSERT_TRUE(seen);
    const std::string guid = seen->json.value("Guid", "");
    EXPECT_NE(guid, "form-template-guid") << "a template media gets a GUID of its own";
    // The GUID sent is the one the element made for itself. It must be the same one the media
    // takes over afterwards, or the service and the page would name different media.
    EXPECT_EQ(guid, form->anewGuid());
    EXPECT_EQ(seen->json.value("Uri", ""), newPicture);
    EXPECT_EQ(seen->json.value("Text", ""), "{\"Name\":true,\"Phone\":true}");
    EXPECT_EQ(seen->json.value("Category", 0), 11);
    EXPECT_FALSE(seen->json.contains("ID"));
    // Type turns to 2 with the commit, so from here on the fields can be read together.
    waitFor([&] { return form->media()->Type == 2; });
    EXPECT_EQ(form->media()->Guid, guid);
    EXPECT_EQ(form->media()->Text, "{\"Name\":true,\"Phone\":true}");
    EXPECT_EQ(form->media()->Uri, newPicture);
    EXPECT_EQ(form->media()->selectedItem, 5);
    EXPECT_EQ(form->contount, newPicture);
    EXPECT_EQ(canvas->oldPage->Medias[3], form->media());
    EXPECT_TRUE(server.state()["medias"].contains(guid));

    // Confirmed again without changes: registered and committed again.
    const size_t saves = editor->count("save");
    // The media is now the device's own, and confirming it unchanged must still go through
    // registration and a save.
    screen = openSettings<RZSignupAdvancedEditController>(form);
    ASSERT_TRUE(screen);
    screen->done();
    EXPECT_TRUE(waitForRequest("/Media/Media", 3));
    waitFor([&] { return editor->count("save") > saves; });
    EXPECT_GT(editor->count("save"), saves);
}

TEST_F(SettingsElementsTest, TheStoredWorkAndTheServiceHoldTheSameRegisteredMedia)
{
    // Follows three accepted answers into both places they end up, the service's media and the
    // local store, and checks that these agree field by field.
    build();
    auto video = element<RZEditVideoView>(1);
    auto signUp = element<RZEditSignUpView>(2);
    auto form = element<RZEditSignupAdvancedView>(3);
    video->backURL("http://v.youku.com/v_show/id_stored.html");
    signUp->settingBack("中", "http://example.com/stored", true);
    form->backBlock("{\"Name\":true,\"Email\":true}", formPicture, 3);
    waitFor([&] { return video->media()->Type == 2 && signUp->media()->Text == std::optional<std::string>("中") && form->media()->Type == 2; });

    // The editor writes the whole work to the per-user store at each save report.
    RZSqliteTool::setSignedInUserID(userId);
    // The store is kept per user, so the signed-in user is set before anything is written or
    // searched.
    RZPublishModel work;
    work.ID = 77;
    work.Guid = "work-77";
    // The page the elements committed to, not a copy built for the test, so what is stored is what
    // the commits left behind.
    work.Pages = { canvas->oldPage };
    ASSERT_TRUE(RZSqliteTool::savePublish(work));
    // Read back from the store, so the comparison covers writing and reading and not just the
    // objects in memory.
    auto stored = RZSqliteTool::searchPublishWithID(77);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->Pages.size(), 1u);
    const auto& medias = stored->Pages[0]->Medias;
    ASSERT_EQ(medias.size(), 4u);
    // Taken after the answers were handled; it lists media by GUID, which is how each stored one
    // is looked up.
    const Json service = server.state()["medias"];
    struct Field {
        // Each row names a media by its position on the page, the key the service uses and the
        // matching member, so one loop can compare them all. A further field needs just another
        // row.
        size_t position;
        const char* key;
        std::optional<std::string> RZPublishMedias::*field;
    } fields[] = {
        { 1, "ActionLink", &RZPublishMedias::ActionLink },
        { 2, "Text", &RZPublishMedias::Text },
        { 2, "ActionLink", &RZPublishMedias::ActionLink },
        { 3, "Text", &RZPublishMedias::Text },
        { 3, "Uri", &RZPublishMedias::Uri },
    };
    for (const auto& f : fields) {
        const auto& m = *medias[f.position];
        SCOPED_TRACE(std::to_string(f.position) + " " + f.key);
        ASSERT_TRUE(m.Guid);
        EXPECT_EQ(m.Type, 2);
        ASSERT_TRUE(service.contains(*m.Guid)) << "the service keeps the element under the stored GUID";
        // The pointer to member picks the row's field out of the stored media. It must hold a
        // value before it is compared with the service's.
        const auto& mine = m.*f.field;
        ASSERT_TRUE(mine);
        EXPECT_EQ(Json(*mine), service[*m.Guid][f.key]);
        EXPECT_EQ(service[*m.Guid].value("Category", 0), m.Category);
    }
    // The index given to backBlock has to survive storing along with the registered fields.
    EXPECT_EQ(medias[3]->selectedItem, 3);
}

TEST_F(SettingsElementsTest, DashedRedOutlinesAndThePictures)
{
    build("中"); // the button halfway down, clear of the others
    auto shot = host->renderScreen();
    keep(shot, "settings-elements.png");
    auto at = [&](const std::shared_ptr<RZEditBasicView>& e, double x, double y) {
        // Element points become window points and then pixels at 2 per point; flooring picks the
        // pixel that contains the point.
        const CGPoint p = e->convertPointToView(CGPointMake(x, y), nullptr);
        return shot->pixelAt(size_t(std::floor(p.x * 2)), size_t(std::floor(p.y * 2)));
    };
    // The elements sit at fractional points, so the line's pixels are blended with the page.
    auto isRed = [](uint32_t p) { return redOf(p) > 220 && int(greenOf(p)) < int(redOf(p)) - 90 && int(blueOf(p)) < int(redOf(p)) - 90; };
    for (size_t i = 0; i < 4; ++i) {
        auto e = canvas->editViews[i];
        SCOPED_TRACE(i);
        // Along the top edge (half the 2-point line lies inside): 4 points drawn, 3 left out.
        EXPECT_TRUE(isRed(at(e, 1.5, 0.5)));
        // The pattern repeats every 7 points: 3.5 lies in the first dash (0 to 4), 5.5 in the gap
        // (4 to 7), 8.5 in the next dash (7 to 11) and 12.5 in the gap after it (11 to 14).
        EXPECT_TRUE(isRed(at(e, 3.5, 0.5)));
        EXPECT_FALSE(isRed(at(e, 5.5, 0.5)));
        EXPECT_TRUE(isRed(at(e, 8.5, 0.5)));
        EXPECT_FALSE(isRed(at(e, 12.5, 0.5)));
        // The left edge is the path's last side: its dashes go on from the three sides before it.
        const double w = e->bounds().size.width, h = e->bounds().size.height;
        // Counted so that the loop cannot pass without having looked at both dashes and gaps.
        int onSeen = 0, offSeen = 0;
        // Stays 2 points away from the corners, where the top and bottom lines would colour the
        // pixels.
        for (double y = 2; y < h - 2; y += 0.25) {
            // The path runs along the top, down the right, back along the bottom and up the left,
            // so at height y it has covered w + h + w + (h - y). With w = 120, h = 40 and y = 10
            // that is 310, and 310 modulo 7 is 2: inside a dash.
            const double along = std::fmod(2 * w + 2 * h - y, 7.0);
            // Narrower than the dash (0 to 4) and the gap (4 to 7), because pixels near their ends
            // are blended.
            if (along > 1 && along < 3) {
                EXPECT_TRUE(isRed(at(e, 0.5, y))) << y;
                ++onSeen;
            } else if (along > 4.8 && along < 6.2) {
                EXPECT_FALSE(isRed(at(e, 0.5, y))) << y;
                ++offSeen;
            }
        }
        EXPECT_GT(onSeen, 0);
        EXPECT_GT(offSeen, 0);
    }
    auto video = canvas->editViews[1];
    // The middle is far from the outline and shows the served picture's flat colour, which proves
    // that it was loaded and drawn.
    const uint32_t inside = at(video, video->bounds().size.width / 2, video->bounds().size.height / 2);
    EXPECT_NEAR(int(blueOf(inside)), 160, 4);
    EXPECT_NEAR(int(redOf(inside)), 20, 4);
    auto form = canvas->editViews[3];
    const uint32_t button = at(form, form->bounds().size.width / 2, form->bounds().size.height / 2);
    EXPECT_NEAR(int(redOf(button)), 250, 4);
    EXPECT_NEAR(int(greenOf(button)), 200, 4);
    auto map = canvas->editViews[0];
    // The map's picture starts at 2 * prectent + 2, so this is 10 points below its top edge, clear
    // of the caption beneath it.
    const uint32_t mapPixel = at(map, map->bounds().size.width / 2, 2 * map->prectent + 2 + 10);
    EXPECT_NEAR(int(greenOf(mapPixel)), 120, 4);
}

} // namespace
