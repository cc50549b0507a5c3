#pragma once
// The edit preview: the work being edited shown as the web page it becomes, with the preview user
// agent and the user's "_token" cookie, the work's music played by the screen itself, and three
// ways on: "返回编辑" (back to the editor at the page shown), "完成" (the share page) and the music
// button (the music chooser). The page talks back through "folioapp:" links (RZPreviewBridge): the
// page return, the page-effect edit mode under RZAnimationSettingView and each chosen effect. An
// entry without an address is published from here when the opener handed over the work.
#include <Edit/View/OtherViews/RZAnimationSettingView.h>
#include <MainSetting/Controller/RZBGMSettingController.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWebView.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class AVPlayer;
class UIActivityIndicatorView;
class UIButton;
class UIImageView;
class UINavigationController;
class RZPreviewController;
struct RZPublishModel;
struct RZWorkList;

class RZPreviewControllerDelegate {
public:
    virtual ~RZPreviewControllerDelegate() = default;
    virtual void previewControllerBackWithPageIndex(RZPreviewController&, int64_t index) {}
};

class RZPreviewController : public UIViewController,
                            public UIWebViewDelegate,
                            public RZAnimationSettingViewDelegate,
                            public RZBGMSettingControllerDelegate {
public:
    static std::shared_ptr<RZPreviewController> create();
    ~RZPreviewController() override;

    // --- set by the opener ---
    const std::shared_ptr<RZWorkList>& list() const { return m_list; }
    // Stores the entry, decides the music tip (the theme's music equals `music` set before) and
    // writes the entry's ID under "SettingWorkID".
    void setList(const std::shared_ptr<RZWorkList>& list);
    std::shared_ptr<RZPublishModel> pulishModel;
    std::optional<std::string> music;
    int64_t selectedBgmID = 0;
    std::optional<std::string> selectedCustomBgm;
    int64_t index = 0;
    int64_t workVer = 0;
    bool editVcisAppear = false;
    std::function<void()> shareBackBlock;
    std::weak_ptr<RZPreviewControllerDelegate> delegate;

    // --- its parts ---
    std::weak_ptr<UIWebView> webView;
    std::shared_ptr<UIButton> editBtn;
    std::shared_ptr<UIButton> doneBtn;
    std::shared_ptr<UIButton> closeBtn;
    std::shared_ptr<UIButton> musicBtn;
    std::shared_ptr<UIImageView> musicTipView;
    std::shared_ptr<RZAnimationSettingView> aniSettingView;
    std::shared_ptr<AVPlayer> player;
    std::shared_ptr<UIActivityIndicatorView> ac;
    // The share page's stack while it is presented.
    std::weak_ptr<UINavigationController> sharePageStack;
    bool isFirst = true;
    bool showTips = false;

    // --- actions ---
    void edit();
    void share();
    // The share page over this screen, handed the entry and `music` (quick create hands its own).
    void presentSharePage(const std::optional<std::string>& music, bool animated);
    void back();
    void editMusic();
    void stopMusic();
    void gotoEdit();
    void loadPulishMdelWithID(int64_t workID);
    void editAnimation();
    void endEditAnimation();
    void setttingAnimationWithPageID(int64_t pageID, int64_t animationID);
    // The music chooser's answer (sent also when nothing changed).
    void bgmSettingController(const std::shared_ptr<UIViewController>& chooser, const std::optional<std::string>& selectedCustomBgm,
        int64_t andSelectedBgmID, const std::optional<std::string>& WithURL) override;

    // --- screen ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() override { return true; }

    // --- web view ---
    bool shouldStartLoadWithRequest(UIWebView&, const std::shared_ptr<NSURL>& request, UIWebViewNavigationType) override;
    void webViewDidStartLoad(UIWebView&) override;
    void webViewDidFinishLoad(UIWebView&) override;

    // --- page-effect bar ---
    void animationSettingViewSureWith(RZAnimationSettingView&, const std::optional<std::string>&) override;
    void animationSettingViewCancelWith(RZAnimationSettingView&, const std::optional<std::string>&) override;

    // The user agent the preview registers.
    static std::string previewUserAgent();

protected:
    RZPreviewController() = default;
    void setupWebView();
    void previewLoadData();
    void publishWork();
    void setCookieWithURL(const std::shared_ptr<NSURL>& url);
    void removeMusicTip();
    std::shared_ptr<AVPlayer> ensurePlayer();
    void pageReturn(int64_t pageIndex);
    // While the edit action waits for the page's return link to reach the editor.
    bool m_editorPending = false;

private:
    std::shared_ptr<RZWorkList> m_list;
};
