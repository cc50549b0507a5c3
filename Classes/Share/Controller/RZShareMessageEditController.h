#pragma once
// The share page: the last step before a work goes out. It shows one work-list entry over a dark
// blurred backdrop (cover, title with its topic split off, topic and visibility rows, five share
// targets and "发布"); publishing writes title, description and cover back into the entry, stores
// it as published, records the share, hands the work to the chosen target, sends the settings and
// closes the page. The Weibo target without its app signs in on a web page inside the page.
#include <Edit/View/EditCellViews/RZEditBasicViewDelegate.h>
#include <Foundation/NSIndexPath.h>
#include <HotWork/Controller/RZTopicController.h>
#include <Main/Model/RZWorkList.h>
#include <Share/Controller/RZPrivacyController.h>
#include <Share/View/RZShareTextView.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>
#include <Share/View/RZWeiboSignInPage.h>
#include <UIKit/UIWebView.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RZImageView;
class RZShareMessage;
class UIButton;
class UIImageView;
class UINavigationController;

class RZShareMessageEditController : public UIViewController,
                                     public RZShareTextViewDelegate,
                                     public RZEditBasicViewDelegate,
                                     public RZTopicControllerDelegate,
                                     public UITableViewDataSource,
                                     public UITableViewDelegate,
                                     public RZPrivacyControllerDelegate,
                                     public RZWeiboSignInOwner {
public:
    // Builds every view; the opener then sets the entry and the rest.
    static std::shared_ptr<RZShareMessageEditController> init();

    // Target tags (the buttons' tags and selectedIndex).
    enum Target : int64_t { None = 0, WeixinSession = 1, WeixinTimeline = 2, QQ = 3, QQZone = 4, Weibo = 5 };

    // --- Opener's setters ---
    void setList(const std::shared_ptr<RZWorkList>& list);
    const std::shared_ptr<RZWorkList>& list() const { return m_list; }
    void setMusic(const std::optional<std::string>& music) { this->music = music; }
    void setPrecentVc(const std::shared_ptr<UIViewController>& vc) { precentVc = vc; }
    void setShareBackBlock(std::function<void()> block) { shareBackBlock = std::move(block); }

    std::optional<std::string> music;
    std::weak_ptr<UIViewController> precentVc;
    std::function<void()> shareBackBlock;
    std::optional<std::string> topicTitle;
    // The title box's text followed directly by the topic.
    std::string realTitle() const;

    std::weak_ptr<UIButton> selectedBtn;
    int64_t selectedIndex = 0;
    // The target group: buttons, captions and (not on 480-point screens) heading and hairlines.
    std::vector<std::shared_ptr<UIView>>& btns() { return m_btns; }

    std::shared_ptr<RZImageView> thumbImageView;
    std::shared_ptr<RZShareTextView> titleTextField;
    std::shared_ptr<RZShareTextView> descriptionTextView;
    std::shared_ptr<UIImageView> tipsImageView();
    std::shared_ptr<UITableView> tableView;
    std::shared_ptr<UIButton> shareBtn;
    std::shared_ptr<UIButton> backBtn;
    std::weak_ptr<UIButton> weixinSessionBtn, weixinTimelineBtn, weiBoBtn, QQBtn, QQZoneBtn;
    std::shared_ptr<RZShareMessage> shareMessage();

    // --- Weibo web sign-in state ---
    Json dict;                                 // the token answer of the last sign-in

    // --- Actions ---
    void click(const std::shared_ptr<UIButton>& button);
    void share();
    // The back button: closes without publishing.
    void cancel();

    // --- Targets ---
    void shareWeixinSession();
    void shareWeixinTimeline();
    void shareqqfriends();
    void shareqqZone();
    void weiBo();
    void weiboAppShare();
    void setupWebView();
    void loadDataFor(const std::shared_ptr<UIWebView>& webView);
    void addaccesscode(const std::string& code);
    void weiBoShare();
    void cancelWeibo() override;
    void weiboSignedIn(const Json& answer) override;
    // The text posted to Weibo: title, the call to play, the address and the app's tag line.
    std::string weiboText() const;

    // Title and topic of the entry's title (the last "#...#" match is the topic).
    void getTitleTopic();
    static std::string getPrivaryStringWith(int64_t code);
    // Shows the target group, or hides it while the visibility is "仅自己可见".
    void applyTargetGroupRule();

    // --- Answers of the screens the page opens ---
    void topicControllerChangeTopic(const std::optional<std::string>& topic) override;
    void settingWorkVisibilityWith(const NSIndexPath& indexPath, const std::shared_ptr<RZWorkList>& list) override;
    void settingWorkPassWordWith(const std::string& password, const std::shared_ptr<RZWorkList>& list) override;
    // The screens last opened from the rows (placeholders until the real ones exist).
    std::weak_ptr<UIViewController> topicScreen, privacyScreen;

    // --- Views and controller ---
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() override { return true; }

    void shareTextViewTextChange(const std::string&) override {}
    void precentImagePickerVcFromView(const std::shared_ptr<UIView>& view) override;
    void precentImageCroperVcFromView(const std::shared_ptr<UIView>& view, CGRect andRect, const std::shared_ptr<UIImage>& andImage) override;

    long numberOfRowsInSection(UITableView&, long) override { return 2; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 38.5; }
    void didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;

    // Whether the last cover upload of this page succeeded (its file is then the entry's cover).
    bool coverUploaded() const { return m_coverUploaded; }

protected:
    RZShareMessageEditController() = default;
    void stupSubViews();
    void coverUploadStatus(int64_t status);
    void closePage();
    void weiboSignInClosed(bool thenShare);

private:
    std::shared_ptr<RZWorkList> m_list;
    std::vector<std::shared_ptr<UIView>> m_btns;
    std::shared_ptr<UIImageView> m_tipsImageView;
    std::shared_ptr<RZShareMessage> m_shareMessage;
    std::shared_ptr<UINavigationController> m_imagePickerVC;
    // What setList put in the title box and the topic, so an untouched title goes out as it came.
    std::optional<std::string> m_originalTitle;
    std::string m_originalBoxText;
    std::optional<std::string> m_originalTopic;
    bool m_coverUploaded = false;
};
