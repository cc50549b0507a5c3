#pragma once
// The whole app on the headless host against the local Orchid stand-in, launched to the tab bar
// signed out, with seeded topics, events, people and published works whose covers, avatars and topic
// pictures are real pictures the stand-in serves. The topic screens are pushed on the Home tab's
// navigation stack as the Home tab pushes them; helpers wait for the stand-in and read pixels.
#include "Classes/AppShell/AppFixture.h"

#include <CoreGraphics/CGImage.h>
#include <Foundation/Dispatch.h>
#include <Foundation/RunLoop.h>
#include <Network/HTTPClient.h>
#include <Refresh/RefreshControl.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIScreen.h>

#include <atomic>
#include <thread>

namespace topics_test {

class TopicsFixture : public AppFixture {
protected:
    void TearDown() override
    {
        // Blurred backdrops finish on the main queue: keep it running until the workers are done.
        std::atomic<bool> idle { false };
        std::thread waiter([&] {
            dispatch_wait_idle_workers();
            idle = true;
            RunLoop::main().post([] {});
        });
        runUntil([&] { return idle.load(); }, 20);
        waiter.join();
        AppFixture::TearDown();
    }

    // A flat picture of one colour, as PNG bytes.
    static std::string flatPNG(size_t w, size_t h, uint32_t argb)
    {
        auto image = CGImage::create(w, h, true);
        for (size_t y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image->mutableData() + y * image->bytesPerRow());
            for (size_t x = 0; x < w; ++x)
                row[x] = argb;
        }
        return CGImageEncodePNG(image);
    }

    // A user of the stand-in with a real avatar and an introduction.
    int64_t person(const std::string& name, const std::string& nickname, uint32_t colour = 0xFF3060C0)
    {
        const int64_t id = server.addUser(name, name + "-pw123", nickname);
        server.setUserProfile(id, server.storePicture("avatar-" + name + ".png", flatPNG(72, 72, colour)), "喜欢拍照的" + nickname);
        return id;
    }
    // A published work of `owner` with a real cover; returns its ID.
    int64_t publishedWork(int64_t owner, const std::string& title, uint32_t colour = 0xFF20A060)
    {
        const std::string token = server.issueToken(owner);
        Json made = call("POST", "/main/WorkV2/Create", token, { { "files", Json::array() }, { "Title", title } });
        const int64_t id = made.is_object() && made["data"].is_object() ? made["data"].value("ID", int64_t(0)) : 0;
        EXPECT_GT(id, 0) << made.dump();
        const std::string cover = server.storePicture("cover-" + std::to_string(id) + ".png", flatPNG(120, 120, colour));
        call("POST", "/main/WorkV2/Setting", token, { { "Id", id }, { "Title", title }, { "Thumbnail", cover } });
        call("POST", "/main/WorkV2/Publish", token, { { "workId", id } });
        return id;
    }
    // A signed call straight to the stand-in, as another device of that user would make it.
    Json call(const std::string& method, const std::string& path, const std::string& token, const Json& body)
    {
        std::optional<Json> answer;
        HTTPRequest request;
        request.method = method;
        request.url = server.baseURL() + path;
        request.body = JSON::write(body);
        const std::string date = RZNetWorkTool::httpDate();
        request.setValue(date, "Date");
        request.setValue(RZNetWorkTool::authorization(method, request.url, date, token, request.body), "Authorization");
        request.setValue("application/json; charset=utf-8", "Content-Type");
        HTTPClient::send(request, [&](const HTTPResult& r) { answer = r.response ? JSON::parse(r.response->body).value_or(Json()) : Json(); });
        EXPECT_TRUE(runUntil([&] { return answer.has_value(); }));
        return answer.value_or(Json());
    }

    std::shared_ptr<UINavigationController> homeNav() const { return tabBar() ? tabBar()->controllers().front() : nullptr; }
    // Pushes a screen on the Home tab's stack as the Home tab does (tab bar hidden), lets it settle.
    void push(const std::shared_ptr<UIViewController>& screen)
    {
        screen->hidesBottomBarWhenPushed = true;
        homeNav()->pushViewController(screen, true);
        advance(1);
    }
    // Waits until `count` calls to `route` were answered and no transfer is under way, then lets the
    // screens take the answers.
    bool answered(const std::string& route, size_t count)
    {
        const bool ok = settle([&] { return server.requestsTo(route).size() >= count && HTTPClient::activeTransfers() == 0; });
        advance(0.5);
        // Pictures asked for by the answer's views.
        settle([] { return HTTPClient::activeTransfers() == 0; });
        advance(0.5);
        return ok;
    }
    // The screen as drawn, and a pixel of it in points (0xAARRGGBB).
    uint32_t pixelAt(const CGImageRef& image, double x, double y) const
    {
        const double scale = UIScreen::mainScreen()->scale();
        return image->pixelAt(size_t(x * scale), size_t(y * scale));
    }
    static int channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }
    static bool near(uint32_t p, int r, int g, int b, int tolerance = 12)
    {
        return std::abs(channel(p, 16) - r) <= tolerance && std::abs(channel(p, 8) - g) <= tolerance && std::abs(channel(p, 0) - b) <= tolerance;
    }
    // A finger drags the scroll view's content by `dy` points (negative: pulls it down) and lets go.
    void drag(const std::shared_ptr<UIScrollView>& view, double dy)
    {
        // From the middle of the view as it shows on screen.
        const CGPoint at = host->screenPointOf(view);
        host->pan(at, CGPointMake(at.x, at.y - dy), 0.5, 15);
        advance(0.3);
    }
};

} // namespace topics_test
