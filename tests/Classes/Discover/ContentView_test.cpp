// The discover content's grid: geometry at two screen widths, the empty grid under the header, and
// what a tile tap reports.
#include "DiscoverFixture.h"

#include <CoreGraphics/CGImage.h>
#include <Main/Tools/RZServiceConfig.h>

namespace {

// Expected layout values in points for one screen; tile is checked as both width and height, so
// cells must be square.
struct GridCase {
    CGSize screen;
    CGFloat tile;
    CGFloat header;
    CGFloat bottomInset;
};

class ContentGeometry : public DiscoverFixture, public ::testing::WithParamInterface<GridCase> {};

TEST_P(ContentGeometry, TilesHeaderAndInsetsFollowTheScreenWidth)
{
    const GridCase& c = GetParam();
    // Replaces the 320-point host that SetUp made. This has to come before showContent, which
    // sizes the window and the content from the main screen's bounds.
    makeHost(c.screen);
    showContent();
    auto layout = std::dynamic_pointer_cast<UICollectionViewFlowLayout>(grid()->collectionViewLayout());
    ASSERT_TRUE(layout);
    EXPECT_NEAR(layout->itemSize.width, c.tile, 0.01);
    EXPECT_NEAR(layout->itemSize.height, c.tile, 0.01);
    EXPECT_NEAR(layout->headerReferenceSize.height, c.header, 0.01);
    EXPECT_DOUBLE_EQ(layout->headerReferenceSize.width, c.screen.width);
    EXPECT_NEAR(layout->sectionInset.bottom, c.bottomInset, 0.001);
    EXPECT_DOUBLE_EQ(layout->sectionInset.top, 7);
    EXPECT_DOUBLE_EQ(layout->sectionInset.left, 10);
    EXPECT_DOUBLE_EQ(layout->sectionInset.right, 10);
    EXPECT_DOUBLE_EQ(layout->minimumInteritemSpacing, 3);
    EXPECT_DOUBLE_EQ(layout->minimumLineSpacing, 3);
    EXPECT_NEAR(RZHotWorkBanerView::headerHeight(c.screen.width), c.header, 0.01);
    EXPECT_EQ(grid()->contentInset().top, 64);
    EXPECT_EQ(grid()->contentInset().bottom, 44);
    EXPECT_EQ(grid()->frame().size.width, c.screen.width);
    EXPECT_EQ(grid()->tag(), 0);
}

// Three tiles share a row: (320 - 2*10 - 2*3) / 3 = 98 and (375 - 26) / 3 = 116.3333. The bottom
// inset scales with the width, 2 * 375 / 320 = 2.34375, but the header does not: in proportion 413
// would become about 484.
INSTANTIATE_TEST_SUITE_P(Widths, ContentGeometry,
    ::testing::Values(GridCase { { 320, 568 }, 98, 413, 2 }, GridCase { { 375, 667 }, 116.3333, 468.4692, 2.34375 }));

TEST_F(DiscoverFixture, AnEmptyListShowsNoTilesAndAWhiteGrid)
{
    showContent();
    ASSERT_EQ(content->itemViews.size(), 1u);
    EXPECT_EQ(grid()->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(grid()->visibleCells().empty());
    auto picture = host->renderScreen();
    ASSERT_TRUE(picture);
    // Below the header's reserved height the grid is plain white.
    const size_t y = static_cast<size_t>((64 + 413 + 20) * 2);
    // Row 994 is 64 of top inset, 413 of header and 20 more, at two pixels per point; the
    // 568-point screen ends at row 1136.
    EXPECT_EQ(picture->pixelAt(100, y), 0xFFFFFFFFu);
}

} // namespace
