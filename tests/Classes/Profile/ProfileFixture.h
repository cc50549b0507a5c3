#pragma once
// The profile page against the stand-in: the signed-in user's works made on the service (published
// or drafts), the own page opened through the tab bar, and readers of the page's grid and of the
// requests the page sent.
#include "Classes/OwnWork/OwnWorkFixture.h"

#include <Main/Model/RZTotal.h>
#include <Main/View/RZButton.h>
#include <Profile/Controller/RZProfileController.h>
#include <Profile/View/RZProfileCell.h>
#include <Profile/View/RZProfileHeader.h>
#include <Refresh/RefreshControl.h>
#include <UIKit/UICollectionViewCell.h>

class ProfileFixture : public OwnWorkFixture {
protected:
    // A work of the signed-in user on the service only (the page's refresh lists it).
    int64_t serviceWork(const std::string& title, bool published)
    {
        const int64_t id = serviceCreate(title);
        if (published) {
            bool done = false;
            RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/WorkV2/Publish", Json { { "workId", id } },
                [&](const Json&) { done = true; }, [&](const RZFailure&) { done = true; });
            EXPECT_TRUE(settle([&] { return done; }));
        }
        return id;
    }

    std::shared_ptr<RZProfileController> ownPage() const
    {
        return tabBar() ? std::dynamic_pointer_cast<RZProfileController>(tabBar()->profileController()) : nullptr;
    }

    // The Profile tab chosen (signed in) and its first refresh answered.
    std::shared_ptr<RZProfileController> openOwnPage()
    {
        if (!tabBar())
            launchToTabBar();
        const size_t before = server.requestsTo("/WorkV2/MyList").size();
        tabBar()->tabButtonTapped(1);
        advance(0.5);
        auto page = ownPage();
        EXPECT_TRUE(page);
        if (page && page->workLists()->empty())
            waitForLists(before + 1);
        return page;
    }

    // Waits until `count` list requests were answered and the main loop took the answers.
    void waitForLists(size_t count, const std::string& route = "/WorkV2/MyList")
    {
        EXPECT_TRUE(server.waitForRequests(route, count));
        settle([] { return false; }, 0.3);
        advance(0.5);
    }
    void waitFor(const std::string& route, size_t count)
    {
        EXPECT_TRUE(server.waitForRequests(route, count));
        settle([] { return false; }, 0.3);
        advance(0.5);
    }

    static std::vector<int64_t> ids(const RZProfileController::WorkListArray& list)
    {
        std::vector<int64_t> out;
        for (const auto& w : list)
            out.push_back(w ? w->ID : 0);
        return out;
    }
    static std::vector<int64_t> ids(const std::vector<std::shared_ptr<RZWorkList>>& list, int)
    {
        std::vector<int64_t> out;
        for (const auto& w : list)
            out.push_back(w ? w->ID : 0);
        return out;
    }

    // The grid's cells shown now, by item.
    static std::map<long, std::shared_ptr<RZProfileCell>> cellsOf(RZProfileController& page)
    {
        std::map<long, std::shared_ptr<RZProfileCell>> out;
        auto grid = page.collectionView();
        grid->layoutIfNeeded();
        for (const auto& v : grid->subviews())
            if (auto cell = std::dynamic_pointer_cast<RZProfileCell>(v))
                if (auto path = grid->indexPathForCell(cell))
                    out[path->item()] = cell;
        return out;
    }

    static std::string param(const orchid::SeenRequest& r, const std::string& key) { return r.param(key).value_or("<none>"); }

    // Pixels of a rendered picture at a point (in points, scale 2).
    static uint32_t at(const CGImageRef& picture, CGFloat x, CGFloat y) { return picture->pixelAt(size_t(x * 2), size_t(y * 2)); }
    static bool near(uint32_t p, int r, int g, int b, int tolerance = 24)
    {
        auto d = [&](int shift, int v) { return std::abs(int((p >> shift) & 0xFF) - v) <= tolerance; };
        return d(16, r) && d(8, g) && d(0, b);
    }
};
