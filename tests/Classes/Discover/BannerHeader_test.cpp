// The banner header over the discover grid: the carousel's ticks, drags and wrap-around, its timer's
// life, the reports of its taps, and the header without banners.
#include "DiscoverFixture.h"

#include <Foundation/Clock.h>
#include <Foundation/NSTimer.h>
#include <Main/Tools/RZServiceConfig.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPageControl.h>

#include <cmath>

namespace {

// Times in these tests are seconds since t0 and offsets are screen widths. The carousel's list is
// padded with a copy at either end, so the first banner rests at offset 1 and, on a real banner,
// the offset is the dot plus one.
class BannerHeader : public DiscoverFixture {
protected:
    // The discover page loaded with `banners` banners, four topics and some works; the header built
    // again at a known moment, `t0`.
    void load(int banners, int topics = 4)
    {
        // The server gets its works, banners and topics before the page is shown and loaded. A
        // negative banner count skips the seeding of banners.
        publishWorks(3);
        if (banners >= 0)
            seedBanners(banners);
        seedTopics(topics);
        showContent();
        firstLoad();
        // A failed assertion leaves only this helper, which keeps rebuild() from using a null
        // header.
        ASSERT_TRUE(header());
        rebuild();
    }
    void rebuild()
    {
        // Setting the list the header already has builds it anew, and the wait for the first
        // advance starts over. t0 is read straight afterwards, with no step of the clock in
        // between, so 6.0 s in a test means six seconds after this build.
        header()->setTopices(header()->Topices);
        t0 = currentClock().now();
    }
    void advanceTo(double t)
    {
        // The step is worked out from the clock and not from the last target, so time spent in
        // host->advance() counts too: from 5.9 a target of 6.35 advances by 0.45. The clock does
        // not run backwards, and a moment already past does nothing, so targets should ascend.
        const double d = t0 + t - currentClock().now();
        if (d > 0)
            host->advance(d);
    }
    double pageOffset() const { return header()->scrollView->contentOffset().x / W(); }
    long dot() const { return header()->pageControl->currentPage(); }

