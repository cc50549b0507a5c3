#pragma once
// The profile page: a grid of works under the profile header, in a navigation stack.
//   - Type 0, the signed-in user's own page: made once by the tab bar as the Profile tab's root and
//     kept for its life. Two tabs, published works (one row per work) and drafts (two-column tiles),
//     both loaded page by page and mirrored in the per-user store's work list cache; a settings
//     button, a messages button with a red dot, and the create tip when there is nothing to show.
//     Every appearance re-reads both lists from the cache and the user and counts from the sign-in
//     record. The page observes the shared sign-in record's haveNewMessage (held weakly) for the
//     red dot.
//   - Type 1, another user's page: made per opening (`otherUserPage`), the user named by `Id`, else
//     `ID`. That user's published works, not cached; a back button; the follow button in the header.
//
// Lists. Each list of works has a generation: a refresh starts a new one, and the answer to a next
// page asked for in an older generation is dropped (it continues a list no longer shown); a next
// page of published works adds only works not listed yet. A list answer whose "data" holds no
// "Works" list is no answer: lists, cache and counts stay as they were.
//
// Work actions (own page). Close and delete confirm with an alert that keeps the work's ID; the
// answer acts on that work only while the tab still lists it, whatever refresh landed meanwhile.
#include <Main/Model/RZUser.h>
#include <Main/Model/RZWorkList.h>
#include <Preview/RZProfilePreviewController.h>
#include <Profile/View/RZProfileCell.h>
#include <Profile/View/RZProfileHeader.h>
#include <Share/Controller/RZPrivacyController.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIViewController.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RefreshFooter;
class RefreshHeader;
class RZLoadingView;
class RZOwnWorkActions;
class UIButton;
class UICollectionViewFlowLayout;
class UIImageView;
class UILabel;
class UIView;
struct RZFailure;

