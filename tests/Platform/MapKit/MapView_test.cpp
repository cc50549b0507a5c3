// The map view against the local stand-in's map service: the picture of a centre and zoom (decoded
// and drawn), a pan and a pinch fetching again, the reverse look-up, a failed fetch; and the map
// service's own answers.
#include "support/FolioTest.h"

#include <CoreGraphics/CGImage.h>
#include <Foundation/NSData.h>
#include <Host/HeadlessHost.h>
#include <MapKit/MapView.h>
#include <Network/HTTPClient.h>
#include <OrchidLocal.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIWindow.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// Pixels are laid out as 0xAARRGGBB: 0xffff0000 gives 255 for red and 0 for the other two.
uint32_t red(uint32_t p) { return (p >> 16) & 0xff; }
uint32_t green(uint32_t p) { return (p >> 8) & 0xff; }
uint32_t blue(uint32_t p) { return p & 0xff; }

class MapViewTest : public FolioTest {
protected:
    // The server must run first, because its configuration supplies the map address, and that
    // address must be set before the map view exists and can ask for a picture.
    void SetUp() override
    {
        FolioTest::SetUp();
        ASSERT_GT(server.start(), 0);
        MapKitService::setBaseURL(server.serviceConfiguration()["map"].get<std::string>());
        host = std::make_unique<HeadlessHost>(HostOptions { CGSizeMake(375, 667), 2, false });
        window = UIWindow::create(CGRectMake(0, 0, 375, 667));
        map = MapView::create(CGRectMake(0, 100, 300, 200));
        window->addSubview(map);
        window->makeKeyAndVisible();
        host->drain();
    }
    void TearDown() override
    {
        map.reset();
        window.reset();
        host.reset();
        // The condition is never true, so this simply runs the loop for 0.05 s and gives
        // outstanding callbacks a chance to finish before the server stops.
        runUntil([] { return false; }, 0.05);
        server.stop();
        // Drops the address of the stopped server, so that later tests do not use it.
        MapKitService::setBaseURL(std::nullopt);
        FolioTest::TearDown();
    }
    // Waits until at least n pictures have loaded in all and no fetch is under way. n counts from
    // the start of the test, so each fetch waits for one more. Gives up with false after 10
    // seconds.
    bool waitForPictures(size_t n) { return runUntil([&] { return map->picturesLoaded() >= n && !map->isLoading(); }, 10); }
    // In window coordinates: the map starts at (0, 100) and measures 300x200, so its middle is
    // (150, 200).
    CGPoint centre() const { return CGPointMake(150, 200); }
    // Writes the picture as a PNG to the directory named by the environment variable, or to the
    // test's own directory when it is unset or empty.
    void keep(CGImageRef picture, const std::string& name)
    {
        const char* dir = std::getenv("FOLIO_MOTION_SHOTS");
        const std::filesystem::path out = (dir && *dir ? std::filesystem::path(dir) : tempDir) / name;
        std::filesystem::create_directories(out.parent_path());
        NSData::writeToFile(CGImageEncodePNG(picture), out.string());
    }

    // Declared first and therefore destroyed last, after the views that send requests to it.
    orchid::OrchidLocal server;
    std::unique_ptr<HeadlessHost> host;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<MapView> map;
};

TEST_F(MapViewTest, ThePictureOfACentreAndZoom)
{
    EXPECT_EQ(MapKitService::baseURL(), server.baseURL() + "/map");
    map->setRegion({ 30.25, 120.155 }, 15);
    ASSERT_TRUE(waitForPictures(1));
    auto seen = server.lastRequestTo("/static");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->method, "GET");
    // The region is given as latitude and longitude, but the service takes longitude first, with
    // six decimals.
    EXPECT_EQ(seen->param("center"), "120.155000,30.250000");
    EXPECT_EQ(seen->param("zoom"), "16") << "one level up for the screen's two pixels per point";
    // 300x200 points at two pixels per point.
    EXPECT_EQ(seen->param("size"), "600x400");
    auto picture = map->mapImageView()->image();
    ASSERT_TRUE(picture);
    // The 600x400 picture counts as scale 2, so its size in points is that of the view again.
    EXPECT_EQ(picture->size(), CGSizeMake(300, 200));

    host->advance(0.1);
    auto shot = host->renderView(map);
    keep(shot, "map-view.png");
    // Takes points within the map view and reads the pixel there: (110, 100) becomes (220, 200).
    auto at = [&](double x, double y) { return shot->pixelAt(size_t(x * 2), size_t(y * 2)); };
    // West of the centre along 中山路 the road is white; the land beside it is not.
    EXPECT_EQ(red(at(110, 100)), 255u);
    EXPECT_EQ(blue(at(110, 100)), 255u);
    // 15 points further down lies land, so the white above is the road and not an empty picture.
    EXPECT_NE(at(110, 115), at(110, 100));
    // The pin stands on the centre: red just above it.
    const uint32_t pin = at(150, 100 - 12);
    EXPECT_GT(red(pin), 200u);
    EXPECT_LT(green(pin), 80u);
}

