/*
 * Shows one map picture for a centre and zoom, and turns gestures and look-ups into HTTP requests.
 * The setters and finished gestures go through setRegion, which clamps the region and calls
 * reloadMap; that cancels the fetch under way and starts another from staticMapURL. While a
 * gesture runs only the image view's transform changes, and the picture that arrives afterwards
 * resets it. Picture and address look-up have separate tasks, so one does not cancel the other.
 * Callbacks hold the view weakly, so a pending request does not keep it alive.
 */
#include <MapKit/MapView.h>

#include <CoreGraphics/CGContext.h>
#include <Foundation/Json.h>
#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <Network/HTTPClient.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIPanGestureRecognizer.h>
#include <UIKit/UIPinchGestureRecognizer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIScreen.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Static storage inside a function, shared by baseURL and setBaseURL and built at first use. An
// empty string counts as an override; only nullopt goes back to the bundle.
std::optional<std::string>& baseOverride()
{
    static std::optional<std::string> base;
    return base;
}

// Six decimals of a degree are about 0.1 metre of latitude. The longest longitude, "-180.000000",
// fits the buffer easily.
std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

// The centre pin: a red drop whose tip is the view's bottom centre.
class PinView : public UIView {
public:
    static std::shared_ptr<PinView> create(CGRect frame) { return makeObject<PinView>(frame); }
    void drawRect(CGRect) override
    {
        auto c = UIGraphicsGetCurrentContext();
        if (!c)
            return;
        const double w = bounds().size.width, h = bounds().size.height, r = w / 2 - 1;
        CGContextSetRGBFillColor(c, 230 / 255.0, 40 / 255.0, 50 / 255.0, 1);
        CGContextMoveToPoint(c, w / 2, h);
        // The arc runs from the lower left over the top to the lower right. The current point at
        // the tip is joined to its start by a line, and closing the path draws the other side. For
        // the 22 by 32 pin the radius is 10 around (11, 11), with the tip at (11, 32).
        CGContextAddArc(c, w / 2, r + 1, r, kPi * 0.8, kPi * 0.2, 0);
        CGContextClosePath(c);
        CGContextFillPath(c);
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextAddArc(c, w / 2, r + 1, r * 0.4, 0, 2 * kPi, 0);
        CGContextFillPath(c);
    }

protected:
    using UIView::UIView;
};

} // namespace

namespace MapKitService {

std::string baseURL()
{
    if (baseOverride())
        return *baseOverride();
    // The file is read again on each call. A missing file, unreadable JSON or a "map" that is not
    // a string all end in an empty base.
    auto path = NSBundle::mainBundle()->pathForResource("Service", "json");
    auto bytes = path ? NSData::dataWithContentsOfFile(*path) : std::nullopt;
    auto config = bytes ? JSON::parse(*bytes) : std::nullopt;
    if (config && config->is_object() && config->contains("map") && (*config)["map"].is_string())
        return (*config)["map"].get<std::string>();
    return {};
}

void setBaseURL(const std::optional<std::string>& base) { baseOverride() = base; }

// The whole 360 degrees span 256 points at zoom 0 and double with each level; zoom 15 gives about
// 23302 points per degree.
double pointsPerDegree(int zoom) { return 256.0 * std::pow(2.0, zoom) / 360.0; }

} // namespace MapKitService

MapView::MapView(CGRect frame)
    : UIView(frame)
{
}

MapView::~MapView()
{
    // An answer arriving later finds the weak pointer empty; cancelling also stops the transfer
    // itself and keeps the look-up's completion from being called.
    if (m_task)
        m_task->cancel();
    if (m_lookUp)
        m_lookUp->cancel();
}

std::shared_ptr<MapView> MapView::create(CGRect frame)
{
    auto view = makeObject<MapView>(frame);
    // Runs after construction because the gesture callbacks need a weak pointer to the view, and a
    // shared owner exists only by then. No picture is fetched yet: the first comes with a setter
    // or reloadMap.
    view->setUp();
    return view;
}

