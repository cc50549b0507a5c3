#pragma once
// A small map view standing in for the platform's: it shows the map service's picture of its centre
// and zoom ("<map>/static", the "map" base of the bundle's Service.json), follows a pan or a pinch
// with the picture it has and fetches the new one when the gesture ends, marks the centre with a pin
// and looks the centre up as an address ("<map>/geocode"). No tiles, no live map: one picture.
//
// Projection, the map service's: at zoom z one degree of longitude is 256 x 2^z / 360 points (the
// picture is fetched in pixels at the screen's scale, one zoom level up per doubling), one degree of
// latitude that divided by cos(latitude), north up. Main thread.
#include <Foundation/NSError.h>
#include <UIKit/UIView.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class HTTPTask;
class UIImageView;
class UIGestureRecognizer;

struct CLLocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;
};

// What the reverse look-up found: the nearest named place.
struct MKPlacemark {
    std::string name;
    std::string address;
    CLLocationCoordinate2D coordinate;
    double distance = 0; // metres from the point asked about
};

namespace MapKitService {
// The map service's base: the "map" value of the bundle's Service.json, or what was set.
std::string baseURL();
// Hosts and tests point it elsewhere (nullopt: the bundle's again).
void setBaseURL(const std::optional<std::string>& base);
// Points per degree of longitude at a zoom.
double pointsPerDegree(int zoom);
} // namespace MapKitService

class MapView : public UIView {
public:
    static constexpr int kMinimumZoom = 10;
    static constexpr int kMaximumZoom = 19;

    static std::shared_ptr<MapView> create(CGRect frame);
    ~MapView() override;

    CLLocationCoordinate2D centerCoordinate() const { return m_center; }
    // Each fetches the picture of the new region.
    void setCenterCoordinate(CLLocationCoordinate2D center);
    int zoomLevel() const { return m_zoom; }
    void setZoomLevel(int zoom);
    void setRegion(CLLocationCoordinate2D center, int zoom);

    // The picture's address for the region shown now (its size in pixels at the screen's scale).
    std::string staticMapURL() const;
    // Fetches the picture again.
    void reloadMap();
    // Looks the centre up; the answer comes on the main queue.
    void reverseGeocodeCenter(std::function<void(const std::optional<MKPlacemark>&, const std::optional<NSError>&)> completion);

    // After each picture arrived (or failed: the error), with the region it shows.
    std::function<void(MapView&, const std::optional<NSError>&)> regionDidChange;

    std::shared_ptr<UIImageView> mapImageView() const { return m_mapImageView; }
    std::shared_ptr<UIView> pinView() const { return m_pinView; }
    // Pictures that arrived so far.
    size_t picturesLoaded() const { return m_loaded; }
    bool isLoading() const { return m_task != nullptr; }

    void layoutSubviews() override;

protected:
    explicit MapView(CGRect frame);
    void setUp();

private:
    void panned(UIGestureRecognizer& g);
    void pinched(UIGestureRecognizer& g);
    CLLocationCoordinate2D m_center { 30.25, 120.155 };
    int m_zoom = 15;
    std::shared_ptr<UIImageView> m_mapImageView;
    std::shared_ptr<UIView> m_pinView;
    std::shared_ptr<HTTPTask> m_task;
    std::shared_ptr<HTTPTask> m_lookUp;
    size_t m_loaded = 0;
};
