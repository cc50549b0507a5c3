// What the discover page draws, checked on rendered pictures: a tile's strip and title, and the
// banner header's dots, topic shade, round avatars and hairlines.
#include "DiscoverFixture.h"

#include <CoreGraphics/CGImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UIPageControl.h>

#include <cstdlib>

namespace {

struct RGB {
    int r, g, b;
};
RGB rgbAt(const CGImageRef& p, double xPoints, double yPoints, double scale = 2)
{
    uint32_t v = p->pixelAt(static_cast<size_t>(xPoints * scale), static_cast<size_t>(yPoints * scale));
    return { static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF) };
}
bool near(RGB a, RGB b, int tolerance = 6)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
std::string text(RGB c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); }

// What a shade of black at `alpha` over `c` gives.
RGB shaded(RGB c, double alpha) { return { static_cast<int>(c.r * (1 - alpha) + 0.5), static_cast<int>(c.g * (1 - alpha) + 0.5), static_cast<int>(c.b * (1 - alpha) + 0.5) }; }

TEST_F(DiscoverFixture, ATileShowsItsCoverWithTheDarkStripOverItsLowestSixtyPoints)
{
    showContent();
    auto work = std::make_shared<RZWorkList>();
    work->Title = "一个很长很长很长很长的作品标题";
    work->Thumbnail = picture("blue.png", 0xFF2060E0, 98, 98);
    auto cell = RZHotWorkCell::create(CGRectMake(0, 0, 98, 98));
    screen->view()->addSubview(cell);
    cell->setList(work);
    ASSERT_TRUE(runUntil([&] { return cell->imageView->image() != nullptr; }));
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->nameLabel->frame(), CGRectMake(4, 81, 90, 12));
    EXPECT_EQ(cell->imageBackView->frame(), CGRectMake(0, 38, 98, 60));
    auto p = host->renderView(cell);
    ASSERT_TRUE(p);
    const RGB cover { 0x20, 0x60, 0xE0 };
    EXPECT_TRUE(near(rgbAt(p, 50, 10), cover)) << text(rgbAt(p, 50, 10));
    EXPECT_TRUE(near(rgbAt(p, 50, 37), cover)) << text(rgbAt(p, 50, 37));
    // Under the strip: the cover darkened evenly from y 38 to the bottom.
    const RGB strip = shaded(cover, 110 / 255.0);
    for (double y : { 39.0, 60.0, 78.0, 97.0 })
        EXPECT_TRUE(near(rgbAt(p, 1, y), strip, 8)) << "y " << y << ": " << text(rgbAt(p, 1, y));
    // The title: white ink in its band, one line, cut at the tile's width.
    int white = 0;
    for (double x = 4; x < 94; x += 0.5)
        for (double y = 81; y < 93; y += 0.5) {
            RGB c = rgbAt(p, x, y);
            white += c.r > 200 && c.g > 200 && c.b > 200;
        }
    EXPECT_GT(white, 20);
    EXPECT_TRUE(near(rgbAt(p, 50, 76), strip, 8)) << "nothing drawn above the title line";
    EXPECT_EQ(cell->nameLabel->numberOfLines(), 1);
}

TEST_F(DiscoverFixture, ATileWithoutACoverShowsWhiteUnderTheStripAndAReusedTileDropsTheOldCover)
{
    showContent();
    auto cell = RZHotWorkCell::create(CGRectMake(0, 0, 98, 98));
    screen->view()->addSubview(cell);
    auto work = std::make_shared<RZWorkList>();
    work->Thumbnail = picture("red.png", 0xFFE02020, 98, 98);
    cell->setList(work);
    ASSERT_TRUE(runUntil([&] { return cell->imageView->image() != nullptr; }));
    cell->setList(std::make_shared<RZWorkList>());
    EXPECT_FALSE(cell->imageView->image()) << "cleared at once";
    cell->layoutIfNeeded();
    auto p = host->renderView(cell);
    EXPECT_TRUE(near(rgbAt(p, 50, 10), RGB { 255, 255, 255 }, 1)) << text(rgbAt(p, 50, 10));
    EXPECT_TRUE(near(rgbAt(p, 50, 90), shaded({ 255, 255, 255 }, 110 / 255.0), 8)) << text(rgbAt(p, 50, 90));
}

TEST_F(DiscoverFixture, ABrokenCoverLeavesTheTileEmpty)
{
    showContent();
    auto cell = RZHotWorkCell::create(CGRectMake(0, 0, 98, 98));
    screen->view()->addSubview(cell);
    auto work = std::make_shared<RZWorkList>();
    work->Thumbnail = server.baseURL() + "/img/no-such-cover.png";
    cell->setList(work);
    settleAnswers(0.5);
    host->advance(0.1);
    EXPECT_FALSE(cell->imageView->image());
    EXPECT_TRUE(server.requestsTo("/img/no-such-cover.png").size() <= 1u);
}