void MapView::setUp()
{
    setClipsToBounds(true);
    setBackgroundColor(UIColor::colorWithRed(236 / 255.0, 232 / 255.0, 222 / 255.0, 1));
    m_mapImageView = UIImageView::create(bounds());
    addSubview(m_mapImageView);
    m_pinView = PinView::create(CGRectMake(0, 0, 22, 32));
    m_pinView->setBackgroundColor(UIColor::clearColor());
    m_pinView->setUserInteractionEnabled(false);
    addSubview(m_pinView);

    std::weak_ptr<MapView> weak = self<MapView>();
    auto pan = UIPanGestureRecognizer::create([weak](UIGestureRecognizer& g) {
        if (auto me = weak.lock())
            me->panned(g);
    });
    addGestureRecognizer(pan);
    auto pinch = UIPinchGestureRecognizer::create([weak](UIGestureRecognizer& g) {
        if (auto me = weak.lock())
            me->pinched(g);
    });
    addGestureRecognizer(pinch);
}

void MapView::layoutSubviews()
{
    UIView::layoutSubviews();
    const CGRect b = bounds();
    // Bounds and centre are set instead of the frame, since a gesture may have left a transform on
    // the image view and a frame is not meaningful then.
    m_mapImageView->setBounds(CGRectMake(0, 0, b.size.width, b.size.height));
    m_mapImageView->setCenter(CGPointMake(b.size.width / 2, b.size.height / 2));
    // The pin's tip on the centre.
    const CGSize pin = m_pinView->bounds().size;
    m_pinView->setCenter(CGPointMake(b.size.width / 2, b.size.height / 2 - pin.height / 2));
}

void MapView::setCenterCoordinate(CLLocationCoordinate2D center) { setRegion(center, m_zoom); }
void MapView::setZoomLevel(int zoom) { setRegion(m_center, zoom); }

void MapView::setRegion(CLLocationCoordinate2D center, int zoom)
{
    // The latitude limit keeps cos(latitude), which panned divides by, at 0.087 or more. Longitude
    // stops at 180 degrees either way and does not wrap round.
    m_center.latitude = std::clamp(center.latitude, -85.0, 85.0);
    m_center.longitude = std::clamp(center.longitude, -180.0, 180.0);
    m_zoom = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    // Fetches even when the clamped region equals the old one; pinched relies on this to get its
    // transform reset.
    reloadMap();
}

std::string MapView::staticMapURL() const
{
    // The picture in pixels: one zoom level up per doubling of the screen's scale.
    const double scale = UIScreen::mainScreen()->scale();
    // Scale 2 gives up = 1 and k = 2, so a view 375 wide at zoom 15 asks for 750 pixels at zoom
    // 16, covering the same ground. Scale 3 rounds to up = 2. Scales below 1 count as 1.
    const int up = std::max(0, int(std::lround(std::log2(std::max(1.0, double(scale))))));
    const double k = std::pow(2.0, up);
    const int w = std::clamp(int(std::lround(bounds().size.width * k)), 16, 1024);
    const int h = std::clamp(int(std::lround(bounds().size.height * k)), 16, 1024);
    const int zoom = std::min(m_zoom + up, kMaximumZoom);
    return MapKitService::baseURL() + "/static?center=" + number(m_center.longitude) + "," + number(m_center.latitude) + "&zoom=" + std::to_string(zoom) +
        "&size=" + std::to_string(w) + "x" + std::to_string(h);
}

void MapView::reloadMap()
{
    // Two fetches must not race, or the picture of an older region could arrive last and replace
    // the newer one.
    if (m_task)
        m_task->cancel();
    HTTPRequest request;
    request.url = staticMapURL();
    request.timeoutInterval = 30;
    std::weak_ptr<MapView> weak = self<MapView>();
    m_task = HTTPClient::send(std::move(request), [weak](const HTTPResult& result) {
        auto me = weak.lock();
        if (!me)
            return;
        // A fetch cancelled by reloadMap leaves m_task alone, because that already holds its
        // successor, and reports nothing to regionDidChange.
        if (result.error && result.error->code == NSURLErrorCancelled)
            return;
        me->m_task.reset();
        std::optional<NSError> error = result.errorUnlessSuccessStatus();
        std::shared_ptr<UIImage> picture;
        if (!error) {
            const double scale = UIScreen::mainScreen()->scale();
            // Must be the same factor as in staticMapURL: 750 pixels read at k = 2 make a picture
            // 375 points wide.
            const double k = std::pow(2.0, std::max(0, int(std::lround(std::log2(std::max(1.0, double(scale)))))));
            picture = UIImage::imageWithData(result.response->body, k);
            if (!picture)
                error = NSError::errorWithDomain(NSCocoaErrorDomain, 259, "the map picture could not be read");
        }
        if (picture) {
            // The new picture is the region itself: whatever a gesture moved is put back.
            me->m_mapImageView->setTransform(CGAffineTransformIdentity);
            me->m_mapImageView->setImage(picture);
            ++me->m_loaded;
        } else {
            Log::warning("the map picture did not load", Json { { "error", error ? error->localizedDescription : std::string() } });
        }
        // Called after failures too; the old picture then stays and m_loaded does not grow.
        if (me->regionDidChange)
            me->regionDidChange(*me, error);
    });
}

