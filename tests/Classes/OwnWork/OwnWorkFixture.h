#pragma once
// The signed-in demo user's own works against the stand-in: works made on the service and listed in
// the per-user database as published works or drafts, a screen on the app's stack that the actions
// (or the viewer) work from, and readers of what the store and the service hold afterwards.
#include "Classes/Share/ShareFixture.h"

#include <Edit/Controller/RZFolioEditController.h>
#include <Edit/Model/RZPublishModel.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Model/RZFollowWork.h>
#include <Main/Tools/RZCleanCaches.h>
#include <MainSetting/Model/RZMainSettingModel.h>
#include <Profile/Model/RZOwnWorkActions.h>
#include <Relationship/Controller/RZHomePageController.h>

#include <fstream>

class OwnWorkFixture : public ShareFixture {
protected:
    // A work of the signed-in user made on the service (published there too when `published`),
    // listed as published (its t_list row) or as a draft (its t_trash row), with the given editor
    // version in the list. Signs the demo user in first when nobody is.
    std::shared_ptr<RZWorkList> ownWork(const std::string& title, bool published, int64_t editorVer = 3)
    {
        auto entry = std::make_shared<RZWorkList>();
        entry->ID = serviceCreate(title);
        if (published) {
            bool done = false;
            RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/Work/Publish", Json { { "ID", entry->ID } },
                [&](const Json&) { done = true; }, [&](const RZFailure&) { done = true; });
            EXPECT_TRUE(settle([&] { return done; }));
        }
        entry->Guid = "work-" + std::to_string(entry->ID);
        entry->Title = title;
        entry->Description = "一段描述";
        entry->Public = 1;
        entry->Uri = server.baseURL() + "/main/" + std::to_string(entry->ID);
        entry->EditorVer = editorVer;
        entry->ThemeId = 7;
        entry->CreateAt = "2015-06-30 10:00:00";
        const Json row = NSObjectDictAndModel::toDictionary(*entry);
        EXPECT_TRUE(published ? RZSqliteTool::saveWorkList(row) : RZSqliteTool::saveTrashList(row));
        return entry;
    }

    // A plain screen pushed on the app's stack: the actions' host.
    std::shared_ptr<UIViewController> pushHost()
    {
        if (!tabBar())
            launchToTabBar();
        auto nav = tabBar()->navigationController();
        hostScreen = UIViewController::create();
        nav->pushViewController(hostScreen, false);
        advance(0.5);
        return hostScreen;
    }

    std::shared_ptr<RZHomePageController> homePage() const
    {
        return std::dynamic_pointer_cast<RZHomePageController>(tabBar()->controllers().front()->selfRootController());
    }
    // Puts feed items of the given works (two for the first one) in the Home tab's list.
    void feedOf(const std::vector<int64_t>& workIDs)
    {
        auto list = homePage()->works();
        list->clear();
        for (size_t i = 0; i < workIDs.size(); ++i)
            for (int n = 0; n < (i == 0 ? 2 : 1); ++n) {
                auto item = std::make_shared<RZFollowWork>();
                item->RelateId = workIDs[i];
                list->push_back(item);
            }
    }
    std::vector<int64_t> feedIDs() const
    {
        std::vector<int64_t> out;
        for (const auto& item : *homePage()->works())
            out.push_back(item->RelateId);
        return out;
    }

    void setCounts(int64_t published, int64_t drafts)
    {
        auto record = RZUserInfoModel::takeUserToken();
        ASSERT_TRUE(record);
        record->AllWorks = published;
        record->RecycleWorks = drafts;
        RZUserInfoModel::archiveUserModel(record);
    }
    std::pair<int64_t, int64_t> counts() const
    {
        auto record = RZUserInfoModel::takeUserToken();
        return record ? std::make_pair(record->AllWorks, record->RecycleWorks) : std::make_pair(int64_t(-9), int64_t(-9));
    }

    static bool listed(const std::vector<std::shared_ptr<RZWorkList>>& list, int64_t id)
    {
        return std::any_of(list.begin(), list.end(), [id](const auto& e) { return e->ID == id; });
    }
    std::string serviceStatus(int64_t id) const
    {
        Json works = server.state()["works"];
        const std::string key = std::to_string(id);
        return works.contains(key) ? works[key].value("Status", "?") : std::string("gone");
    }
    // A stored copy of the work, its settings and a picture in Caches/<ID>.
    void storeLocally(int64_t id)
    {
        RZPublishModel work;
        work.ID = id;
        work.Name = "stored";
        ASSERT_TRUE(RZSqliteTool::savePublish(work));
        RZMainSettingModel setting;
        setting.ID = id;
        setting.bgm = "song";
        ASSERT_TRUE(RZSqliteTool::saveMainSetting(setting));
        std::filesystem::create_directories(cacheFolder(id));
        std::ofstream(cacheFolder(id) + "/page.jpg") << "jpeg";
    }
    static std::string cacheFolder(int64_t id) { return RZCleanCaches::CachesDirectory() + "/" + std::to_string(id); }
    static bool exists(const std::string& p) { return NSFileManager::defaultManager()->fileExistsAtPath(p); }

    // The editor on top of the host's stack, if one was pushed.
    std::shared_ptr<RZFolioEditController> editorOnTop() const
    {
        auto nav = tabBar()->navigationController();
        return std::dynamic_pointer_cast<RZFolioEditController>(nav->topViewController());
    }

    std::shared_ptr<UIViewController> hostScreen;
};
