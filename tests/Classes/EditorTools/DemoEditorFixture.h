#pragma once
// The demo account's work "元素一览" (one page per element family) in the real editor: the whole app
// on the headless host (375 x 667 @2, "iPhone7,2", manual clock) against the local stand-in seeded
// by the demo service, the demo account signed in, the work read from the service and stored as
// the profile keeps it, and opened the way the profile's list opens it. Helpers find the element
// of a page, compare both sides field by field and read pixels of the rendered screen.
#include "Classes/Editor/EditorFixture.h"

#include <DemoService.h>
#include <Edit/Controller/RZPictureEditing.h>
#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Edit/View/EditCellViews/RZEditImageView.h>
#include <Foundation/NSData.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Network/HTTPClient.h>
#include <WebImage/ImageManager.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

namespace demo_editor_test {

using namespace editor_test;

inline int redOf(uint32_t p) { return int((p >> 16) & 0xff); }
inline int greenOf(uint32_t p) { return int((p >> 8) & 0xff); }
inline int blueOf(uint32_t p) { return int(p & 0xff); }
inline bool grey(uint32_t p, int tolerance = 8)
{
    return std::abs(redOf(p) - greenOf(p)) <= tolerance && std::abs(greenOf(p) - blueOf(p)) <= tolerance;
}

// The demo work's pages, in order.
enum DemoPage : int64_t { Texts = 0, PictureAndMask, MultiPicture, Replaceable, Map, Video, SignUp, Panorama };

class DemoEditorFixture : public EditorFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(DemoService::start(server));
        Json works = server.state()["works"];
        for (auto it = works.begin(); it != works.end(); ++it)
            if (it.value().value("Name", "") == "元素一览") {
                workID = it.value().value("ID", int64_t(0));
                me = it.value().value("UserId", int64_t(0));
            }
        ASSERT_GT(workID, 0);
        bool signedIn = false;
        RZNetWorkTool::OrchidLoginWithUserName(DemoService::demoAccount().username, DemoService::demoAccount().password,
            [&](int64_t, const Json&) { signedIn = true; });
        ASSERT_TRUE(runUntil([&] { return signedIn; }));
        auto record = RZUserInfoModel::takeUserToken();
        ASSERT_TRUE(record && record->isSignedIn());
        record->ID = me;
        RZUserInfoModel::archiveUserModel(record);
        RZSqliteTool::setSignedInUserID(me);
        launchToTabBar();
        // The start call stores the catalogue, the demo work's layouts among it.
        ASSERT_TRUE(settle([] { return RZSqliteTool::searchLayoutWithGuid(9108) != nullptr; }, 10));
        // The work as the service keeps it, stored the way the profile's list stores a draft.
        Json answer = post("/WorkV2/WorkData", { { "workId", workID } });
        auto work = NSObjectDictAndModel::modelWithKeyValues<RZPublishModel>(answer["data"], DictScope::Service);
        ASSERT_TRUE(work);
        ASSERT_EQ(work->Pages.size(), 8u);
        ASSERT_TRUE(RZSqliteTool::savePublish(*work));
        ASSERT_TRUE(RZSqliteTool::saveWorkVerWith(workID, serviceWork().value("EditorVer", int64_t(0))));
    }

    // Opens the demo work the way the profile's list opens a draft (in `made` when given) and
    // waits for its pictures.
    void openDemo(std::shared_ptr<RZFolioEditController> made = nullptr)
    {
        auto work = RZSqliteTool::searchPublishWithID(workID);
        ASSERT_TRUE(work);
        auto defaults = NSUserDefaults::standardUserDefaults();
        defaults->setInteger(workID, "SettingWorkID");
        defaults->synchronize();
        editor = made ? made : RZFolioEditController::create();
        editor->hidesBottomBarWhenPushed = true;
        editor->publishModel = work;
        editor->workVer = RZSqliteTool::searchWorkVerWith(workID);
        tabBar()->navigationController()->pushViewController(editor, true);
        advance(1.5);
        ASSERT_TRUE(editor->flowView);
        waitForPictures();
    }
    void waitForPictures()
    {
        settle([] { return ImageManager::pendingLoads() == 0; }, 10);
        advance(0.6);
    }

    // Swipes until page `index` is current.
    void goTo(int64_t index)
    {
        for (int i = 0; i < 12 && current() != index; ++i)
            swipe(current() < index);
        ASSERT_EQ(current(), index);
        waitForPictures();
    }

    // The first element of a kind on page `page`.
    template<class T>
    std::shared_ptr<T> element(int64_t page, size_t nth = 0)
    {
        auto c = canvas(page);
        if (!c)
            return nullptr;
        for (const auto& v : c->editViews)
            if (auto t = std::dynamic_pointer_cast<T>(v)) {
                if (nth == 0)
                    return t;
                --nth;
            }
        return nullptr;
    }

    // Leaves the current page for its neighbour and lets its sync land.
    void syncBySwipe()
    {
        const int64_t at = current();
        swipe(at + 1 < int64_t(editor->publishModel->Pages.size()));
        settle([] { return HTTPClient::activeTransfers() == 0; }, 10);
        advance(0.5);
        settle([] { return HTTPClient::activeTransfers() == 0; }, 10);
    }

    // The stored work and the stand-in's copy hold the same page, field by field; the stored
    // uploads are the files the elements wrote (`written`: the bytes of each file by its path, taken
    // before the sync).
    void expectPageAgrees(size_t index, const std::map<std::string, std::string>& written = {})
    {
        SCOPED_TRACE("page " + std::to_string(index));
        // The stand-in's values read as the app reads them: a missing or null field is empty.
        auto text = [](const Json& o, const char* k) { return JSON::string(o, k).value_or(""); };
        auto number = [](const Json& o, const char* k) { return JSON::number(o, k).value_or(0); };
        auto integer = [](const Json& o, const char* k) { return JSON::integer(o, k).value_or(0); };
        auto local = RZSqliteTool::searchPublishWithID(workID);
        ASSERT_TRUE(local);
        const Json remote = serviceWork()["Pages"];
        ASSERT_LT(index, local->Pages.size());
        ASSERT_EQ(local->Pages.size(), remote.size());
        const auto& page = *local->Pages[index];
        const Json& rp = remote[index];
        EXPECT_EQ(page.ID, integer(rp, "ID"));
        EXPECT_EQ(page.LayoutID, integer(rp, "LayoutID"));
        ASSERT_TRUE(rp["Medias"].is_array());
        ASSERT_EQ(page.Medias.size(), rp["Medias"].size());
        for (size_t m = 0; m < page.Medias.size(); ++m) {
            SCOPED_TRACE("media " + std::to_string(m));
            const auto& media = *page.Medias[m];
            const Json& r = rp["Medias"][m];
            EXPECT_EQ(media.ID, integer(r, "ID"));
            EXPECT_EQ(media.Category, integer(r, "Category"));
            const std::vector<std::pair<const char*, std::string>> texts = { { "Guid", media.Guid.value_or("") }, { "Text", media.Text.value_or("") },
                { "Uri", media.Uri.value_or("") }, { "OriginalImage", media.OriginalImage.value_or("") }, { "filterName", media.filterName.value_or("") },
                { "Color", media.Color.value_or("") }, { "FontFamily", media.FontFamily.value_or("") }, { "ActionLink", media.ActionLink.value_or("") } };
            for (const auto& [name, value] : texts)
                EXPECT_EQ(value, text(r, name)) << name;
            const std::vector<std::pair<const char*, double>> numbers = { { "X", media.X }, { "Y", media.Y }, { "W", media.W }, { "H", media.H },
                { "R", media.R }, { "ImagePinch", media.ImagePinch }, { "ImageScale", media.ImageScale }, { "CenterX", media.CenterX },
                { "CenterY", media.CenterY } };
            for (const auto& [name, value] : numbers)
                EXPECT_DOUBLE_EQ(value, number(r, name)) << name;
            EXPECT_EQ(media.TextAlignment, integer(r, "TextAlignment"));
            EXPECT_EQ(media.FontDirection, integer(r, "FontDirection"));
            EXPECT_FALSE(media.countImagePath) << "every framed file was uploaded";
            const Json items = r.contains("MediaItems") && r["MediaItems"].is_array() ? r["MediaItems"] : Json::array();
            ASSERT_EQ(media.MediaItems.size(), items.size());
            for (size_t k = 0; k < items.size(); ++k) {
                EXPECT_EQ(media.MediaItems[k]->ID, integer(items[k], "ID"));
                EXPECT_EQ(media.MediaItems[k]->Uri.value_or(""), text(items[k], "Uri"));
                EXPECT_EQ(media.MediaItems[k]->OriginalImage.value_or(""), text(items[k], "OriginalImage"));
            }
        }
        EXPECT_EQ(RZSqliteTool::searchWorkVerWith(workID), integer(serviceWork(), "EditorVer"));
        // Each file written went up as it was: the stored object of the address that took its place.
        for (const auto& [path, bytes] : written) {
            bool found = false;
            for (const auto& m : page.Medias)
                if (m->Uri && server.uploadedObject(*m->Uri) == bytes)
                    found = true;
            EXPECT_TRUE(found) << "the upload of " << path;
        }
    }

    // The framed files the elements of a page wrote and not yet uploaded, by path.
    std::map<std::string, std::string> pendingFiles(int64_t page) const
    {
        std::map<std::string, std::string> out;
        for (const auto& m : editor->publishModel->Pages.at(size_t(page))->Medias)
            if (m && m->countImagePath)
                out[*m->countImagePath] = NSData::dataWithContentsOfFile(*m->countImagePath).value_or("");
        return out;
    }

    // One pixel of the rendered screen at a point.
    uint32_t screenPixel(CGPoint p)
    {
        auto screen = host->renderScreen();
        return screen->pixelAt(size_t(p.x * 2), size_t(p.y * 2));
    }
};

} // namespace demo_editor_test
