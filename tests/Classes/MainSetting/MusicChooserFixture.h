#pragma once
// The real music chooser opened from the real editor's page menu ("背景音乐") on the headless host
// against the local Orchid stand-in; helpers play the user on it (pull, tap, search).
#include "Classes/Editor/EditorFixture.h"

#include <AVFoundation/AVAudioOutput.h>
#include <AVFoundation/AVPlayer.h>
#include <AVFoundation/AVPlayerItem.h>
#include <Database/SQLiteDatabase.h>
#include <MainSetting/Controller/RZBGMSettingController.h>
#include <MainSetting/View/RZBGMTipsView.h>
#include <MainSetting/View/RZBgmCell.h>
#include <MainSetting/View/RZWebBgmCell.h>
#include <Network/HTTPClient.h>
#include <Refresh/RefreshControl.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UISearchBar.h>
#include <UIKit/UITableView.h>
#include <UIKit/UITextField.h>

namespace music_test {

using editor_test::EditorFixture;

class MusicChooserFixture : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The launch's catalogue sync stores the service's music too; wait for it so it cannot land later.
        ASSERT_TRUE(settle([] { return RZSqliteTool::bgmCount() >= 2; }, 10));
        sink = AVHeadlessAudioSink::shared();
        sink->reset();
    }
    void TearDown() override
    {
        chooser.reset();
        sink->reset();
        EditorFixture::TearDown();
    }

    void emptyMusicTable() { ASSERT_TRUE(RZSqliteTool::catalogueDatabase()->executeUpdate("DELETE FROM t_newbgmlist;")); }

    // The page menu's "背景音乐" opens the chooser on the editor's stack.
    void openChooser()
    {
        editor->rightChangePageAndDelegate();
        editor->pageMenu()->pressButtonAtIndex(2);
        advance(1);
        chooser = std::dynamic_pointer_cast<RZBGMSettingController>(tabBar()->navigationController()->topViewController());
        ASSERT_TRUE(chooser);
    }

    std::string musicURL(const std::string& name) const { return server.baseURL() + "/music/" + name; }

    // The catalogue's rows as "group/name" texts, in order.
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        const auto& groups = chooser->groups();
        const auto& lists = chooser->bgms();
        for (size_t g = 0; g < groups.size(); ++g)
            for (const auto& e : lists[g])
                out.push_back(groups[g] + "/" + e->Name.value_or(""));
        return out;
    }

    // A finger pulls the catalogue down past its header and lets go.
    void pullCatalogue()
    {
        const CGRect f = chooser->tableView->frame();
        host->pan(CGPointMake(187, f.origin.y + 40), CGPointMake(187, f.origin.y + 440), 0.4, 12);
        advance(0.5);
    }

    // The visible catalogue row showing `name`.
    std::shared_ptr<RZBgmCell> catalogueRow(const std::string& name)
    {
        for (const auto& c : chooser->tableView->visibleCells())
            if (auto row = std::dynamic_pointer_cast<RZBgmCell>(c); row && row->textLabel()->text() == name)
                return row;
        return nullptr;
    }
    std::shared_ptr<RZWebBgmCell> resultRow(long row)
    {
        auto list = chooser->existingWebBgmTableView();
        if (!list)
            return nullptr;
        return std::dynamic_pointer_cast<RZWebBgmCell>(list->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
    }

    // Taps the search bar, types `text` and presses the keyboard's search key.
    void search(const std::string& text, bool waitForAnswer = true)
    {
        if (!chooser->searchView->isFirstResponder()) {
            host->tap(chooser->searchView->textField());
            advance(0.5);
        }
        chooser->searchView->setText(std::string());
        host->typeText(text);
        const size_t before = server.requestsTo("/Media/Search").size();
        host->typeText("\n");
        if (waitForAnswer) {
            EXPECT_TRUE(settle([&] { return server.requestsTo("/Media/Search").size() > before && HTTPClient::activeTransfers() == 0; }));
            advance(0.3);
        }
    }

    // Waits until the preview player's item is ready (or failed).
    bool previewLoaded()
    {
        return settle([&] {
            auto p = chooser->currentPlayer();
            return p && p->currentItem() && p->currentItem()->status() != AVPlayerItemStatusUnknown;
        });
    }

    void tapBack()
    {
        auto button = chooser->navigationItem()->leftBarButtonItem()->customView();
        std::static_pointer_cast<UIControl>(button)->sendActionsForControlEvents(UIControlEventTouchUpInside);
        advance(1);
    }

    std::shared_ptr<RZBGMSettingController> chooser;
    std::shared_ptr<AVHeadlessAudioSink> sink;
};

} // namespace music_test