TEST_F(DiscoverFixture, TheBannerHeaderDrawsItsDotsShadeRoundAvatarsAndHairlines)
{
    // Three users with avatars of their own colour for the people strip.
    const uint32_t avatarColour = 0xFF30B060;
    const std::string avatar = picture("avatar.png", avatarColour, 80, 80);
    for (const char* name : { "甲", "乙", "丙" })
        server.addUser(name, "pw123456", name);
    publishWorks(3);
    seedBanners(3);
    seedTopics(4);
    showContent();
    // The stand-in's avatars are the default picture: point the strip at one colour to check it.
    firstLoad();
    content->setVips({ avatar, avatar, avatar });
    grid()->reloadData();
    host->advance(0.1);
    auto h = header();
    ASSERT_TRUE(h);
    ASSERT_TRUE(runUntil([&] {
        host->advance(0.01);
        for (const auto& v : h->views)
            if (auto iv = std::dynamic_pointer_cast<UIImageView>(v); iv && !iv->image())
                return false;
        return true;
    }));
    auto p = host->renderView(h);
    ASSERT_TRUE(p);
    const CGFloat B = 100, T = 148, H = 60, A = (320 - 88) / 5.0;

    // The banner b1 fills the carousel.
    EXPECT_TRUE(near(rgbAt(p, 100, 40), RGB { 0xD0, 0x40, 0x30 })) << text(rgbAt(p, 100, 40));
    // Dots: the current one in (250, 97, 67), inside the indicator's frame.
    const CGRect dots = h->pageControl->frame();
    EXPECT_NEAR(CGRectGetMaxX(dots), 320 - 10, 0.01);
    EXPECT_NEAR(CGRectGetMaxY(dots), B + 8, 0.01);
    int current = 0;
    for (double x = dots.origin.x; x < CGRectGetMaxX(dots); x += 0.5)
        for (double y = dots.origin.y; y < CGRectGetMaxY(dots); y += 0.5)
            current += near(rgbAt(p, x, y), RGB { 250, 97, 67 }, 12);
    EXPECT_GT(current, 4) << "the current dot";

    // Topic tiles: the cover under a 0.3 black shade (a corner, clear of the title).
    const RGB topic { 0x20, 0x90, 0xC0 };
    for (CGPoint corner : { CGPointMake(12, B + 53), CGPointMake(10 + T + 4 + 2, B + 51 + H + 4 + 2) })
        EXPECT_TRUE(near(rgbAt(p, corner.x, corner.y), shaded(topic, 0.3))) << text(rgbAt(p, corner.x, corner.y));
    // Between the tiles: the header's white.
    EXPECT_TRUE(near(rgbAt(p, 10 + T + 2, B + 60), RGB { 255, 255, 255 }, 2));

    // Avatars are circles: the centre shows the picture, the frame's corner the header's white.
    const CGFloat stripTop = B + 99 + 2 * H;
    const CGFloat ax = 18, ay = stripTop + 10;
    EXPECT_TRUE(near(rgbAt(p, ax + A / 2, ay + A / 2), RGB { 0x30, 0xB0, 0x60 })) << text(rgbAt(p, ax + A / 2, ay + A / 2));
    EXPECT_TRUE(near(rgbAt(p, ax + 1, ay + 1), RGB { 255, 255, 255 }, 3)) << text(rgbAt(p, ax + 1, ay + 1));
    EXPECT_TRUE(near(rgbAt(p, ax + A - 1.5, ay + A - 1.5), RGB { 255, 255, 255 }, 3));

    // Hairlines in (210, 210, 210), from x 10 to the width less 10: under "话题", atop the people
    // strip and at the bottom. Half a point wide, centred on the line: at scale 2 it covers half of
    // each of the two device rows that meet there, (210 + 255) / 2 each; a row further is white.
    auto rowColour = [&](double x, long row) {
        uint32_t v = p->pixelAt(static_cast<size_t>(x * 2), static_cast<size_t>(row));
        return RGB { static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF) };
    };
    for (double y : { B + 44, stripTop, 413 - 0.5 }) {
        const long below = static_cast<long>(y * 2);
        for (long row : { below - 1, below }) {
            EXPECT_TRUE(near(rowColour(160, row), RGB { 232, 232, 232 }, 4)) << "line at " << y << ", row " << row << ": " << text(rowColour(160, row));
            EXPECT_TRUE(near(rowColour(5, row), RGB { 255, 255, 255 }, 2)) << "line at " << y << " starts at x 10";
            EXPECT_TRUE(near(rowColour(315, row), RGB { 255, 255, 255 }, 2)) << "and ends 10 from the edge";
        }
        if (below + 1 < static_cast<long>(p->height())) {
            EXPECT_TRUE(near(rowColour(160, below + 1), RGB { 255, 255, 255 }, 2)) << "a hairline, not a band";
        }
    }
}

} // namespace
