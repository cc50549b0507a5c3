// The work viewer against the stand-in's work page: the hook scripts after every load, the share
// data the page reports (decoded), a foreign page's links ignored, the back arrow through the page
// history, and the navigation bar hidden only while it shows.
#include "Classes/Editor/EditorFixture.h"

#include <Preview/RZHotWorkPreViewController.h>
#include <Preview/RZPreviewBridge.h>
#include <UIKit/ScriptableWebEngine.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UINavigationBar.h>
#include <UIKit/UIWebView.h>

using namespace editor_test;

namespace {

class ViewerTest : public EditorFixture {
protected:
    std::shared_ptr<RZHotWorkPreViewController> open(const std::string& address)
    {
        auto viewer = RZHotWorkPreViewController::create();
        viewer->setUrl(address);
        tabBar()->navigationController()->pushViewController(viewer, true);
        advance(0.5);
        EXPECT_TRUE(settle([&] { return viewer->webView.lock() && !viewer->webView.lock()->isLoading(); }, 10));
        advance(0.1);
        return viewer;
    }
    static std::shared_ptr<ScriptableWebEngine> engineOf(const RZHotWorkPreViewController& v)
    {
        return std::dynamic_pointer_cast<ScriptableWebEngine>(v.webView.lock()->engine());
    }
    std::string address(const std::string& host) const
    {
        std::string base = server.baseURL();
        base.replace(base.find("127.0.0.1"), 9, host);
        return base + "/main/" + std::to_string(workID);
    }
    void name(const std::string& title, const std::string& description)
    {
        post("/WorkV2/Setting", { { "Id", workID }, { "Title", title }, { "Description", description } });
    }
};

} // namespace

TEST_F(ViewerTest, KeepsTheDecodedShareDataOfAServicePage)
{
    makeWork(1, false);
    name("我的作品 $ 一", "春天的描述");
    auto viewer = open(address("127.0.0.1"));
    auto engine = engineOf(*viewer);
    const std::vector<std::string> hooks = { RZPreviewBridge::hookScript1, RZPreviewBridge::hookScript2, RZPreviewBridge::hookScript3 };
    ASSERT_GE(engine->evaluatedScripts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(engine->evaluatedScripts.end() - 3, engine->evaluatedScripts.end()), hooks);
    EXPECT_EQ(hooks[0], "document.onFolioDataLoad = function showAlert(cmd) {var url=\"folioiosapp:\"+cmd+\":\"+\"$\"+document.title+\"$\"+document.description+\"$\"+document.thumbnail;document.location =url;}");
    advance(0.1);
    // The "$" in the title shifts the pieces: the text after it is read as the description.
    EXPECT_EQ(viewer->Title(), std::optional<std::string>("我的作品 "));
    EXPECT_EQ(viewer->Description, std::optional<std::string>(" 一"));
    EXPECT_TRUE(viewer->navigationController()->isNavigationBarHidden()) << "hidden while it shows";
    EXPECT_FALSE(viewer->ac->isAnimating());
    EXPECT_EQ(viewer->backButton->frame(), CGRectMake(10, 20, 34, 34));

    // Without a "$": title, description and the cover address as they are.
    name("春天", "花开了");
    viewer->webView.lock()->reload();
    ASSERT_TRUE(settle([&] { return !viewer->webView.lock()->isLoading() && viewer->Title() == std::optional<std::string>("春天"); }, 10));
    EXPECT_EQ(viewer->Description, std::optional<std::string>("花开了"));
    EXPECT_EQ(viewer->thumbnailURL, serviceWork().value("Thumbnail", std::string("?")));

    // A short link the hook never makes changes nothing.
    engine->navigate("folioiosapp:comeback:$only$two");
    EXPECT_EQ(viewer->Title(), std::optional<std::string>("春天"));

    // Covered by another screen, the viewer gives the navigation bar back.
    tabBar()->navigationController()->pushViewController(UIViewController::create(), false);
    advance(1);
    EXPECT_FALSE(tabBar()->navigationController()->isNavigationBarHidden());
    tabBar()->navigationController()->popViewControllerAnimated(false);
    advance(1);
    EXPECT_TRUE(tabBar()->navigationController()->isNavigationBarHidden());
    // Back: the arrow leaves.
    viewer->backButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    advance(1);
    EXPECT_EQ(tabBar()->navigationController()->viewControllers().size(), 1u);
}

TEST_F(ViewerTest, AForeignPageGetsNoHookAndItsLinksAreNotRead)
{
    makeWork(1, false);
    name("外部", "不读");
    auto viewer = open(address("localhost"));
    auto engine = engineOf(*viewer);
    for (const auto& s : engine->evaluatedScripts)
        EXPECT_NE(s, RZPreviewBridge::hookScript1);
    engine->navigate("folioiosapp:comeback:$a$b$c");
    EXPECT_FALSE(viewer->Title());
    EXPECT_FALSE(viewer->Description);
    EXPECT_FALSE(viewer->thumbnailURL);
}

TEST_F(ViewerTest, TheBackArrowWalksThroughThePageHistoryFirst)
{
    makeWork(1, false);
    auto viewer = open(address("127.0.0.1"));
    auto web = viewer->webView.lock();
    web->loadRequest(server.baseURL() + "/main/999999");
    ASSERT_TRUE(settle([&] { return !web->isLoading(); }, 10));
    advance(0.1);
    ASSERT_TRUE(web->canGoBack());
    viewer->back();
    ASSERT_TRUE(settle([&] { return !web->isLoading(); }, 10));
    advance(0.1);
    EXPECT_EQ(tabBar()->navigationController()->topViewController(), viewer);
    EXPECT_EQ(web->request()->absoluteString(), address("127.0.0.1"));
    viewer->back();
    advance(1);
    EXPECT_EQ(tabBar()->navigationController()->viewControllers().size(), 1u);
}
