// The motion sensors in the real editor on the demo work: the editor's accelerometer (made on
// first use, 1/60 s between samples, restarted on the main queue by the panorama's start report
// whatever its flag, stopped when the editor closes) and the panorama page turning with the device.
#include "DemoEditorFixture.h"

#include <CoreMotion/CMMotionManager.h>
#include <CoreMotion/CMMotionSource.h>
#include <Edit/View/EditCellViews/RZEditGravityView.h>
#include <Foundation/Device.h>
#include <UIKit/UIScrollView.h>

using namespace demo_editor_test;

namespace {

// The editor, with the samples it is handed counted (the editor itself does nothing with them).
class SampleCountingEditor : public RZFolioEditController {
public:
    struct Sample {
        double x, y, z, t;
        std::shared_ptr<RZEditMainView> canvas;
        std::shared_ptr<RZEditBasicView> element;
    };
    std::vector<Sample> samples;
    void accelerateWithX(double x, double y, double z, double t, const std::shared_ptr<RZEditMainView>& canvas,
        const std::shared_ptr<RZEditBasicView>& element) override
    {
        samples.push_back({ x, y, z, t, canvas, element });
    }

protected:
    SampleCountingEditor() = default;
};

class EditorMotionTest : public DemoEditorFixture {
protected:
    void TearDown() override
    {
        CMMotionSource::reset();
        Device::update([](DeviceFacts& d) {
            d.hasAccelerometer = true;
            d.hasGyroscope = true;
        });
        DemoEditorFixture::TearDown();
    }
    std::shared_ptr<SampleCountingEditor> counting;
    void openCounting()
    {
        counting = makeObject<SampleCountingEditor>();
        openDemo(counting);
    }
};

TEST_F(EditorMotionTest, TheAccelerometerSamplesEverySixtiethOfASecondOnceThePanoramaStarts)
{
    openCounting();
    ASSERT_FALSE(HasFatalFailure());
    auto manager = counting->motionManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(counting->motionManager(), manager) << "made once";
    EXPECT_EQ(manager->accelerometerUpdateInterval(), 0.01666666753590107) << "1/60 as a single-precision value";
    EXPECT_FALSE(manager->isAccelerometerActive()) << "nothing starts it but the panorama's report";
    EXPECT_EQ(CMMotionSource::activeAccelerometerUpdates(), 0u);

    auto pano = element<RZEditGravityView>(Panorama);
    auto page = canvas(Panorama);
    ASSERT_TRUE(pano && page);
    CMMotionSource::setAcceleration({ 0.25, -0.9, 0.1 });
    counting->mainViewWithEditBasicViewDidStartGravity(page, pano, true);
    EXPECT_TRUE(manager->isAccelerometerActive());
    advance(1.0);
    EXPECT_NEAR(double(counting->samples.size()), 60, 1) << "one sample every 1/60 s";
    ASSERT_FALSE(counting->samples.empty());
    const auto& last = counting->samples.back();
    EXPECT_EQ(last.x, 0.25);
    EXPECT_EQ(last.y, -0.9);
    EXPECT_EQ(last.z, 0.1);
    EXPECT_EQ(last.canvas, page);
    EXPECT_EQ(last.element, std::static_pointer_cast<RZEditBasicView>(pano));
    EXPECT_GT(last.t, counting->samples.front().t);

    // A second report, whatever its flag, restarts the one listener.
    counting->samples.clear();
    counting->mainViewWithEditBasicViewDidStartGravity(page, pano, false);
    EXPECT_EQ(CMMotionSource::activeAccelerometerUpdates(), 1u);
    advance(0.5);
    EXPECT_NEAR(double(counting->samples.size()), 30, 1);

    // Closing the editor ends the updates.
    ASSERT_TRUE(host->tap(counting->backBtn));
    advance(1.0);
    EXPECT_FALSE(manager->isAccelerometerActive());
    EXPECT_EQ(CMMotionSource::activeAccelerometerUpdates(), 0u);
    const size_t after = counting->samples.size();
    advance(0.5);
    EXPECT_EQ(counting->samples.size(), after);
}

TEST_F(EditorMotionTest, WithoutAnAccelerometerNothingStarts)
{
    Device::update([](DeviceFacts& d) { d.hasAccelerometer = false; });
    openCounting();
    ASSERT_FALSE(HasFatalFailure());
    auto manager = counting->motionManager();
    EXPECT_EQ(manager->accelerometerUpdateInterval(), 0) << "the interval is set only when there is one";
    counting->mainViewWithEditBasicViewDidStartGravity(canvas(Panorama), element<RZEditGravityView>(Panorama), true);
    advance(0.5);
    EXPECT_FALSE(manager->isAccelerometerActive());
    EXPECT_TRUE(counting->samples.empty());
}

TEST_F(EditorMotionTest, ThePanoramaPageTurnsWithTheDeviceAndStopsWhenTheEditorCloses)
{
    openDemo();
    ASSERT_FALSE(HasFatalFailure());
    goTo(Panorama);
    auto pano = element<RZEditGravityView>(Panorama);
    ASSERT_TRUE(pano && pano->motionManager);
    EXPECT_TRUE(pano->motionManager->isGyroActive());
    EXPECT_NEAR(pano->shownWidth(), 2 * pano->bounds().size.height, 1e-6) << "the 2000 x 1000 panorama at the element's height";
    const double startX = pano->scrollView->contentOffset().x;
    EXPECT_EQ(startX, 0) << "centred";
    EXPECT_EQ(pano->maximumXOffset, -pano->minimumXOffset);
    EXPECT_EQ(pano->maximumXOffset, int64_t(std::trunc((pano->shownWidth() - pano->bounds().size.width) / 2)));
    // The panorama's pixels across the page, for comparing with what the turns show.
    auto row = [&] {
        auto screen = host->renderScreen();
        std::vector<uint32_t> out;
        for (double y : { 150.0, 300.0, 450.0 })
            for (double x = 50; x < 325; x += 1)
                out.push_back(screen->pixelAt(size_t(x * 2), size_t(y * 2)));
        return out;
    };
    const auto before = row();

    // Slow turns move nothing.
    host->rotateDevice(0.05, 0.5);
    advance(0.6);
    EXPECT_DOUBLE_EQ(pano->scrollView->contentOffset().x, startX);
    // A turn moves the strip the other way, by the gain, and a long one stops at the edge.
    host->rotateDevice(0.5, 0.2);
    advance(0.6);
    const double moved = pano->scrollView->contentOffset().x;
    EXPECT_LT(moved, startX);
    host->rotateDevice(3.0, 3.0);
    advance(0.6);
    EXPECT_DOUBLE_EQ(pano->scrollView->contentOffset().x, double(pano->minimumXOffset));
    const auto after = row();
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    EXPECT_GT(changed, 20u) << "the picture moved on the screen";
    host->rotateDevice(-3.0, 6.0);
    advance(0.6);
    EXPECT_DOUBLE_EQ(pano->scrollView->contentOffset().x, double(pano->maximumXOffset));

    // The editor closes: its pages leave the window and the gyroscope stops.
    ASSERT_TRUE(host->tap(editor->backBtn));
    advance(1.0);
    settle([] { return HTTPClient::activeTransfers() == 0; }, 10);
    EXPECT_FALSE(pano->motionManager && pano->motionManager->isGyroActive());
    EXPECT_EQ(CMMotionSource::activeGyroUpdates(), 0u);
}

} // namespace
