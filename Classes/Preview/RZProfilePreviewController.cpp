/*
 * Shows the user's own published works in the inherited player and turns the taps of the owner's
 * menu into operations on the entry at the tapped position. The menu reports back through
 * activeWithIndex, which resolves the position to an entry and then opens a screen, asks for a
 * confirmation or starts editing. The work itself is done by one shared RZOwnWorkActions object,
 * and its answers come back through callbacks that hold this screen weakly. Closing looks its work
 * up again by ID, because the list may have changed while the user was deciding.
 */
#include <Preview/RZProfilePreviewController.h>

#include <Edit/Model/RZPublishModel.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Model/RZWorkList.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Profile/Model/RZOwnWorkActions.h>
#include <Share/Controller/RZShareMessageEditController.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIImage.h>
#include <UIKit/UINavigationController.h>

#include <algorithm>

namespace {

// These values have to equal the tags the sheet puts on its buttons, because activeWithIndex
// switches on the tag it is handed.
enum MenuTag : long { Privacy = 6, Close = 10, Republish = 11, Edit = 12 };

} // namespace

std::shared_ptr<RZProfilePreviewController> RZProfilePreviewController::create() { return makeObject<RZProfilePreviewController>(); }

std::shared_ptr<RZOwnWorkActions> RZProfilePreviewController::actions()
{
    if (!m_actions)
        m_actions = RZOwnWorkActions::create(self<RZProfilePreviewController>());
    return m_actions;
}

std::shared_ptr<RZWorkList> RZProfilePreviewController::entryAt(int64_t position) const
{
    // Positions outside the list give nullptr: with three works, 0 to 2 are valid while -1 and 3
    // are not. An item of the list that holds something other than a work entry gives nullptr too.
    if (position < 0 || size_t(position) >= works.size())
        return nullptr;
    const RZPlayerItem item = works[size_t(position)];
    auto entry = std::get_if<std::shared_ptr<RZWorkList>>(&item);
    return entry ? *entry : nullptr;
}

std::shared_ptr<RZWorkList> RZProfilePreviewController::entryWithID(int64_t workID) const
{
    // A linear search that skips items of another kind and null entries; if an ID occurs twice,
    // the first one wins.
    for (const auto& item : works)
        if (auto entry = std::get_if<std::shared_ptr<RZWorkList>>(&item); entry && *entry && (*entry)->ID == workID)
            return *entry;
    return nullptr;
}

void RZProfilePreviewController::viewDidLoad()
{
    // Set ahead of the base class's viewDidLoad, so the value is already in place while the base
    // sets up the screen.
    couldBack = true;
    RZFollowingWorksController::viewDidLoad();
    reloadMessage();
    if (moreBtn)
        moreBtn->setImage(UIImage::imageNamed("more work_btn"), UIControlStateNormal);
}

void RZProfilePreviewController::watchUser()
{
    // The author is the user: the avatar leads back to the own page.
    back();
}

void RZProfilePreviewController::more()
{
    if (works.empty())
        return;
    auto sheet = RZActionSheet::editActionSheet();
    sheet->delegate = std::static_pointer_cast<RZActionSheetDelegate>(self<RZProfilePreviewController>());
    // Only a weak reference is kept, so menu() returns nullptr once the sheet has gone.
    m_menu = sheet;
    sheet->show();
}

void RZProfilePreviewController::activeWithIndex(int64_t position, long tag)
{
    // The base class sees each tag first, including the owner's four; the switch below adds only
    // what belongs to the owner.
    RZFollowingWorksController::activeWithIndex(position, tag);
    auto entry = entryAt(position);
    if (!entry)
        return;
    switch (tag) {
    case Privacy: {
        auto screen = RZPrivacyController::create();
        screen->type = 1;
        screen->list = entry;
        screen->delegate = std::static_pointer_cast<RZPrivacyControllerDelegate>(self<RZProfilePreviewController>());
        presentInStack(screen);
        break;
    }
    case Close: {
        std::weak_ptr<RZProfilePreviewController> weak = self<RZProfilePreviewController>();
        // Only the ID travels through the confirmation, and closeConfirmed finds the entry again
        // when the user agrees.
        actions()->confirmClose(entry->ID, [weak](int64_t workID) {
            if (auto me = weak.lock())
                me->closeConfirmed(workID);
        });
        break;
    }
    case Republish: {
        auto screen = RZShareMessageEditController::init();
        screen->setPrecentVc(self<RZProfilePreviewController>());
        screen->setList(entry);
        presentInStack(screen);
        break;
    }
    case Edit:
        edit();
        break;
    default:
        break;
    }
}

void RZProfilePreviewController::presentInStack(const std::shared_ptr<UIViewController>& screen)
{
    presentViewController(RZNavigationController::initWithRootViewController(screen), true);
}

void RZProfilePreviewController::closeConfirmed(int64_t workID)
{
    // The work named when the confirmation showed, if the list still holds it.
    auto entry = entryWithID(workID);
    // While one close request is running, a second confirmation is dropped; m_closing is the
    // guard.
    if (!entry || m_closing)
        return;
    m_closing = true;
    std::weak_ptr<RZProfilePreviewController> weak = self<RZProfilePreviewController>();
    actions()->close(entry, [weak](bool ok) {
        auto me = weak.lock();
        if (!me)
            return;
        // Released before the result is looked at, so a failed close can be tried again.
        me->m_closing = false;
        if (!ok)
            return;
        if (auto d = me->delegate.lock())
            d->deleteWork();
        me->back();
    });
}

void RZProfilePreviewController::edit()
{
    auto entry = entryAt(index);
    if (!entry)
        return;
    // The plan decides the road: either the work must be downloaded first and editing ends here
    // for now, or its stored model is ready. In the second case pulishModel must be set before
    // gotoEditWithList, which opens that field and ignores its entry argument.
    auto plan = RZOwnWorkActions::editPlan(*entry);
    if (plan.download()) {
        loadPulishMdelWithID(entry->ID);
        return;
    }
    pulishModel = plan.stored;
    gotoEditWithList(entry, plan.version);
}

void RZProfilePreviewController::loadPulishMdelWithID(int64_t workID)
{
    auto entry = entryWithID(workID);
    if (entry)
        actions()->download(entry);
}

void RZProfilePreviewController::gotoEditWithList(const std::shared_ptr<RZWorkList>&, int64_t andWorkVer)
{
    actions()->openEditor(pulishModel, andWorkVer);
}

void RZProfilePreviewController::deleteFollowWorkWithList(const std::shared_ptr<RZWorkList>& list)
{
    if (list)
        RZOwnWorkActions::removeFromHomeFeed(list->ID);
}

void RZProfilePreviewController::settingWorkVisibilityWith(const NSIndexPath& indexPath, const std::shared_ptr<RZWorkList>& andList)
{
    // The rows count from 0 and the visibility values from 1, so the first row sends 1 and the
    // second sends 2.
    actions()->setVisibility(andList, indexPath.row + 1);
}

void RZProfilePreviewController::settingWorkPassWordWith(const std::string& passWord, const std::shared_ptr<RZWorkList>& andList)
{
    actions()->setAccessPassword(andList, passWord);
}
