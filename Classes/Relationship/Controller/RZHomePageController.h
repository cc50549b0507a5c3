#pragma once
// The Home tab: a two-page pager, page 0 the following feed ("关注", a table of feed rows refreshed by
// pulling down and extended by pulling up), page 1 the discover content ("发现"), with the two-item
// menu header as the bar's title view and a search button on its right. Signed out it stays on
// "发现" with the pager locked; "关注", search, follows and template banners ask for sign-in and send
// nothing. Every tap of either page that leads elsewhere ends here.
//
// The feed list is shared: the player gets the list object itself, sign-out empties it through the
// tab bar's homeFeedReset, and a screen that closes a work removes its items with removeWorksOf
// (which reloads; the table never reads past the list's end either way).
//
// Each feed request carries the number of the refresh it belongs to: an answer to an older one
// (a next page asked before a refresh, or a refresh overtaken by a newer one) is dropped.
#include <HotWork/View/RZHotWorkHeaderView.h>
#include <Main/Model/RZFollowWork.h>
#include <Relationship/View/RZHomePageCell.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>

#include <memory>
#include <vector>

class LXMutableDictionary;
class RefreshFooter;
class RefreshHeader;
class RZHotWorkContentView;
class RZTabBarController;
class UIImageView;
class UIScrollView;

// The Home tab's menu header (view tag 101); the menu tab header as it is.
class RZHomePageHeader : public RZHotWorkHeaderView {
public:
    static std::shared_ptr<RZHomePageHeader> initWithFrame(CGRect frame);

protected:
    using RZHotWorkHeaderView::RZHotWorkHeaderView;
};

class RZHomePageController : public UIViewController,
                             public UITableViewDataSource,
                             public UITableViewDelegate,
                             public RZHomePageSMCellDelegate,
                             public RZHomePageCMCellDelegate,
                             public RZHotWorkViewSubViewDelegate {
public:
    using Works = std::vector<std::shared_ptr<RZFollowWork>>;
    static constexpr long kHeaderTag = 101;

    static std::shared_ptr<RZHomePageController> create();
    // Gives the tab bar the feed's reset (its sign-out empties the list and reloads the table).
    void attachToTabBar(RZTabBarController& tabBar);

    // The feed list: made empty on first read; a refresh or a next page replaces the object.
    std::shared_ptr<Works> works();
    void setWorks(const std::shared_ptr<Works>& list) { m_works = list; }
    // Removes every item of the work `workID` and reloads the feed.
    void removeWorksOf(int64_t workID);
    // Empties the feed and reloads (sign-out).
    void resetFeed();

    std::shared_ptr<UITableView> tableView;
    std::shared_ptr<UIImageView> noWorkImageView();
    std::shared_ptr<UIImageView> existingNoWorkImageView() const { return m_noWorkImageView; }
    std::shared_ptr<RZHomePageHeader> headerView;
    std::shared_ptr<UIScrollView> scrollView;
    double offset = 0;
    // Page 1: the discover content.
    std::shared_ptr<RZHotWorkContentView> contentView;
    std::shared_ptr<RefreshHeader> feedHeader() const { return m_feedHeader; }
    std::shared_ptr<RefreshFooter> feedFooter() const { return m_feedFooter; }
    std::shared_ptr<UIButton> searchButton() const { return m_searchButton; }

    void stupSubViews();
    // Scrolls the pager to `page` (animated) and loads it 0.3 s later.
    void setIndex(long page);
    // Starts the first refresh of `page` when its list is empty.
    void loadDataWith(long page);
    void getNewFollowingFolios();
    void getMoreFollowingFolios();
    void getFollowingFolios(int kind, const std::shared_ptr<LXMutableDictionary>& withPrame);
    void search();
    void login();
    // The page whose middle is nearest the pager offset `x` on a screen `W` wide, within 0…1.
    static long pageForOffset(double x, double W);
    // A template address may carry the sign-in token only to the configured main service.
    static bool isUnderMainBase(const std::string& url);
    // A template banner: its work copied into a new draft and opened in the editor.
    void openTemplate(const std::string& Url, int64_t WorkId);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Dark ink over the light bar and feed.
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }

    // --- The feed ---
    long numberOfRowsInSection(UITableView&, long) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    void scrollViewDidScroll(UIScrollView& view) override;
    void scrollViewDidEndDecelerating(UIScrollView& view) override;

    // --- The rows ---
    void homePageSMCell(const std::shared_ptr<RZHomePageSMCell>& cell, const std::shared_ptr<RZFollowWork>& work) override;
    void homePageCMCell(const std::shared_ptr<RZHomePageCMCell>& cell, const std::shared_ptr<RZFollowWork>& work) override;
    void homePageCMCellCommentWorkWith(const std::shared_ptr<RZHomePageCMCell>& cell, const std::shared_ptr<RZFollowWork>& work) override;
    void homePageCMCellWatchUserWith(const std::shared_ptr<RZHomePageCMCell>& cell, const std::shared_ptr<RZUser>& user) override;
    void homePageCMCellWatchGoodersWith(const std::shared_ptr<RZHomePageCMCell>& cell, const std::shared_ptr<RZFollowWork>& work) override;

    // --- The header and the discover content ---
    void hotWorkViewSubViewSelectedAtIndex(const std::shared_ptr<UIView>& sender, long index, double andOffset) override;
    // A banner by its Type: 0 the viewer on its Url, 1 the template, 2 the player on its one work;
    // any other Type opens nothing.
    void hotWorkViewSubViewSelectedWithBanner(const std::shared_ptr<UIView>& sender, const std::shared_ptr<RZBanner>& banner) override;
    void hotWorkViewSubViewSelectedWithPrame(const std::shared_ptr<UIView>& sender, const std::shared_ptr<LXMutableDictionary>& prame) override;
    void hotWorkViewSubViewSelectedWithWorks(const std::shared_ptr<UIView>& sender, const RZWorkLists& works, long index) override;
    void moreTopics() override;
    void morePople() override;

protected:
    RZHomePageController() = default;

private:
    void like(const std::shared_ptr<RZFollowWork>& work);
    void push(const std::shared_ptr<UIViewController>& screen, bool hideBottomBar);

    std::shared_ptr<Works> m_works;
    std::shared_ptr<UIImageView> m_noWorkImageView;
    std::shared_ptr<RefreshHeader> m_feedHeader;
    std::shared_ptr<RefreshFooter> m_feedFooter;
    std::shared_ptr<UIButton> m_searchButton;
    uint64_t m_feedGeneration = 0;
};
