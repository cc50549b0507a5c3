#pragma once
// The messages screen in the whole app on the headless host against the stand-in: a signed-in user,
// messages stored or waiting on the stand-in, and the screen opened the way a tapped notification
// opens it (the Profile tab selected, the screen pushed on its stack).
#include "Classes/AppShell/AppFixture.h"

#include <CoreGraphics/CGImage.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Message/Controller/RZMessageController.h>
#include <Message/Controller/RZNoMessageController.h>
#include <Message/Model/RZMessage.h>
#include <Message/Model/RZNewMessage.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/UILabel.h>
#include <Message/View/RZMessageCell.h>
#include <Message/View/RZMessageContentView.h>
#include <Message/View/RZMessageHeader.h>
#include <Message/View/RZNewMessageCell.h>
#include <Refresh/RefreshControl.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIScrollView.h>
#include <UIKit/UITableView.h>

#include <httplib.h>

class MessagesFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        pinNow(); // 2015-07-01 12:00 UTC, 20:00 on the device's clock in Shanghai
    }

    // Signs in, launches to the tab bar and lets the launch's own fetch of messages land.
    void start()
    {
        me = signIn();
        launchToTabBar();
        settle([&] { return server.requestsTo("/api/Comment").size() >= 1; });
        settle([] { return false; }, 0.2);
        RunLoop::main().drain();
    }

    // An interaction message as the message service sends it, made `minutesAgo` before the pinned now.
    static Json item(int64_t type, const std::string& nickname, const std::string& content, int minutesAgo, int64_t workID = 3,
        const std::string& title = "春天的西湖")
    {
        const NSDate at = NSDate::date().dateByAddingTimeInterval(-60.0 * minutesAgo);
        const std::string createAt = NSDateFormatter("yyyy-MM-dd'T'HH:mm:ss", NSTimeZone::UTC()).stringFromDate(at) + ".5";
        return { { "Commenter", { { "Id", 900 + minutesAgo }, { "Nickname", nickname }, { "HeadPhoto", nullptr } } },
            { "Comment", { { "Content", content }, { "Type", type }, { "CreateAt", createAt } } },
            { "Work", { { "Id", workID }, { "Title", title }, { "Thumbnail", "" } } } };
    }
    // A like two minutes ago, a comment a minute ago and a reply yesterday, stored as a fetch stores them.
    void storeThreeKinds()
    {
        ASSERT_EQ(RZSqliteTool::saveReceivedMessages(Json::array({ item(1, "兰兰", "", 2, 3), item(2, "小明", "拍得真好!", 1, 4, "我家的猫"),
                      item(3, "阿花", "谢谢你", 24 * 60, 5, "周末的早餐") })),
            3);
    }

    std::shared_ptr<RZNavigationController> profileStack() const { return tabBar()->controllers().back(); }

    // Opens the messages as a tapped notification does and waits for the first refresh to end.
    std::shared_ptr<RZMessageController> openMessages()
    {
        const size_t fetches = server.requestsTo("/api/Comment").size();
        RZChangeVCsTool::gotoMessageVc();
        advance(1);
        screen = std::dynamic_pointer_cast<RZMessageController>(profileStack()->topViewController());
        EXPECT_TRUE(screen);
        if (!screen)
            return nullptr;
        EXPECT_TRUE(settle([&] { return server.requestsTo("/api/Comment").size() > fetches; }));
        settle([] { return false; }, 0.2);
        RunLoop::main().drain();
        advance(0.5);
        EXPECT_FALSE(screen->contentView->refreshHeader()->isRefreshing());
        return screen;
    }

    std::shared_ptr<UITableView> messagesTable() const { return screen->contentView->itemViews[0]; }
    std::shared_ptr<UITableView> noticesTable() const { return screen->contentView->itemViews[1]; }

    std::vector<std::shared_ptr<RZNewMessageCell>> rows()
    {
        std::vector<std::shared_ptr<RZNewMessageCell>> out;
        auto table = messagesTable();
        table->layoutIfNeeded();
        for (long r = 0; r < table->numberOfRowsInSection(0); ++r)
            if (auto cell = std::dynamic_pointer_cast<RZNewMessageCell>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, 0))))
                out.push_back(cell);
        return out;
    }
    std::vector<std::string> titles()
    {
        std::vector<std::string> out;
        for (const auto& cell : rows())
            out.push_back(cell->nameLabel->attributedText() ? cell->nameLabel->attributedText()->string() : "");
        return out;
    }
    static std::vector<std::string> storedTexts()
    {
        std::vector<std::string> out;
        for (const auto& m : RZSqliteTool::cacheMessage())
            out.push_back(m->Comment ? m->Comment->Content.value_or("") : "");
        return out;
    }

    // A finger pulls the messages table down past its refresh control and lets go.
    void pullDown()
    {
        auto table = messagesTable();
        const CGRect f = table->convertRectToView(table->bounds(), nullptr);
        const double x = f.origin.x + f.size.width / 2, y = 200;
        host->pan(CGPointMake(x, y), CGPointMake(x, y + 260), 0.5, 14);
        advance(0.1);
    }
    // A finger swipes the row to the left.
    void swipeLeft(const std::shared_ptr<UIView>& row)
    {
        const CGRect f = row->convertRectToView(row->bounds(), nullptr);
        const double y = f.origin.y + f.size.height / 2;
        host->pan(CGPointMake(f.origin.x + f.size.width - 40, y), CGPointMake(f.origin.x + 80, y), 0.2, 8);
        advance(1);
    }

    // A signed call as another user's app makes it, straight to the stand-in.
    Json callAs(const std::string& token, const std::string& method, const std::string& target, const Json& body = nullptr)
    {
        httplib::Client client("127.0.0.1", server.port());
        const std::string bodyText = body.is_null() ? std::string() : JSON::write(body);
        const std::string date = RZNetWorkTool::httpDate();
        httplib::Headers headers { { "Date", date }, { "Authorization", RZNetWorkTool::authorization(method, server.baseURL() + target, date, token, bodyText) } };
        auto res = method == "GET" ? client.Get(target, headers) : client.Post(target, headers, bodyText, "application/json; charset=utf-8");
        return res ? JSON::parse(res->body).value_or(Json()) : Json();
    }

    int64_t me = 0;
    std::shared_ptr<RZMessageController> screen;
};
