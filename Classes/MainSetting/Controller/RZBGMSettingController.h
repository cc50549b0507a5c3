#pragma once
// The background music chooser of a work: the catalogue stored on the device grouped by category
// ("无音乐" first, then "我的音乐", "在线音乐" and the other categories), a preview of a tapped
// entry, an online search with "试听" and "确定" per result, a pull-to-refresh of the catalogue and a
// link to an outside music site. A choice is written at once into the work's settings record; leaving
// through the back button hands the chosen entry to the delegate, changed or not.
//
// The work is the one the opener names in `settingWorkID`; only a chooser opened without one falls
// back to the user default "SettingWorkID" (a key another screen may have moved on).
#include <MainSetting/Model/RZBgmModel.h>
#include <MainSetting/Model/RZMainSettingModel.h>
#include <MainSetting/Model/RZWebBgmModel.h>
#include <MainSetting/View/RZBgmCell.h>
#include <MainSetting/View/RZWebBgmCell.h>
#include <UIKit/UISearchBar.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AVPlayer;
class NSURL;
class RefreshHeader;
class RZBGMTipsView;
class UIActivityIndicatorView;
class UIButton;

class RZBGMSettingControllerDelegate {
public:
    virtual ~RZBGMSettingControllerDelegate() = default;
    virtual void bgmSettingController(const std::shared_ptr<UIViewController>& chooser, const std::optional<std::string>& selectedCustomBgm,
        int64_t andSelectedBgmID, const std::optional<std::string>& WithURL) {}
};

class RZBGMSettingController : public UIViewController,
                               public UITableViewDataSource,
                               public UITableViewDelegate,
                               public UISearchBarDelegate,
                               public RZBgmCellDelegate,
                               public RZWebBgmCellDelegate {
public:
    static std::shared_ptr<RZBGMSettingController> create();
    ~RZBGMSettingController() override;

    // --- Set by the opener ---
    std::weak_ptr<RZBGMSettingControllerDelegate> delegate;
    std::optional<std::string> selectedCustomBgm;
    int64_t selectedBgmID = 0;
    std::optional<std::string> selectedURL;
    // The work whose settings are read and written.
    std::optional<int64_t> settingWorkID;
    // YES: keeps the entry the opener set as chosen and keeps choices out of the settings record.
    bool isLocalEdit = false;
    // Runs first when the user leaves.
    std::function<void()> backBlock;

    // --- State ---
    std::shared_ptr<RZMainSettingModel> model();
    std::shared_ptr<AVPlayer> player();
    // The preview player when one exists (nullptr after it was stopped and dropped).
    std::shared_ptr<AVPlayer> currentPlayer() const { return m_player; }
    std::shared_ptr<UITableView> tableView;
    std::shared_ptr<UISearchBar> searchView;
    std::shared_ptr<RefreshHeader> refreshHeader() const { return m_header; }
    std::shared_ptr<UIButton> footerButton() const { return m_footer; }
    const std::vector<std::string>& groups();
    const std::vector<std::vector<std::shared_ptr<RZBgmModel>>>& bgms();
    std::vector<std::shared_ptr<RZBgmModel>> items() const;
    std::vector<std::shared_ptr<RZWebBgmModel>>& webBgms() { return m_webBgms; }
    std::shared_ptr<RZBGMTipsView> tipsView();
    std::shared_ptr<UITableView> webBgmTableView();
    // The results list when it exists now (nullptr while no search is open).
    std::shared_ptr<UITableView> existingWebBgmTableView() const { return m_webTable; }
    std::shared_ptr<UIActivityIndicatorView> ac();

    // --- Actions ---
    void back();
    void loadBgmlist();
    void saveSelectBgm(const RZBgmModel& bgm);
    void openMusicSite();
    // The address the footer opens: the configured music site with "utm_source=folio".
    static std::string musicSiteAddress();

    // --- UIViewController ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Dark ink over its light bars.
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }

    // --- Tables (chosen by tag: 0 the catalogue, 1 the results) ---
    long numberOfSectionsInTableView(UITableView& table) override;
    long numberOfRowsInSection(UITableView& table, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 40; }
    CGFloat heightForHeaderInSection(UITableView& table, long section) override;
    CGFloat heightForFooterInSection(UITableView&, long) override { return 0; }
    std::shared_ptr<UIView> viewForHeaderInSection(UITableView& table, long section) override;
    void didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;

    // --- Rows ---
    int64_t returnSelectedBgmID() override { return selectedBgmID; }
    std::optional<std::string> returnSelectedCustomBgm() override { return selectedCustomBgm; }
    void webBgmCell(RZWebBgmCell& cell, const NSIndexPath& testTolistenAt) override;
    void webBgmCellDidSelected(RZWebBgmCell& cell, const NSIndexPath& didSelectedAt) override;

    // --- Search bar ---
    bool searchBarShouldBeginEditing(UISearchBar& bar) override;
    void searchBarSearchButtonClicked(UISearchBar& bar) override;
    void searchBarCancelButtonClicked(UISearchBar& bar) override;
    bool searchBarShouldEndEditing(UISearchBar& bar) override;

protected:
    RZBGMSettingController() = default;

private:
    void stopPlayer();
    void playURL(const std::shared_ptr<NSURL>& url);
    void resetGroups();
    void startAnimation();
    void endAnimation();
    void endSearch();
    void showSearchAnswer(uint64_t search, const std::vector<std::shared_ptr<RZWebBgmModel>>* results);
    int64_t workID() const;

    std::shared_ptr<RZMainSettingModel> m_model;
    std::shared_ptr<AVPlayer> m_player;
    const std::vector<std::shared_ptr<RZBgmModel>>& catalogue();
    std::optional<std::vector<std::shared_ptr<RZBgmModel>>> m_items;
    std::optional<std::vector<std::string>> m_groups;
    std::optional<std::vector<std::vector<std::shared_ptr<RZBgmModel>>>> m_bgms;
    std::vector<std::shared_ptr<RZWebBgmModel>> m_webBgms;
    std::shared_ptr<RZBGMTipsView> m_tips;
    std::shared_ptr<UITableView> m_webTable;
    std::shared_ptr<UIActivityIndicatorView> m_ac;
    std::shared_ptr<RefreshHeader> m_header;
    std::shared_ptr<UIButton> m_footer;
    // Each search sent gets the next number; only the answer to the latest one is shown.
    uint64_t m_search = 0;
    bool m_searching = false;
};
