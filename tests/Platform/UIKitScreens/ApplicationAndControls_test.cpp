// The application's life cycle and URL registry as the host plays them; target-action of controls.
#include "ScreensTest.h"

#include <UIKit/UIButton.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageWriteToSavedPhotosAlbum.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIPageControl.h>
#include <UIKit/UISwitch.h>

#include <filesystem>

namespace {

// Writes one string per callback into events, in call order, so a test can compare a whole life
// cycle with a single vector. The launch and URL handlers also return the answers that the
// application hands on.
class AppLog : public UIApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(UIApplication&, const Json& options) override
    {
        // Only the presence of the key decides the entry; the payload under it is not read.
        events.push_back("launch " + std::string(options.contains(UIApplicationLaunchOptionsRemoteNotificationKey) ? "with push" : "plain"));
        return true;
    }
    void applicationDidBecomeActive(UIApplication&) override { events.push_back("active"); }
    void applicationWillResignActive(UIApplication&) override { events.push_back("resign"); }
    void applicationDidEnterBackground(UIApplication&) override { events.push_back("background"); }
    void applicationWillEnterForeground(UIApplication&) override { events.push_back("foreground"); }
    bool openURL(UIApplication&, const std::shared_ptr<NSURL>& url, const std::optional<std::string>& source, const Json&) override
    {
        events.push_back("open " + url->absoluteString() + " from " + source.value_or("-"));
        return url->scheme() == "orchidfolio";
    }
    // Four characters are enough to recognise the token, and the expected entry stays short.
    // substr(0, 4) also accepts a shorter token.
    void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const std::string& token) override { events.push_back("token " + token.substr(0, 4)); }
    void didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const NSError&) override { events.push_back("token failed"); }
    void didReceiveRemoteNotification(UIApplication&, const Json& info, std::function<void(UIBackgroundFetchResult)> done) override
    {
        events.push_back("push " + info.value("type", std::string()));
        done(UIBackgroundFetchResultNewData);
        // The second answer is deliberate: the test expects just NewData to arrive, so the
        // application has to drop whatever follows the first call.
        done(UIBackgroundFetchResultFailed);
    }
    std::vector<std::string> events;
};

class ApplicationTest : public ScreensTest { };

TEST_F(ApplicationTest, HostPlaysLaunchActivationURLsAndPushes)
{
    auto app = UIApplication::sharedApplication();
    auto log = std::make_shared<AppLog>();
    app->hostLaunch(log, Json { { UIApplicationLaunchOptionsRemoteNotificationKey, Json { { "aps", Json::object() } } } });
    EXPECT_EQ(app->applicationState(), UIApplicationStateActive);
    // Each host step produces two callbacks: going back logs "resign" and then "background",
    // coming forward logs "foreground" and then "active".
    app->hostEnterBackground();
    EXPECT_EQ(app->applicationState(), UIApplicationStateBackground);
    app->hostEnterForeground();
    EXPECT_TRUE(app->hostOpenURL(NSURL::URLWithString("orchidfolio://work?id=3"), std::string("com.tencent.xin")));
    // No source is passed here, so value_or puts "-" into the log entry.
    EXPECT_FALSE(app->hostOpenURL(NSURL::URLWithString("other://x")));
    app->registerForRemoteNotificationTypes(UIUserNotificationTypeBadge | UIUserNotificationTypeAlert);
    // The host is drained before the checks, so an outcome delivered later than the registering
    // call has arrived by then.
    host->drain();
    EXPECT_TRUE(app->isRegisteredForRemoteNotifications());
    EXPECT_EQ(app->enabledRemoteNotificationTypes(), unsigned(UIUserNotificationTypeBadge | UIUserNotificationTypeAlert));
    std::vector<UIBackgroundFetchResult> answers;
    app->hostReceiveRemoteNotification(Json { { "type", "comment" } }, [&](UIBackgroundFetchResult r) { answers.push_back(r); });
    EXPECT_EQ(answers, (std::vector<UIBackgroundFetchResult> { UIBackgroundFetchResultNewData })) << "answered once";
    EXPECT_EQ(log->events, (std::vector<std::string> { "launch with push", "active", "resign", "background", "foreground", "active",
        "open orchidfolio://work?id=3 from com.tencent.xin", "open other://x from -", "token 0f1e", "push comment" }));

    // The user switched notifications off: registration gives no token.
    app->pushConfiguration.deviceToken.reset();
    // The full list was compared above, so here the last entry alone tells which of the two
    // registration callbacks ran.
    app->registerForRemoteNotifications();
    host->drain();
    EXPECT_EQ(log->events.back(), "token failed");
}

TEST_F(ApplicationTest, OpenURLGoesThroughTheRegistryAndIsRecorded)
{
    auto app = UIApplication::sharedApplication();
    EXPECT_FALSE(app->canOpenURL(NSURL::URLWithString("weixin://")));
    std::vector<std::string> opened;
    app->registerURLScheme("weixin", [&](const std::shared_ptr<NSURL>& url) {
        opened.push_back(url->absoluteString());
        return true;
    });
    EXPECT_TRUE(app->canOpenURL(NSURL::URLWithString("weixin://")));
    EXPECT_TRUE(app->openURL(NSURL::URLWithString("weixin://app/wx123/auth")));
    // No handler is registered for this scheme in the test, yet the call succeeds, unlike
    // tencent100 below.
    EXPECT_TRUE(app->openURL(NSURL::URLWithString("itms-apps://itunes.apple.com/app/id1")));
    EXPECT_FALSE(app->openURL(NSURL::URLWithString("tencent100://x")));
    EXPECT_FALSE(app->openURL(nullptr));
    host->drain();
    EXPECT_EQ(opened, (std::vector<std::string> { "weixin://app/wx123/auth" }));
    // Four openURL calls leave three records: the refused tencent100 URL is counted, the null one
    // is not.
    EXPECT_EQ(app->openedURLs().size(), 3u);
    app->setApplicationIconBadgeNumber(3);
    EXPECT_EQ(app->applicationIconBadgeNumber(), 3);
    EXPECT_EQ(app->keyWindow(), window);
}

