#pragma once
// The main tab bar: Home and Profile, each in its own RZNavigationController, with the centre
// create button between them. The Profile tab and the create button need a signed-in user (else the
// sign-in screen is presented, and its success selects Profile). A red dot on Profile shows unread
// messages or notices. Every 1800 s the client log goes up. The create button starts quick create:
// the photo picker in create mode (up to 9 photos), whose style step answers here.
#include <Edit/Controller/RZFolioEditController.h>
#include <Foundation/Json.h>
#include <Main/Controller/PicaAssetsPickerControllerDelegate.h>
#include <Main/Tools/RZChangeVCsTool.h>
#include <UIKit/UITabBarController.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RZClientLogUploader;
class RZNavigationController;
class RZQuickCreate;
class UIButton;
class UIImageView;
class UIView;

class RZTabBarController : public UITabBarController, public RZMainTabs, public PicaAssetsPickerControllerDelegate,
                           public RZFolioEditControllerDelegate {
public:
    static std::shared_ptr<RZTabBarController> create();
    // A new tab bar in a new RZNavigationController, the tab bar also the stack's selfTopController
    // (its bar hidden): the app's main root.
    static std::shared_ptr<UIViewController> mainRoot();
    ~RZTabBarController() override;
    // The tab bar of the key window's root stack, or nullptr.
    static std::shared_ptr<RZTabBarController> current();

    // The navigation stacks in tab order: Home first, Profile second.
    const std::vector<std::shared_ptr<RZNavigationController>>& controllers() const { return m_controllers; }
    // The own profile page, made once and kept for the tab bar's life.
    std::shared_ptr<UIViewController> profileController() const { return m_profile; }

    // Selects the tab and moves the selected button to it (nothing moves when already selected).
    void setSelectedIndex(long index);
    // YES: the translucent look (bar pictures at alpha 0.8); NO: opaque.
    void setTranslucent(bool translucent);
    bool isTranslucent() const { return m_translucent; }

    // The buttons' actions: a tab (with the sign-in gate for Profile) and the create button.
    void tabButtonTapped(long index);
    void createButtonTapped();
    // Presents the sign-in screen in a new navigation stack; `success` runs once signed in.
    void presentSignIn(std::function<void()> success);
    // The sign-in gate of the Profile tab and the create button: sign-in, then the Profile tab.
    void presentSignInThenProfile() override;
    // The way to the messages: the Profile tab, and a new messages screen pushed on its stack.
    void showMessages() override;
    // A profile link ("orchidfolio"): opens that user's profile, after sign-in when needed.
    void followProfileLink(int64_t userID);

    // The red dot: unread messages (haveNewMessage or unread rows) or unseen notices, while signed in.
    void updateRedDot();
    bool isRedDotShown() const;

    // Quick create: the style step's answer (the picker, photo paths, GUIDs (not read), the theme's
    // serial number, options "url", "goToEdit", "selectedBgmID", "selectedCustomBgm", "folioTitle",
    // "folioDescription", "PNGs"). Ignored (false) while a creation is under way or without photos.
    // The style step on the picker's stack hears when the creation it started ends (quickCreateDidEnd).
    bool PicaAssetsPickerController(const std::shared_ptr<UIViewController>& picker, const std::vector<std::string>& didQuickFinishPickingAssets,
        const std::optional<std::vector<std::string>>& andGuids, int64_t andTheme, const Json& andMusic) override;
    // The editor's delegate call when it closes (the second argument is always nil).
    void editController(const std::shared_ptr<UIViewController>& editor, const std::shared_ptr<NSObject>& didBackWith) override;

    // Sign-out: the Home tab's feed emptied (its screen sets this), both stacks back to their roots,
    // Home selected.
    std::function<void()> homeFeedReset;
    void returnHomeSignedOut() override;

    std::shared_ptr<RZClientLogUploader> logUploader() const { return m_logUploader; }
    std::shared_ptr<RZQuickCreate> quickCreate() const { return m_quickCreate; }
    // The presented picker while quick create runs, or nullptr.
    std::shared_ptr<UIViewController> presentedPicker() const { return m_picker.lock(); }
    std::shared_ptr<UIView> customBar() const { return m_bar; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

protected:
    RZTabBarController() = default;

private:
    void setup();
    void layoutBar();
    void updateButtons();
    void openCreatedWork(int64_t workID, const Json& work, const Json& options);
    static bool signedIn();

    std::vector<std::shared_ptr<RZNavigationController>> m_controllers;
    std::shared_ptr<UIViewController> m_home;
    std::shared_ptr<UIViewController> m_profile;
    std::shared_ptr<UIView> m_bar;
    std::vector<std::shared_ptr<UIButton>> m_tabButtons; // Home, Profile
    std::shared_ptr<UIButton> m_createButton;
    std::shared_ptr<UIView> m_redDot;
    std::shared_ptr<UIView> m_selectionMark;
    bool m_translucent = false;
    std::shared_ptr<RZClientLogUploader> m_logUploader;
    std::shared_ptr<RZQuickCreate> m_quickCreate;
    std::weak_ptr<UIViewController> m_picker;
    Json m_createOptions = Json::object();
};
