#pragma once
// The discover content: per menu, a grid of works three tiles to a row under the banner header
// (banners, topics, recommended people), refreshed by pulling down and extended by pulling up, with
// the counters of every listed work fetched in one batch. The Home tab creates it, gives it its menu
// and empty list, starts its first refresh and answers its delegate; every tap goes there.
//
// Each page's list has a generation: a refresh that lands replaces the list and starts a new one, so
// a next page asked for before it (or an older refresh landing late) is dropped, never mixed in.
#include <HotWork/Model/RZBanner.h>
#include <HotWork/Model/RZHotworkTopic.h>
#include <HotWork/View/RZHotWorkViewSubViewDelegate.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIView.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RefreshFooter;
class RefreshHeader;

class RZHotWorkContentView : public UIView,
                             public UICollectionViewDataSource,
                             public UICollectionViewDelegate,
                             public RZHotWorkViewSubViewDelegate {
public:
    static std::shared_ptr<RZHotWorkContentView> create(CGRect frame);
    static std::shared_ptr<RZHotWorkContentView> initWithFrame(CGRect frame) { return create(frame); }

    // One Discover menu per page ({"ApiUrl": the list's address}, "Title" for the menu header).
    Json Menus = Json::array();
    // Each page's list of works, in the order of Menus.
    std::vector<RZWorkLists> pages;
    // Each page's grid, tag = its index.
    std::vector<std::shared_ptr<UICollectionView>> itemViews;
    // The header data of the latest refresh.
    std::vector<std::shared_ptr<RZBanner>> Banners;
    std::vector<std::shared_ptr<RZHotworkTopic>> Topics;
    std::vector<std::string> vips;
    std::weak_ptr<RZHotWorkViewSubViewDelegate> delegate;
    bool isNotHotWork = false;

    void setIsNotHotWork(bool value) { isNotHotWork = value; }
    void setDelegate(const std::shared_ptr<RZHotWorkViewSubViewDelegate>& value) { delegate = value; }
    // Stores the menus only.
    void setMenus(const Json& menus);
    // Stores the lists and builds one grid per menu; after setMenus, once.
    void setPages(std::vector<RZWorkLists> lists);
    // The answer's banner dictionaries, kept as RZBanner (entries that are not dictionaries skipped).
    void setBanners(const Json& banners);
    void setTopics(std::vector<std::shared_ptr<RZHotworkTopic>> topics) { Topics = std::move(topics); }
    void setVips(std::vector<std::string> links) { vips = std::move(links); }

    // The pull-down action of `grid`: its page's refresh.
    void getNewHotWorks(const std::shared_ptr<UICollectionView>& grid);
    // The pull-up action of `grid`: the next page after the last work's MID.
    void getMoreHotWorks(const std::shared_ptr<UICollectionView>& grid);
    // Counters for `works` in one signed GET ("relateId" = the IDs joined by ","), given by position
    // to the works both lists hold. No works: success at once, nothing sent.
    void loadTotlesWithArray(const std::vector<std::shared_ptr<RZWorkList>>& works, std::function<void()> Success,
        std::function<void(const RZFailure&)> orError);

    // The pull controls of page `index` (the Home tab starts the first load with the pull-down).
    std::shared_ptr<RefreshHeader> pullDownOf(size_t index) const;
    std::shared_ptr<RefreshFooter> pullUpOf(size_t index) const;

    // The measures on a screen `W` points wide.
    static CGSize itemSizeForScreenWidth(CGFloat W);
    static CGFloat headerHeightForScreenWidth(CGFloat W);

    // --- The grids ---
    long numberOfItemsInSection(UICollectionView& grid, long section) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& grid, const NSIndexPath& indexPath) override;
    std::shared_ptr<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView& grid, const std::string& kind, const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView& grid, const NSIndexPath& indexPath) override;
    void scrollViewDidScroll(UIScrollView& grid) override;

    // --- The banner header's reports, passed on ---
    void hotWorkViewSubViewSelectedWithBanner(const std::shared_ptr<UIView>& sender, const std::shared_ptr<RZBanner>& banner) override;
    void hotWorkViewSubViewSelectedWithPrame(const std::shared_ptr<UIView>& sender, const std::shared_ptr<LXMutableDictionary>& prame) override;
    void moreTopics() override;
    void morePople() override;

protected:
    explicit RZHotWorkContentView(CGRect frame) : UIView(frame) {}

private:
    RZWorkLists listOf(const UIView& grid) const;
    size_t indexOf(const UIView& grid) const;

    struct PageState {
        uint64_t refreshesAsked = 0;   // numbers the refreshes as they start
        uint64_t refreshApplied = 0;   // the number of the refresh whose list is shown
        std::shared_ptr<RefreshHeader> pullDown;
        std::shared_ptr<RefreshFooter> pullUp;
    };
    std::vector<PageState> m_states;
};