TEST_F(MapViewTest, APanFetchesTheNewCentre)
{
    map->setRegion({ 30.25, 120.155 }, 15);
    ASSERT_TRUE(waitForPictures(1));
    // The finger drags the map 100 points to the left and 50 up: the centre moves east and south.
    host->pan(centre(), CGPointMake(centre().x - 100, centre().y - 50), 0.4, 12);
    ASSERT_TRUE(waitForPictures(2));
    // At zoom z the world is 256 * 2^z points wide. At 15 that is 8,388,608 points over 360
    // degrees, about 23,302 per degree of longitude.
    const double perLng = 256.0 * std::pow(2.0, 15) / 360.0;
    // The Mercator projection stretches latitude by 1 / cos(latitude): at 30.25 degrees that makes
    // about 26,975 points per degree.
    const double perLat = perLng / std::cos(30.25 * 3.14159265358979323846 / 180);
    const auto c = map->centerCoordinate();
    // The pan starts moving after its first 10 points: the translation it reports is what it moved.
    EXPECT_GT(c.longitude, 120.155 + 80 / perLng);
    EXPECT_LT(c.longitude, 120.155 + 101 / perLng);
    EXPECT_LT(c.latitude, 30.25 - 35 / perLat);
    // One request for the region and one for the whole drag: the moves in between must not fetch.
    EXPECT_EQ(server.requestsTo("/static").size(), 2u);
    auto seen = server.lastRequestTo("/static");
    char expected[64];
    // Formats the centre the map now holds the way the request does, so the picture asked for
    // belongs to exactly that centre.
    std::snprintf(expected, sizeof expected, "%.6f,%.6f", c.longitude, c.latitude);
    EXPECT_EQ(seen->param("center"), std::string(expected));
    EXPECT_EQ(map->mapImageView()->transform(), CGAffineTransformIdentity) << "the new picture is shown where it belongs";
}

TEST_F(MapViewTest, APinchChangesTheZoomAndFetchesAgain)
{
    map->setRegion({ 30.25, 120.155 }, 15);
    ASSERT_TRUE(waitForPictures(1));
    host->pinch(centre(), 40, 90, 0.4, 12);
    ASSERT_TRUE(waitForPictures(2));
    // The spread grows from 40 to 90 points, a factor of 2.25. A level doubles the scale, and
    // log2(2.25) is about 1.17, so the zoom rises by one, from 15 to 16.
    EXPECT_EQ(map->zoomLevel(), 16);
    // The request again asks for one level more than the map's own zoom.
    EXPECT_EQ(server.lastRequestTo("/static")->param("zoom"), "17");
    host->pinch(centre(), 120, 30, 0.4, 12);
    ASSERT_TRUE(waitForPictures(3));
    // From 120 to 30 points is a quarter, which is two levels down from 16.
    EXPECT_EQ(map->zoomLevel(), 14);
    // The limits hold.
    map->setZoomLevel(40);
    EXPECT_EQ(map->zoomLevel(), MapView::kMaximumZoom);
    map->setZoomLevel(-3);
    EXPECT_EQ(map->zoomLevel(), MapView::kMinimumZoom);
}

TEST_F(MapViewTest, TheCentreIsLookedUpAsAnAddress)
{
    map->setRegion({ 30.2519, 120.1586 }, 16);
    std::optional<MKPlacemark> found;
    std::optional<NSError> failed;
    bool done = false;
    map->reverseGeocodeCenter([&](const std::optional<MKPlacemark>& p, const std::optional<NSError>& e) {
        found = p;
        failed = e;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }, 10));
    ASSERT_TRUE(found);
    EXPECT_FALSE(failed);
    EXPECT_EQ(found->name, "市图书馆");
    EXPECT_EQ(found->address, "镜城市中山路36号");
    // The longitude is the place's own, not the 120.1586 that was asked for. The 0.0001 degree
    // between them is roughly 10 metres here.
    EXPECT_DOUBLE_EQ(found->coordinate.longitude, 120.1585);
    EXPECT_LT(found->distance, 20);
    EXPECT_EQ(server.lastRequestTo("/geocode")->param("location"), "120.158600,30.251900");

    // The service down: an error, no place.
    server.failNext("/geocode", orchid::Fault::status(503));
    // Must be cleared, or the wait below would end at once with the first answer. found still
    // holds the library, so the handler has to overwrite it with nothing.
    done = false;
    map->reverseGeocodeCenter([&](const std::optional<MKPlacemark>& p, const std::optional<NSError>& e) {
        found = p;
        failed = e;
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }, 10));
    EXPECT_FALSE(found);
    EXPECT_TRUE(failed);
}