// Counts the actions it receives. It is held by shared_ptr, so the test can drop the last owner
// and see what the control does afterwards.
class Target : public NSObject {
public:
    static std::shared_ptr<Target> create() { return makeObject<Target>(); }
    void changed() { ++count; }
    int count = 0;

protected:
    Target() = default;
};

TEST_F(ApplicationTest, ControlsSendActionsToLiveTargetsOnly)
{
    // The frame has no size of its own; the switch supplies one, which the tap below needs in
    // order to hit it.
    auto sw = UISwitch::create(CGRectMake(100, 100, 0, 0));
    window->addSubview(sw);
    auto target = Target::create();
    sw->addTarget(target, &Target::changed, UIControlEventValueChanged);
    host->drain();
    host->tap(sw);
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(target->count, 1);
    // target is the test's one strong reference. Once it is reset, the weak pointer can expire
    // only if addTarget stored no owning reference.
    std::weak_ptr<Target> weak = target;
    target.reset();
    EXPECT_TRUE(weak.expired()) << "the control does not keep its target";
    // The switch still flips from on to off with its target gone, and the dead entry no longer
    // counts as an action.
    host->tap(sw);
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(sw->numberOfActionsForEvents(UIControlEventValueChanged), 0u);

    auto pages = UIPageControl::create(CGRectMake(0, 0, 100, 20));
    pages->setNumberOfPages(4);
    // Four pages have the indexes 0 to 3, so values are clamped to that range: -1 becomes 0, 4 and
    // 9 become 3, and 2 passes unchanged.
    for (auto [set, expected] : std::vector<std::pair<long, long>> { { -1, 0 }, { 2, 2 }, { 4, 3 }, { 9, 3 } }) {
        pages->setCurrentPage(set);
        EXPECT_EQ(pages->currentPage(), expected) << set;
    }

    // A disabled button sends nothing.
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 300, 100, 44));
    int taps = 0;
    button->addAction([&](UIControl&) { ++taps; }, UIControlEventTouchUpInside);
    window->addSubview(button);
    host->drain();
    host->tap(button);
    // One tap falls before this line and one after it. A total of 1 shows that the enabled button
    // fires and the disabled one does not.
    button->setEnabled(false);
    host->tap(button);
    EXPECT_EQ(taps, 1);
}

TEST_F(ApplicationTest, SavingToThePhotoAlbumWritesIntoTheLibraryFolder)
{
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(8, 8), true, 1);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Starts out holding an error, so an empty result later proves that the callback stored its
    // own value.
    std::optional<NSError> result = NSError {};
    bool done = false;
    UIImageWriteToSavedPhotosAlbum(image, [&](const std::shared_ptr<UIImage>&, const std::optional<NSError>& e) {
        result = e;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(UIImageSavedPhotosAlbumDirectory()) / "IMG_0001.JPG"));
    // Without this reset runUntil would stop at once, and the check would read the result of the
    // first save.
    done = false;
    UIImageWriteToSavedPhotosAlbum(nullptr, [&](const std::shared_ptr<UIImage>&, const std::optional<NSError>& e) {
        result = e;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(result.has_value()) << "no picture is a failure, not a success";
}

} // namespace

#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>

// Reads rendered pixels instead of layout values: it finds the first and last inked rows and
// compares the margin above the ink with the one below.
TEST_F(ApplicationTest, LabelCentresTextTallerThanItselfAndClipsBothEdges)
{
    window->setBackgroundColor(UIColor::whiteColor());
    // A 15-point line in a 14-point-high label, as a bar button's title gets it.
    auto label = UILabel::create(CGRectMake(10, 100, 80, 14));
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(UIColor::blackColor());
    label->setText("返回返回");
    label->setClipsToBounds(true);
    window->addSubview(label);
    auto picture = host->renderScreen();
    ASSERT_NE(picture, nullptr);
    // Rows (in pixels at scale 2) that carry ink inside the label.
    int first = -1, last = -1;
    // The label spans y 100 to 114, which is rows 200 to 227 at scale 2. The scan starts ten rows
    // above and ends twelve below, so ink that escaped the clipping would be found too.
    for (int y = 190; y < 240; ++y) {
        for (int x = 20; x < 180; ++x) {
            uint32_t v = picture->pixelAt(size_t(x), size_t(y));
            // Black text on white has equal colour channels, so one byte is enough. Values under
            // 128 count as ink, which leaves out the faint edges of smoothed glyphs.
            if (((v >> 8) & 0xff) < 128) {
                // One dark pixel settles a row. first is set once, while last moves down with
                // every inked row.
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    // With no ink both values stay at -1 and the margins below would mean nothing.
    ASSERT_GE(first, 0);
    // The ink of a 15-point CJK line is about 26 pixels high here, the label 28: centred, it starts
    // and ends within a few pixels of both edges (top-aligned it would touch the top and leave the
    // bottom bare).
    EXPECT_GE(first, 200);
    EXPECT_LE(last, 227);
    // Ink on rows 201 to 226 leaves 1 above and 1 below, a difference of 0. Rows 203 to 227 leave
    // 3 and 0, which fails.
    EXPECT_LE(std::abs((first - 200) - (227 - last)), 2) << first << ".." << last;
}
