#pragma once
// The viewer of the signed-in user's own published works: the player with the owner's menu behind its
// more button (the shares and QR code of the player, then edit, privacy, republish through the share
// page and close), an avatar that leads back to the profile page, and the road into the editor with
// the editor version check. The profile page opens it on a tapped published work (`setDelegate`,
// `setWorks`, `setIndex`, pushed); drafts never come here.
//
// Every action goes through RZOwnWorkActions, the one implementation the profile page shares. The
// close confirmation names the work shown when it came up and acts only on that work while it is
// still in the list; the work is closed once the service agreed, then the delegate hears `deleteWork`
// and the viewer pops.
#include <Relationship/Controller/RZFollowingWorksController.h>
#include <Share/Controller/RZPrivacyController.h>

#include <cstdint>
#include <memory>

class RZOwnWorkActions;
struct RZWorkList;

class ProfilePreviewControllerDelegate {
public:
    virtual ~ProfilePreviewControllerDelegate() = default;
    // The work shown was closed (moved to the drafts).
    virtual void deleteWork() {}
};

class RZProfilePreviewController : public RZFollowingWorksController, public RZPrivacyControllerDelegate {
public:
    static std::shared_ptr<RZProfilePreviewController> create();

    void setDelegate(const std::shared_ptr<ProfilePreviewControllerDelegate>& d) { delegate = d; }
    std::weak_ptr<ProfilePreviewControllerDelegate> delegate;

    // --- The player's hooks ---
    void viewDidLoad() override;
    // Back to the profile page.
    void watchUser() override;
    // The owner's menu (`editActionSheet`: tags 0-5 and 9 the player's, 12 edit, 6 privacy,
    // 11 republish, 10 close).
    void more() override;
    void activeWithIndex(int64_t index, long andPageIndex) override;

    // --- Own operations ---
    void edit();
    void loadPulishMdelWithID(int64_t workID);
    void gotoEditWithList(const std::shared_ptr<RZWorkList>& list, int64_t andWorkVer);
    void deleteFollowWorkWithList(const std::shared_ptr<RZWorkList>& list);

    // --- The privacy screen's answers ---
    void settingWorkVisibilityWith(const NSIndexPath& indexPath, const std::shared_ptr<RZWorkList>& andList) override;
    void settingWorkPassWordWith(const std::string& passWord, const std::shared_ptr<RZWorkList>& andList) override;

    // The entry at a position of the list, or the listed entry of a work; nullptr when none.
    std::shared_ptr<RZWorkList> entryAt(int64_t position) const;
    std::shared_ptr<RZWorkList> entryWithID(int64_t workID) const;
    // The shared actions, with this screen as their host (made on first use).
    std::shared_ptr<RZOwnWorkActions> actions();
    // The menu shown last (while it shows).
    std::shared_ptr<RZActionSheet> menu() const { return m_menu.lock(); }

protected:
    RZProfilePreviewController() = default;

private:
    void closeConfirmed(int64_t workID);
    void presentInStack(const std::shared_ptr<UIViewController>& screen);

    std::shared_ptr<RZOwnWorkActions> m_actions;
    std::weak_ptr<RZActionSheet> m_menu;
    bool m_closing = false;
};