class RZProfileController : public UIViewController,
                            public UICollectionViewDataSource,
                            public UICollectionViewDelegate,
                            public RZProfileHeaderDelegate,
                            public RZProfileCellDelegate,
                            public RZPrivacyControllerDelegate,
                            public ProfilePreviewControllerDelegate {
public:
    using WorkListArray = std::vector<std::shared_ptr<RZWorkList>>;

    static std::shared_ptr<RZProfileController> create();
    // Another user's page for `user` (type 1), the tab bar hidden while it shows.
    static std::shared_ptr<RZProfileController> otherUserPage(const std::shared_ptr<RZUser>& user, std::function<void()> backBlock = {});
    // The same for a user known by ID alone (a profile link, a list row).
    static std::shared_ptr<RZProfileController> otherUserPage(int64_t userID, const std::optional<std::string>& nickname = std::nullopt);

    // --- Set by the opener ---
    int64_t type = 0;
    void setType(int64_t t) { type = t; }
    std::shared_ptr<RZUser> user;
    void setUser(const std::shared_ptr<RZUser>& u) { user = u; }
    std::function<void()> backBlock;
    void setBackBlock(std::function<void()> block) { backBlock = std::move(block); }

    // --- State ---
    // Made on first read: the own page's works from the works cache (another user's: empty), the
    // drafts from the drafts cache. Set to nothing, the next read builds them again.
    std::shared_ptr<WorkListArray> workLists();
    std::shared_ptr<WorkListArray> trashLists();
    void setWorkLists(std::shared_ptr<WorkListArray> list) { m_workLists = std::move(list); }
    void setTrashLists(std::shared_ptr<WorkListArray> list) { m_trashLists = std::move(list); }
    bool isTrash = false;
    std::optional<int64_t> followingCount;
    std::optional<int64_t> followerCount;
    int64_t workCount = 0;
    int64_t recycleWorks = 0;
    int64_t relationshipType = 0;
    long deleteIndex = -1;
    std::weak_ptr<RZProfileHeader> header;
    std::weak_ptr<RZLoadingView> loadView1;
    std::weak_ptr<RZLoadingView> loadView2;

    // --- Views ---
    std::shared_ptr<UICollectionView> collectionView() const { return m_collectionView; }
    std::shared_ptr<UICollectionViewFlowLayout> flow1();
    std::shared_ptr<UICollectionViewFlowLayout> flow2();
    // Own page only (nullptr on another user's page).
    std::shared_ptr<UIImageView> tipCreatView();
    std::shared_ptr<UIImageView> tipCreatViewArrow();
    std::shared_ptr<UIImageView> noWorkImageView();
    std::shared_ptr<UILabel> noWorkLabel();
    bool hasNoWorkViews() const { return m_noWorkImageView || m_noWorkLabel; }
    std::shared_ptr<UIView> pointView;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UIButton> settingButton;
    std::shared_ptr<UIButton> messageButton;
    std::shared_ptr<UIButton> backButton;
    std::shared_ptr<RefreshHeader> refreshHeader() const { return m_refreshHeader; }
    std::shared_ptr<RefreshFooter> refreshFooter() const { return m_refreshFooter; }

    // --- Controller ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Dark ink over the white header.
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }
    bool prefersStatusBarHidden() override { return false; }
    void stupSubViews();
    void stupLeftBtn();
    void back();
    void setting();
    void watchMessage();
    // The red dot: `atAppearance` also counts unseen system notices.
    void updatePointView(bool atAppearance);

    // Grid
    long numberOfItemsInSection(UICollectionView&, long section) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    std::shared_ptr<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView&, const std::string& kind, const NSIndexPath&) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    void scrollViewDidScroll(UIScrollView&) override;

    // Header
    void profileHeaderSelectedWithIndex(const std::shared_ptr<RZProfileHeader>& header, int64_t index) override;
    void profileHeaderChangeRelationshipType(const std::shared_ptr<RZProfileHeader>& header, int64_t code) override;

    // Loaders of user data and counters.
    void loadUserInfo();
    void loadOtherUserInfo();
    void loadFollowingAndFollowerCount();
    void loadSystemNotification();
    // The counters of `list` ("/api/Total/List"), paired by position over the places both the list
    // and the answer hold; on the own page each entry is written back to its cache.
    void loadTotlesWithArray(const WorkListArray& list, std::function<void()> success, std::function<void(const RZFailure&)> orError);
    // Removes every Home feed item of the closed work.
    static void deleteFollowWorkWithList(const RZWorkList& entry);

    // List loaders. `sender`: the pull-to-refresh header's grid when pulled, nullptr when asked for
    // by the page (only then a loading view shows).
    void loadNewList(const std::shared_ptr<UIScrollView>& sender);
    void loadList();
    void loadNewWorklist(const std::shared_ptr<UIScrollView>& sender);
    void loadWorklist();
    void loadNewTrashlist(const std::shared_ptr<UIScrollView>& sender);
    void loadTrashlist();
    void loadOtherNewWorkList();
    void loadMoreOtherWorkList();

    // Work actions (own page).
    void editProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>& cell) override;
    void issueProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>& cell) override;
    void privacyProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>& cell) override;
    void deleteProfileWorkWithProfileCell(const std::shared_ptr<RZProfileCell>& cell) override;
    void settingWorkVisibilityWith(const NSIndexPath& indexPath, const std::shared_ptr<RZWorkList>& andList) override;
    void settingWorkPassWordWith(const std::string& passWord, const std::shared_ptr<RZWorkList>& andList) override;
    void editwithIndex(long item);
    // The own-work viewer closed its work: the counts follow (the works count never below 0).
    void deleteWork() override;
    // "确定" of the close or delete confirmation for the work it named: acts only while the tab it
    // was asked on still lists that work, and changes the list and counts only after the service's
    // code 200.
    void confirmedWork(int64_t workID, bool trash);
    // The shared block the editor and the share page run after a publish: index 111 to the header's
    // delegate, the page held weakly.
    std::function<void()> shareBackBlock();

    // The screens opened here: the settings list, the messages screen (a placeholder until it is
    // part of the app) and the own-work viewer on the published works.
    void openSettings();
    void openMessages();
    void openViewer(long index);

protected:
    RZProfileController() = default;

private:
    std::shared_ptr<WorkListArray> cachedWorks() const;
    void applyBarLook();
    void hideEmptyState(bool hidden);
    void finishWorksRefresh();
    void finishTrashRefresh();
    std::optional<long> itemOfCell(const std::shared_ptr<RZProfileCell>& cell) const;
    std::shared_ptr<RZOwnWorkActions> actions();

    std::shared_ptr<UICollectionView> m_collectionView;
    std::shared_ptr<UICollectionViewFlowLayout> m_flow1;
    std::shared_ptr<UICollectionViewFlowLayout> m_flow2;
    std::shared_ptr<WorkListArray> m_workLists;
    std::shared_ptr<WorkListArray> m_trashLists;
    std::shared_ptr<UIImageView> m_tipCreatView;
    std::shared_ptr<UIImageView> m_tipCreatViewArrow;
    std::shared_ptr<UIImageView> m_noWorkImageView;
    std::shared_ptr<UILabel> m_noWorkLabel;
    std::shared_ptr<RefreshHeader> m_refreshHeader;
    std::shared_ptr<RefreshFooter> m_refreshFooter;
    std::shared_ptr<RZOwnWorkActions> m_actions;
    // Generations of the published (or other user's) list and of the drafts list.
    uint64_t m_worksGeneration = 0;
    uint64_t m_trashGeneration = 0;
};
