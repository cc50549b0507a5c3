#pragma once
// The full-screen player of a list of works. It shows the current work's page in a web view with a
// transparent overlay: title, view and share counts with the time, the author's avatar, a heart to
// like the work, the like count beside a row of likers, a comment button with its count and a more
// button (share, copy, QR code, report). The page moves between works itself and tells the player
// which one is current through "folioapp:" commands; the player hands the page the list's ids after
// every load. Openers create it, set the list and the position of the tapped work, and push it.
//
// The own-work viewer derives from it: `more`, `watchUser`, `editAction` and
// `activeWithIndex` are its hooks.
#include <Main/View/RZActionSheet.h>
#include <Relationship/Model/RZPlayerItem.h>
#include <Relationship/Model/RZPlayerList.h>
#include <Relationship/View/RZCommentHeader.h>
#include <Share/View/RZWeiboSignInPage.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWebView.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class HTTPTask;
class RZQRCodeShowView;
class RZTabBarController;
class UIButton;
class UIImageView;
class UILabel;
class UITabBar;
struct RZFailure;
struct RZPublishModel;

class RZFollowingWorksController : public UIViewController,
                                   public RZActionSheetDelegate,
                                   public UIWebViewDelegate,
                                   public RZCommentHeaderDelegate,
                                   public RZWeiboSignInOwner {
public:
    static std::shared_ptr<RZFollowingWorksController> init();
    ~RZFollowingWorksController() override;

    // --- Openers' interface ---
    // Stores the list and hides the tab bar while the player is on the stack. A list object is held
    // itself (the opener and the player share it); a list given by value is the player's own.
    void setWorks(const RZPlayerList::WorkLists& works);
    void setWorks(const RZPlayerList::FollowWorks& works);
    void setWorks(std::vector<RZPlayerItem> works);
    void setWorks(const std::vector<std::shared_ptr<RZWorkList>>& works);
    void setWorks(const std::vector<std::shared_ptr<RZFollowWork>>& works);
    void setIndex(int64_t index) { this->index = index; }
    void setCouldBack(bool v) { couldBack = v; }
    void setNeedLoadTotal(bool v) { needLoadTotal = v; }
    void setIsNew(bool v) { isNew = v; }
    void setIsBanner(bool v) { isBanner = v; }
    void setUid(int64_t v) { uid = v; }

    RZPlayerList works;
    int64_t index = 0;
    bool couldBack = false;
    bool needLoadTotal = false;
    bool isNew = false;
    bool isBanner = false;
    int64_t uid = 0;
    bool isFrist = false;
    std::shared_ptr<RZPublishModel> pulishModel; // the own-work viewer's; the player never reads it

    // The current item, when `index` stands inside the list.
    std::optional<RZPlayerItem> currentItem() const;
    // The current item for an action that needs an account; signed out, sign-in is presented and
    // there is none.
    std::optional<RZPlayerItem> signedInItem();

    // --- Views (the overlay in the order it is built) ---
    std::shared_ptr<UIWebView> folioWebView;
    std::shared_ptr<UIImageView> backMaskView;
    std::shared_ptr<UIImageView> bottomBackView;
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UIImageView> iconView;
    std::shared_ptr<UILabel> accessLabel;
    std::shared_ptr<UIButton> moreBtn;
    std::shared_ptr<UIButton> commentBtn;
    std::shared_ptr<UILabel> comCountlabel;
    std::shared_ptr<UIButton> goodBtn;
    std::shared_ptr<UIImageView> goodBackView;
    std::shared_ptr<UILabel> goodView;
    std::shared_ptr<RZCommentHeader> goodViews;
    std::shared_ptr<UIButton> backBtn;
    // Made on first use: the hidden view that loads share thumbnails, and the QR panel on the tab
    // bar controller's view.
    std::shared_ptr<UIImageView> imageView();
    std::shared_ptr<RZQRCodeShowView> qrshowView();

    // --- Screen ---
    void loadFolioWebView();
    void setCookieWithURL(const std::string& address);
    void login();
    void back();
    void comment();
    virtual void watchUser();
    void watchGooders();
    void commentHeader(RZCommentHeader& header, const std::shared_ptr<RZUser>& selectedUser) override;
    virtual void more();
    void selectedWithIndex(long index) override;
    void editAction() override {}

    // --- Overlay ---
    void stupSubViews();
    void reloadMessage();
    std::string accessStrinWith(const RZPlayerItem& item);
    void goodwork();
    void loadGoodsWithWork(const RZPlayerItem& item);

    // --- Bridge ---
    void showMeun();
    void hideMeun();
    void showFullScreen();
    void hideFullScreen();
    void swipOutMeun();
    void swipInMeun();
    // The counters of `items` in one request; each item gets the record at its position.
    void loadTotlesWithArray(const std::vector<RZPlayerItem>& items, std::function<void()> Success,
        std::function<void(const RZFailure&)> orError);
    bool isLoading = false;
    bool isFullScren = false;
    bool haveHidenStatusBar = false;

    // --- Actions and sharing ---
    virtual void activeWithIndex(int64_t index, long andPageIndex);
    void creatQRcodeWithURL(const std::string& address);
    void weiboAppShare(const RZPlayerItem& item);
    void stupWebView();
    void loadDataFor(const std::shared_ptr<UIWebView>& webView);
    void cancelWeibo() override;
    void weiboSignedIn(const Json& answer) override;
    void addaccesscode(const std::string& code);
    void weiBoShare();
    Json dict;                          // the last Weibo token answer

    // --- Controller ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool prefersStatusBarHidden() override { return haveHidenStatusBar; }
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleLightContent; }

    // --- Web views ---
    bool shouldStartLoadWithRequest(UIWebView& web, const std::shared_ptr<NSURL>& request, UIWebViewNavigationType type) override;
    void webViewDidFinishLoad(UIWebView& web) override;

protected:
    RZFollowingWorksController() = default;

private:
    bool signedIn() const;
    std::shared_ptr<RZTabBarController> tabBarHost() const;
    std::shared_ptr<UITabBar> tabBar() const;
    void setTabBarAlpha(double alpha) const;
    void placeCommentBadge();
    void showHeart(const RZPlayerItem& item);
    void shareWeixin(const RZPlayerItem& item, int scene);
    void shareQQ(const RZPlayerItem& item, long kind);
    void weiboSignInClosed(bool thenShare);
    void pushScreen(const std::shared_ptr<UIViewController>& screen);
    void followList();
    void showNoWork();

    std::shared_ptr<UIImageView> m_imageView;
    std::shared_ptr<RZQRCodeShowView> m_qrshowView;
    // Works whose likers were asked for while the player shows (once each).
    std::set<const void*> m_likersAsked;
    // Works whose like is on its way: their heart stays selected.
    std::set<const void*> m_liking;
    // The record whose work the overlay shows, and the ids the page was last handed: the shared list
    // may change while another screen is on top.
    const void* m_shown = nullptr;
    std::string m_handedIDs;
};