    double t0 = 0;
};

struct Tick {
    double at;        // seconds after the build
    double offset;    // carousel offset in screen widths (exact unless `near`)
    long dot;
    // Set for a sample taken in mid-slide, where `offset` is only a lower bound.
    bool near = false;
};

TEST_F(BannerHeader, ThreeBannersAdvanceFromTheFirstAndWrapThroughTheCopy)
{
    load(3);
    EXPECT_EQ(header()->bannerCount(), 3u);
    EXPECT_EQ(header()->pageControl->numberOfPages(), 3);
    // The advances fall at 6, 9, 12, 15 and 18 s, and samples 0.35 s later find the slide
    // finished. The samples at 12.27 and 12.29 lie on either side of the jump from the copy to b1.
    // The next advance still comes at 15, counted from the last advance and not from the jump.
    const Tick ticks[] = {
        { 0.0, 1, 0 },         // b1
        { 5.9, 1, 0 },         // nothing before 6.0 s
        { 6.35, 2, 1 },        // b2
        { 8.9, 2, 1 },
        { 9.35, 3, 2 },        // b3
        { 12.27, 3.9, 2, true }, // on its way to the copy of b1 (index 4); the dot stays on the last
        { 12.29, 1, 0 },       // b1 itself, silently
        { 15.35, 2, 1 },       // and on: b2
        { 18.35, 3, 2 },
    };
    for (const Tick& t : ticks) {
        advanceTo(t.at);
        if (t.near)
            EXPECT_GT(pageOffset(), t.offset) << "at " << t.at;
        else
            EXPECT_NEAR(pageOffset(), t.offset, 1e-6) << "at " << t.at;
        EXPECT_EQ(dot(), t.dot) << "at " << t.at;
    }
}

TEST_F(BannerHeader, OneBannerSlidesToItsCopyAndJumpsBackEveryThreeSeconds)
{
    load(1);
    // The banner stands between two copies of itself, while the pager counts it once.
    EXPECT_EQ(header()->items->size(), 3u);
    EXPECT_EQ(header()->pageControl->numberOfPages(), 1);
    for (double cycle : { 6.0, 9.0, 12.0 }) {
        // Each cycle slides from index 1 to the copy at index 2. The first sample is past the
        // middle of the slide, and the second, 0.09 s later, is already after the jump back.
        advanceTo(cycle + 0.2);
        EXPECT_GT(pageOffset(), 1.5) << "sliding at " << cycle;
        advanceTo(cycle + 0.29);
        EXPECT_NEAR(pageOffset(), 1, 1e-6) << "back at " << cycle;
        EXPECT_EQ(dot(), 0);
    }
}

TEST_F(BannerHeader, PaddedListAndTapsOnTheCopiesReportTheBannersTheyShow)
{
    load(3);
    // With three banners the padded list is b3, b1, b2, b3, b1.
    auto& items = *header()->items;
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0], content->Banners[2]);
    EXPECT_EQ(items[1], content->Banners[0]);
    EXPECT_EQ(items[3], content->Banners[2]);
    EXPECT_EQ(items[4], content->Banners[0]);

    struct TapCase {
        // A position in the padded list, whereas `reported` is a position in content->Banners. The
        // second is the first minus one, wrapped to 0 to 2: index 0 gives 2 and index 4 gives 0.
        long index;
        size_t reported;
    } cases[] = { { 1, 0 }, { 0, 2 }, { 4, 0 }, { 2, 1 } };
    for (const auto& c : cases) {
        // Emptied for each round, because the check below expects exactly one report.
        recorder->reports.clear();
        // Puts a copy at rest under the tap, which the carousel itself would leave again at once.
        header()->scrollView->setContentOffset(CGPointMake(c.index * W(), 0));
        host->advance(0.1);
        host->tap(CGPointMake(W() / 2, 64 + 50));
        host->advance(0.5);
        ASSERT_EQ(recorder->whats(), std::vector<std::string> { "banner" }) << "index " << c.index;
        EXPECT_EQ(recorder->reports[0].banner, content->Banners[c.reported]) << "index " << c.index;
        EXPECT_EQ(recorder->reports[0].sender, std::static_pointer_cast<UIView>(header())) << "the banner header is the sender";
    }
}

struct TypeCase {
    int64_t type;
    bool opens;
};