void MapView::panned(UIGestureRecognizer& g)
{
    auto& pan = static_cast<UIPanGestureRecognizer&>(g);
    // The translation counts from the start of the drag, so each change replaces the transform and
    // does not add to it.
    const CGPoint t = pan.translationInView(self<UIView>());
    const auto state = g.state();
    if (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged) {
        m_mapImageView->setTransform(CGAffineTransformMakeTranslation(t.x, t.y));
        return;
    }
    if (state != UIGestureRecognizerStateEnded)
        return;
    // Dragging the map to the right shows what lies to the west.
    const double perLng = MapKitService::pointsPerDegree(m_zoom);
    // A degree of latitude takes more points away from the equator: at zoom 15 and latitude 30.25
    // about 26975, against 23302 for longitude. Dragging 100 points right moves the centre about
    // 0.0043 degrees west.
    const double perLat = perLng / std::cos(m_center.latitude * kPi / 180);
    CLLocationCoordinate2D c = m_center;
    c.longitude -= t.x / perLng;
    c.latitude += t.y / perLat;
    setCenterCoordinate(c);
}

void MapView::pinched(UIGestureRecognizer& g)
{
    auto& pinch = static_cast<UIPinchGestureRecognizer&>(g);
    const double s = pinch.scale();
    const auto state = g.state();
    if (state == UIGestureRecognizerStateBegan || state == UIGestureRecognizerStateChanged) {
        if (s > 0)
            m_mapImageView->setTransform(CGAffineTransformMakeScale(s, s));
        return;
    }
    // Written as !(s > 0) so that NaN is refused along with zero and negatives, for which log2 has
    // no finite value.
    if (state != UIGestureRecognizerStateEnded || !(s > 0))
        return;
    // Whole levels only: a scale of 2 gives +1, 0.5 gives -1, and 1.3 rounds to 0, which fetches
    // the same zoom again and so undoes the stretch.
    const int steps = int(std::lround(std::log2(s)));
    setZoomLevel(m_zoom + steps);
}

void MapView::reverseGeocodeCenter(std::function<void(const std::optional<MKPlacemark>&, const std::optional<NSError>&)> completion)
{
    // One look-up at a time. The completion of a cancelled one is not called, so callers must not
    // count on one answer per call.
    if (m_lookUp)
        m_lookUp->cancel();
    HTTPRequest request;
    request.url = MapKitService::baseURL() + "/geocode?location=" + number(m_center.longitude) + "," + number(m_center.latitude);
    request.timeoutInterval = 30;
    std::weak_ptr<MapView> weak = self<MapView>();
    m_lookUp = HTTPClient::send(std::move(request), [weak, completion](const HTTPResult& result) {
        if (result.error && result.error->code == NSURLErrorCancelled)
            return;
        if (auto me = weak.lock())
            me->m_lookUp.reset();
        if (auto error = result.errorUnlessSuccessStatus()) {
            if (completion)
                completion(std::nullopt, error);
            return;
        }
        // No error means a response with a success status is present, so it can be dereferenced.
        auto json = JSON::parse(result.response->body);
        // The name is required. Address, coordinate and distance may be missing and become empty
        // text or 0.
        if (!json || !json->is_object() || !(*json)["name"].is_string()) {
            if (completion)
                completion(std::nullopt, NSError::errorWithDomain(NSCocoaErrorDomain, 3840, "the look-up answer could not be read"));
            return;
        }
        MKPlacemark place;
        place.name = (*json)["name"].get<std::string>();
        place.address = json->value("address", "");
        place.coordinate.longitude = json->value("longitude", 0.0);
        place.coordinate.latitude = json->value("latitude", 0.0);
        place.distance = json->value("distance", 0.0);
        if (completion)
            completion(place, std::nullopt);
    });
}
