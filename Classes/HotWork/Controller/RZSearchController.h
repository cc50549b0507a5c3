#pragma once
// Search over works and people. Presented over a blurred picture of what lay behind it; a tap on
// that backdrop closes it until the first answer. The search key sends the typed text; the answer
// shows the works as a grid of tiles under a header with up to seven of the people found; pulling
// up loads further pages of works of the search shown.
#include <HotWork/View/RZSearchHeader.h>
#include <Main/Model/RZUser.h>
#include <Main/Model/RZWorkList.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UISearchBar.h>
#include <UIKit/UIViewController.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RefreshFooter;
class UIGestureRecognizer;
class UIImageView;

class HUDView;

class RZSearchController : public UIViewController,
                           public UISearchBarDelegate,
                           public UICollectionViewDataSource,
                           public UICollectionViewDelegate,
                           public RZSearchHeaderDelegate {
public:
    static std::shared_ptr<RZSearchController> create();

    std::shared_ptr<UISearchBar> searchBar;
    std::shared_ptr<UICollectionView> collectionView();
    bool hasCollectionView() const { return m_collectionView != nullptr; }
    // The works found; the player is handed this very list.
    std::shared_ptr<std::vector<std::shared_ptr<RZWorkList>>> works;
    std::vector<std::shared_ptr<RZUser>> users;
    int64_t pageIndex = 0;
    std::weak_ptr<UIGestureRecognizer> gesture;
    std::shared_ptr<UIImageView> noWorkview();
    bool hasNoWorkview() const { return m_noWorkview != nullptr; }
    std::shared_ptr<RefreshFooter> refreshFooter() const { return m_footer; }
    // The key of the results shown: "more" and the full people list continue that search.
    const std::string& shownKey() const { return m_shownKey; }

    // Runs a search with the bar's text (the search key).
    void search();
    void getMoreHotWorks();
    void cancelSearch();
    static void loadTotlesWithArray(const std::vector<std::shared_ptr<RZWorkList>>& works);
    // What sends that batch (the topic pages' batch when empty). A measurement of the search alone
    // puts the batch off until its timing ends; the batch itself is the same.
    static std::function<void(const std::vector<std::shared_ptr<RZWorkList>>&)>& countersBatchSender();
    // Square tiles of t = (W − 26) / 3, three to a row.
    static CGFloat tileSide();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void stupSubViews();

    bool searchBarShouldBeginEditing(UISearchBar&) override;
    void searchBarSearchButtonClicked(UISearchBar&) override { search(); }
    void searchBarCancelButtonClicked(UISearchBar&) override { cancelSearch(); }

    long numberOfItemsInSection(UICollectionView&, long section) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    std::shared_ptr<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView&, const std::string& kind, const NSIndexPath&) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;

    void searchHeaderDidSelectedwithUser(RZSearchHeader&, const std::shared_ptr<RZUser>& user) override;
    void searchHeaderDidSelectedwithUsers(RZSearchHeader&, const std::vector<std::shared_ptr<RZUser>>& users) override;

protected:
    RZSearchController() = default;

private:
    std::shared_ptr<UICollectionView> m_collectionView;
    std::shared_ptr<UIImageView> m_noWorkview;
    std::shared_ptr<RefreshFooter> m_footer;
    std::string m_shownKey;
    // Every search is numbered: only the latest one's first page is shown.
    uint64_t m_searchNumber = 0;
    // The results' generation: a page of "more" asked for before the results changed is dropped.
    uint64_t m_generation = 0;
    // The search HUD, shown again by the next search while it fades out or still shows.
    std::weak_ptr<HUDView> m_hud;
    void showSearchHUD();
};
