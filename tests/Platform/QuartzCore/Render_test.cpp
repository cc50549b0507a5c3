// Pixels of layer trees drawn by the renderer.
#include "support/FolioTest.h"

#include <CoreGraphics/CGContext.h>
#include <QuartzCore/QuartzCore.h>

#include <cmath>
#include <fstream>

namespace {

CGColorRef rgb(double r, double g, double b, double a = 1) { return CGColorCreateGenericRGB(r, g, b, a); }

struct Pixel {
    int r, g, b, a;
};

Pixel at(const CGImageRef& image, double x, double y)
{
    uint32_t p = image->pixelAt(size_t(x), size_t(y));
    return { int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), int(p >> 24) };
}

void save(const CGImageRef& image, const std::string& name)
{
    std::ofstream("/tmp/" + name, std::ios::binary) << CGImageEncodePNG(image);
}

std::shared_ptr<CALayer> box(CGRect frame, CGColorRef color)
{
    auto l = CALayer::layer();
    l->setFrame(frame);
    l->setBackgroundColor(std::move(color));
    return l;
}

class RenderTest : public FolioTest {};

} // namespace

TEST_F(RenderTest, BackgroundCornersBorderAndClipAtScaleTwo)
{
    auto root = box(CGRectMake(0, 0, 100, 100), rgb(1, 1, 1));
    auto card = box(CGRectMake(10, 10, 80, 80), rgb(0, 0, 1));
    card->setCornerRadius(20);
    card->setBorderWidth(4);
    card->setBorderColor(rgb(1, 0, 0));
    card->setMasksToBounds(true);
    // A child hanging out of the card is clipped by its rounded bounds.
    card->addSublayer(box(CGRectMake(40, 40, 80, 80), rgb(0, 1, 0)));
    root->addSublayer(card);
    auto image = CARenderer::renderToImage(*root, 2);
    save(image, "folio-render-basic.png");
    ASSERT_EQ(image->width(), 200u);
    ASSERT_EQ(image->height(), 200u);
    Pixel corner = at(image, 2 * 12, 2 * 12);  // outside the rounded corner
    EXPECT_EQ(corner.r, 255);
    EXPECT_EQ(corner.b, 255);
    Pixel border = at(image, 2 * 50, 2 * 11);  // inside the 4-pt border at the top
    EXPECT_GT(border.r, 200);
    EXPECT_LT(border.b, 60);
    Pixel inner = at(image, 2 * 30, 2 * 30);
    EXPECT_EQ(inner.b, 255);
    Pixel child = at(image, 2 * 70, 2 * 70);
    EXPECT_EQ(child.g, 255);
    Pixel clipped = at(image, 2 * 95, 2 * 95);  // the child past the card: clipped away
    EXPECT_EQ(clipped.r, 255);
    EXPECT_EQ(clipped.g, 255);
    EXPECT_EQ(clipped.b, 255);
}