TEST_F(MapViewTest, AFailedPictureKeepsTheOneShown)
{
    map->setRegion({ 30.25, 120.155 }, 15);
    ASSERT_TRUE(waitForPictures(1));
    // Kept to check that the very same image object is still shown after the failure.
    auto first = map->mapImageView()->image();
    std::optional<NSError> reported;
    bool told = false;
    // Set after the first picture has arrived, so that told reports the fetch that fails.
    map->regionDidChange = [&](MapView&, const std::optional<NSError>& e) {
        reported = e;
        told = true;
    };
    // The request itself succeeds but its body cannot be decoded, so this tests the decoding step
    // and not the connection.
    server.failNext("/static", orchid::Fault::body("not a picture"));
    map->setZoomLevel(16);
    ASSERT_TRUE(runUntil([&] { return told; }, 10));
    EXPECT_TRUE(reported);
    EXPECT_EQ(map->mapImageView()->image(), first);
    // A picture that could not be decoded is not counted as loaded.
    EXPECT_EQ(map->picturesLoaded(), 1u);
}

// Talks to the service over HTTP without a map view, so it starts its own server. Zoom and size
// may be left out; a centre that is no number, a zoom, size or latitude out of range and an empty
// location each give 400.
TEST(MapService, AnswersAndRefusals)
{
    orchid::OrchidLocal server;
    ASSERT_GT(server.start(), 0);
    struct Case {
        std::string target;
        int status;
        std::string contentType;
    } cases[] = {
        { "/map/static?center=120.155,30.25&zoom=15&size=320x240", 200, "image/png" },
        { "/map/static?center=120.155,30.25", 200, "image/png" },
        { "/map/static?center=east,30.25&zoom=15", 400, "application/json" },
        { "/map/static?center=120.155,30.25&zoom=25", 400, "application/json" },
        { "/map/static?center=120.155,30.25&size=5000x10", 400, "application/json" },
        { "/map/static?center=120.155,95&zoom=15", 400, "application/json" },
        { "/map/geocode?location=120.150,30.244", 200, "application/json" },
        { "/map/geocode?location=", 400, "application/json" },
        { "/map/tiles", 404, "" },
    };
    for (const auto& c : cases) {
        HTTPRequest request;
        request.url = server.baseURL() + c.target;
        std::optional<HTTPResult> got;
        HTTPClient::send(request, [&](const HTTPResult& r) { got = r; });
        // The answer arrives through the main run loop, so the loop has to run here while the test
        // waits.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return got.has_value(); }, 10)) << c.target;
        ASSERT_TRUE(got->response) << c.target;
        EXPECT_EQ(got->response->statusCode, c.status) << c.target;
        // An empty type means the case does not check the header, as for the unknown path.
        if (!c.contentType.empty()) {
            // Searches within the header, so a parameter after the type, such as a charset, does
            // not matter.
            EXPECT_NE(got->response->valueForHTTPHeaderField("Content-Type").value_or("").find(c.contentType), std::string::npos) << c.target;
        }
        if (c.contentType == "image/png" && c.status == 200) {
            auto picture = UIImage::imageWithData(got->response->body);
            ASSERT_TRUE(picture) << c.target;
            // Holds for the 320 points asked for and for the default size when none is given.
            EXPECT_GE(picture->size().width, 300);
        }
    }
    // The nearest place, whatever the distance.
    HTTPRequest far;
    far.url = server.baseURL() + "/map/geocode?location=121.0,31.0";
    std::optional<HTTPResult> got;
    HTTPClient::send(far, [&](const HTTPResult& r) { got = r; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return got.has_value(); }, 10));
    auto answer = JSON::parse(got->response->body);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["name"], "东门市场");
    // The point lies about 0.75 degrees north of the map's centre used above, more than 80 km, so
    // even the nearest place is beyond 50,000 metres.
    EXPECT_GT((*answer)["distance"].get<double>(), 50000);
    server.stop();
}

} // namespace
