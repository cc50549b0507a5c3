#pragma once
// The settings list pushed on the Profile tab's stack of a launched app with the demo user signed in
// through the account road (so the push alias is registered), as the profile page's settings button
// opens it.
#include "Classes/Share/ShareFixture.h"

#include <Foundation/NSFileManager.h>
#include <Main/Tools/RZCleanCaches.h>
#include <Profile/Controller/RZChangePassWordController.h>
#include <Profile/Controller/RZLeftSettingController.h>
#include <SDK/Umeng/UMPush.h>
#include <UIKit/UIButton.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITableViewCell.h>
#include <UIKit/UITextField.h>

#include <filesystem>
#include <fstream>

class SettingsFixture : public ShareFixture {
protected:
    void SetUp() override
    {
        ShareFixture::SetUp();
        UMPush::reset();
    }
    void TearDown() override
    {
        settings.reset();
        UMPush::reset();
        ShareFixture::TearDown();
    }

    void openSettings()
    {
        launchToTabBar();
        me = signIn();
        tabBar()->tabButtonTapped(1);
        advance(0.5);
        profileStack = tabBar()->controllers()[1];
        settings = RZLeftSettingController::create();
        settings->setHidesBottomBarWhenPushed(true);
        profileStack->pushViewController(settings, true);
        advance(0.6);
    }
    // The visible cell with a title.
    std::shared_ptr<UITableViewCell> cellTitled(const std::string& title) const
    {
        for (const auto& cell : host->findAllByClass<UITableViewCell>())
            if (cell->textLabel()->text().value_or("") == title)
                return cell;
        return nullptr;
    }
    static std::string write(const std::string& path, size_t bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }
    static bool exists(const std::string& p) { return NSFileManager::defaultManager()->fileExistsAtPath(p); }

    int64_t me = 0;
    std::shared_ptr<RZNavigationController> profileStack;
    std::shared_ptr<RZLeftSettingController> settings;
};