class BannerTypes : public DiscoverFixture, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(BannerTypes, EveryTypeIsReportedAsSentAndOnlyThreeOpenSomething)
{
    const TypeCase& c = GetParam();
    auto work = publishWorks(1);
    // Address and work are the same for each case and only Type varies, so a difference in what
    // the banner opens comes from its type.
    server.setDiscoverBanners(Json::array({ Json { { "Thumbnail", picture("b.png", 0xFF808080) }, { "Type", c.type },
        { "Url", RZServiceConfig::mainBase() + "/Banner/Work" }, { "WorkId", work[0] } } }));
    showContent();
    firstLoad();
    host->advance(0.2);
    host->tap(CGPointMake(W() / 2, 64 + 50));
    host->advance(0.5);
    ASSERT_EQ(recorder->whats(), std::vector<std::string> { "banner" });
    const auto& banner = recorder->reports[0].banner;
    EXPECT_EQ(banner->Type, c.type);
    // Type 5 arrives and is reported as 5, not turned into a known type; it just opens nothing.
    EXPECT_EQ(banner->opensSomething(), c.opens);
    EXPECT_EQ(banner->WorkId, work[0]);
    if (c.type == RZBannerTypeWork) {
        ASSERT_TRUE(banner->Work) << "a work banner carries its work";
        EXPECT_EQ(banner->Work->ID, work[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, BannerTypes,
    ::testing::Values(TypeCase { 0, true }, TypeCase { 1, true }, TypeCase { 2, true }, TypeCase { 5, false }),
    [](const auto& info) { return "type" + std::to_string(info.param.type); });

TEST_F(BannerHeader, ADragHoldsTheCarouselAndTheNextAdvanceComesThreeSecondsAfterItSettles)
{
    load(3);
    // One second before the first advance, so that it falls due while the finger is down.
    advanceTo(5.0);
    const CGFloat y = 64 + 50;
    int finger = host->touchDown(CGPointMake(200, y));
    host->advance(0.05);
    // Five steps of 6 points, 30 in all: enough to count as a drag, too little to turn the page.
    for (int i = 1; i <= 5; ++i) {
        host->touchMove(finger, CGPointMake(200 - 6 * i, y));
        host->advance(0.05);
    }
    ASSERT_TRUE(header()->scrollView->isDragging());
    // myTimer is a weak pointer, so an empty lock() means that the timer itself is gone, not just
    // paused.
    EXPECT_FALSE(header()->myTimer.lock()) << "a drag stops the timer";
    // Held past the moment of the advance: nothing moves the carousel under the finger.
    const double held = pageOffset();
    advanceTo(7.5);
    EXPECT_NEAR(pageOffset(), held, 1e-6);
    host->touchUp(finger);
    // The short drag settles back on b1; the timer starts again where the deceleration ends.
    for (int i = 0; i < 100 && !header()->myTimer.lock(); ++i)
        host->advance(0.02);
    ASSERT_TRUE(header()->myTimer.lock()) << "running again from the end of the deceleration";
    // Taken up to 0.02 s after the real restart, the step of the loop above. The limits 2.9 and
    // 3.35 leave room for that.
    const double settled = currentClock().now();
    EXPECT_NEAR(pageOffset(), 1, 1e-6);
    host->advance(2.9);
    EXPECT_NEAR(pageOffset(), 1, 1e-6);
    // Another 0.45 s, up to 3.35 s after settling. The restart waits three seconds and not the six
    // of a fresh build.
    host->advance(3.35 - (currentClock().now() - settled));
    EXPECT_NEAR(pageOffset(), 2, 1e-6);
}

TEST_F(BannerHeader, ASwipeToTheCopyOfTheLastBannerEndsOnTheRealLastBanner)
{
    load(3);
    advanceTo(1.0);
    // The finger moves to the right, so the carousel goes down from b1 at index 1 to the copy of
    // b3 at index 0. Once it stops there, the offset changes to index 3, which shows the same
    // picture.
    host->pan(CGPointMake(40, 64 + 50), CGPointMake(300, 64 + 50), 0.15, 6);
    // Time enough to settle, but less than the three seconds until the next advance.
    host->advance(1.5);
    EXPECT_NEAR(pageOffset(), 3, 1e-6) << "index 0 is a copy: the deceleration ends on b3 at n·W";
    EXPECT_EQ(dot(), 2);
}

TEST_F(BannerHeader, ScrollingTheWorksGridDoesNotHoldUpTheAdvances)
{
    load(3);
    advanceTo(5.5);
    // A finger drags the grid (tracking mode) across the moment of the advance.
    int finger = host->touchDown(CGPointMake(160, 400));
    host->advance(0.05);
    // Twenty moves keep the finger down from 5.5 s to 6.5 s, across the advance at 6.0 s. A timer
    // registered only for the run loop's default mode would not fire while a touch is tracked.
    for (int i = 1; i <= 20; ++i) {
        host->touchMove(finger, CGPointMake(160, 400 - 3 * i));
        advanceTo(5.5 + 0.05 * i);
    }
    advanceTo(6.4);
    EXPECT_TRUE(grid()->isDragging());
    EXPECT_NEAR(pageOffset(), 2, 1e-6);
    host->touchUp(finger);
}

TEST_F(BannerHeader, TheTimerStopsWhenTheHeaderLeavesItsWindowAndResumesWhenItReturns)
{
    load(3);
    advanceTo(6.5);
    ASSERT_TRUE(header()->myTimer.lock());
    // The header is held so that it outlives its removal from the screen. The timer is held only
    // weakly, since a strong reference would keep it alive and hide its release.
    auto kept = header();
    std::weak_ptr<NSTimer> timer = kept->myTimer;
    content->removeFromSuperview();
    EXPECT_FALSE(timer.lock()) << "the run loop let go of it";
    EXPECT_FALSE(kept->startPending());
    const double offset = kept->scrollView->contentOffset().x;
    // Longer than three advances would take, so a timer still running would show.
    host->advance(10);
    EXPECT_DOUBLE_EQ(kept->scrollView->contentOffset().x, offset) << "a hidden carousel does not scroll";

    // Coming back starts the long wait again: nothing has moved after 5.9 s, and by 6.4 s the
    // carousel is one page further.
    screen->view()->addSubview(content);
    EXPECT_TRUE(kept->startPending());
    host->advance(5.9);
    EXPECT_DOUBLE_EQ(kept->scrollView->contentOffset().x, offset);
    host->advance(0.5);
    EXPECT_NEAR(kept->scrollView->contentOffset().x, offset + W(), 1e-6);
}

TEST_F(DiscoverFixture, AHeaderThatGoesTakesItsTimerWithIt)
{
    auto banner = std::make_shared<RZBanner>();
    auto h = RZHotWorkBanerView::create(CGRectMake(0, 0, 320, 413));
    // Both entries are the same banner object. After these calls the timer runs, although the
    // header was never put into a window.
    h->setItems(std::vector<std::shared_ptr<RZBanner>> { banner, banner });
    h->setTopices({});
    h->updateScrollView();
    std::weak_ptr<NSTimer> timer = h->myTimer;
    ASSERT_TRUE(timer.lock());
    std::weak_ptr<RZHotWorkBanerView> weak = h;
    // This was the only strong reference. A timer that owned its target, as an NSTimer usually
    // does, would keep the header alive, and both checks below would fail.
    h.reset();
    EXPECT_FALSE(weak.lock()) << "the timer holds the header only weakly";
    EXPECT_FALSE(timer.lock());
    host->advance(10); // nothing left to fire at
}

struct NoBannersCase {
    const char* name;
    int banners; // -1: no list sent at all
};

class NoBanners : public BannerHeader, public ::testing::WithParamInterface<NoBannersCase> {};

TEST_P(NoBanners, LeaveTheHeaderTransparentWithoutPicturesOrTimer)
{
    // Works and topics are there as usual; only the banners are missing, so an empty header can
    // have no other cause.
    publishWorks(3);
    seedTopics();
    if (GetParam().banners < 0)
        server.failNext("/dataflow/hot", orchid::Fault::body(R"({"code":200,"message":"ok","data":{"works":[],"topic":[]}})"));
    else
        server.setDiscoverBanners(Json::array());
    showContent();
    firstLoad(0);
    auto h = header();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->alpha(), 0);
    EXPECT_FALSE(h->items);
    EXPECT_TRUE(h->scrollView->subviews().empty());
    EXPECT_EQ(h->pageControl->numberOfPages(), 0);
    EXPECT_FALSE(h->startPending());
    EXPECT_FALSE(h->myTimer.lock());
    // Past the 6.0 s at which a carousel with banners would first move.
    host->advance(10);
    EXPECT_DOUBLE_EQ(h->scrollView->contentOffset().x, 0);
    // Taps on its area reach nothing of it.
    for (CGPoint p : { CGPointMake(160, 64 + 50), CGPointMake(160, 64 + 160), CGPointMake(300, 64 + 120) }) {
        host->tap(p);
        host->advance(0.4);
    }
    EXPECT_TRUE(recorder->reports.empty());
    auto layout = std::dynamic_pointer_cast<UICollectionViewFlowLayout>(grid()->collectionViewLayout());
    EXPECT_DOUBLE_EQ(layout->headerReferenceSize.height, 413) << "the grid still reserves the header's height";
}

INSTANTIATE_TEST_SUITE_P(Lists, NoBanners, ::testing::Values(NoBannersCase { "none", -1 }, NoBannersCase { "empty", 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BannerHeader, ABannerWhosePictureIsMissingShowsNothingAndStillReportsItsTap)
{
    publishWorks(1);
    const std::string missing = server.baseURL() + "/img/no-such-banner.png";
    server.setDiscoverBanners(Json::array({ Json { { "Thumbnail", missing }, { "Type", 0 }, { "Url", server.baseURL() + "/main/1" } },
        Json { { "Thumbnail", picture("b.png", 0xFF808080) }, { "Type", 0 }, { "Url", server.baseURL() + "/main/2" } } }));
    showContent();
    firstLoad();
    settleAnswers(0.5);
    host->advance(0.2);
    // Two banners give four picture views: copy of the second, first, second, copy of the first.
    // Index 1 is therefore the missing picture and index 2 the good one.
    auto pictures = header()->scrollView->subviews();
    ASSERT_EQ(pictures.size(), 4u);
    auto first = std::dynamic_pointer_cast<UIImageView>(pictures[1]);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->image()) << "a failed load leaves the picture empty";
    EXPECT_TRUE(std::dynamic_pointer_cast<UIImageView>(pictures[2])->image());
    // The carousel rests at index 1, so this tap meets the banner without a picture.
    host->tap(CGPointMake(W() / 2, 64 + 50));
    host->advance(0.5);
    ASSERT_EQ(recorder->whats(), std::vector<std::string> { "banner" });
    EXPECT_EQ(recorder->reports[0].banner->Url.value_or(""), server.baseURL() + "/main/1");
    // One load per picture view showing it (the banner and its copy), nothing more.
    EXPECT_LE(server.requestsTo("/img/no-such-banner.png").size(), 2u);
}

TEST_F(BannerHeader, ATopicTapSendsItsPageParametersWithThePagerAsSender)
{
    load(3);
    // Both lengths follow from the screen width. The tap point adds up from the left as margin 10,
    // one column, gap 4 and half a column; from the top as 64, the banner's 100, 51 down to the
    // first row, one row, gap 4 and half a row.
    const CGFloat T = RZHotWorkBanerView::topicSize(W()).width, H = RZHotWorkBanerView::topicSize(W()).height;
    // The fourth topic: column 1, row 1.
    host->tap(CGPointMake(10 + T + 4 + T / 2, 64 + 100 + 51 + H + 4 + H / 2));
    host->advance(0.5);
    ASSERT_EQ(recorder->whats(), std::vector<std::string> { "topic" });
    const auto& r = recorder->reports[0];
    // The sender here is the content view, while a banner tap names the header.
    EXPECT_EQ(r.sender, std::static_pointer_cast<UIView>(content));
    ASSERT_TRUE(r.prame);
    EXPECT_EQ(JSON::stringOr(r.prame->json(), "ApiUrl"), RZServiceConfig::mainBase() + "/dataflow/topicWorks");
    EXPECT_EQ(JSON::integerOr(r.prame->json(), "TopicId", 0), 73);
    // The ID has to travel as a JSON number, not as digits in a string.
    EXPECT_TRUE(r.prame->objectForKey("TopicId")->is_number());
    auto topic = RZHotworkTopic::topicInPrame(*r.prame);
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->Id, 73);
    // Title() puts the # signs around the name, while the record below keeps the bare text.
    EXPECT_EQ(topic->Title().value_or(""), "#旅行#");
    EXPECT_EQ(r.prame->objectForKey("Topic")->value("Title", ""), "旅行") << "the record travels unwrapped";
}

TEST_F(BannerHeader, FourTopicsFillTwoRowsWithTheirWrappedTitles)
{
    load(3);
    std::vector<std::string> titles;
    // The list mixes several kinds of views, and the cast picks out the labels. Only the presence
    // of the texts is checked, not their order or number.
    for (const auto& v : header()->views)
        if (auto label = std::dynamic_pointer_cast<UILabel>(v))
            titles.push_back(label->text().value_or(""));
    for (const char* t : { "#春游#", "#美食#", "#萌宠#", "#旅行#", "话题", "达人推荐", "今日热门" })
        EXPECT_NE(std::find(titles.begin(), titles.end(), t), titles.end()) << t;
}

TEST_F(BannerHeader, TheAllButtonsSitOnTheScreensRightEdgeWithTheArrowAfterTheTitle)
{
    load(3);
    // The button's size is given for a screen 320 wide and scales with it; the gap of 2 before the
    // arrow does not.
    const CGFloat s = W() / 320;
    int buttons = 0;
    for (const auto& v : header()->views)
        if (auto button = std::dynamic_pointer_cast<UIButton>(v)) {
            ++buttons;
            // The frames of title and arrow are read below and are only right once the button has
            // been laid out.
            button->layoutIfNeeded();
            EXPECT_NEAR(CGRectGetMaxX(button->frame()), W(), 1e-6);
            EXPECT_NEAR(button->frame().size.width, 55 * s, 1e-6);
            EXPECT_NEAR(button->frame().size.height, 28 * s, 1e-6);
            EXPECT_EQ(button->titleLabel()->text().value_or(""), "全部");
            ASSERT_TRUE(button->imageView()->image()) << "more_topic_right";
            EXPECT_NEAR(button->imageView()->frame().origin.x, CGRectGetMaxX(button->titleLabel()->frame()) + 2, 0.01);
            EXPECT_LE(CGRectGetMaxX(button->imageView()->frame()), button->bounds().size.width);
        }
    // Without this count the test would also pass with no button found, as the loop would check
    // nothing.
    EXPECT_EQ(buttons, 2);
}

TEST_F(BannerHeader, EveryTapOnThePeopleRowAsksForMorePeopleAndTheTopicAllForMoreTopics)
{
    load(3);
    // Only the banner's height scales with the width; the distances to the headings and to the
    // strip are fixed, and the two topic rows add 2 * H. At a width of 320 the topic button is
    // tapped at 64 + 100 + 27.5 = 191.5.
    const CGFloat s = W() / 320, B = 100 * s, H = RZHotWorkBanerView::topicSize(W()).height;
    const CGFloat stripTop = 64 + B + 99 + 2 * H;
    struct Where {
        const char* name;
        CGPoint at;
        const char* what;
    } taps[] = {
        { "topic 全部", CGPointMake(W() - 20, 64 + B + 20 + 7.5), "moreTopics" },
        { "people 全部", CGPointMake(W() - 20, 64 + B + 75 + 2 * H + 7.5), "morePople" },
        { "an avatar", CGPointMake(18 + 10, stripTop + 10 * s + 10), "morePople" },
        { "the strip's empty end", CGPointMake(W() - 5, stripTop + 60 * s), "morePople" },
    };
    for (const auto& t : taps) {
        // Cleared so that each tap is judged by its own single report.
        recorder->reports.clear();
        host->tap(t.at);
        host->advance(0.5);
        EXPECT_EQ(recorder->whats(), std::vector<std::string> { t.what }) << t.name;
    }
}

TEST_F(BannerHeader, TheHeadersHeightDoesNotDependOnItsLists)
{
    // The banner count comes from the topic count, topics % 3 + 1: 0 topics go with one banner, 2
    // with three and 6 with one.
    for (int topics : { 0, 2, 6 }) {
        // Emptied first, so topics of the previous round do not carry over into this one.
        server.setDiscoverTopics(Json::array());
        seedTopics(topics);
        load(topics % 3 + 1, topics);
        EXPECT_DOUBLE_EQ(header()->frame().size.height, 413) << topics << " topics";
        // The old window and content are taken away before the next round shows its own.
        if (window)
            window->setHidden(true);
        content->removeFromSuperview();
    }
}

} // namespace
