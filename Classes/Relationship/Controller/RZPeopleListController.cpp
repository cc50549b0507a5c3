/*
 * Supplies the table, back button, page logging and profile navigation that a derived list screen
 * builds on. A derived class calls buildList before addHeader or addFooter, because both put their
 * control into the table that buildList creates. The name given to the constructor marks the start
 * and the end of the page view.
 */
#include <Relationship/Controller/RZPeopleListController.h>
#include <Main/Category/UIBarButtonItem+Category.h>
#include <Profile/Controller/RZProfileController.h>

#include <Main/Model/RZUser.h>
#include <Refresh/RefreshControl.h>
#include <Relationship/Controller/RZSignInPrompt.h>
#include <Relationship/View/RZPersonCell.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>

RZPeopleListController::RZPeopleListController(std::string pageName)
    : m_pageName(std::move(pageName))
{
}

void RZPeopleListController::buildList()
{
    view()->setBackgroundColor(UIColor::whiteColor());
    tableView = UITableView::create(view()->bounds(), UITableViewStylePlain);
    tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    tableView->setDataSource(self<RZPeopleListController>());
    tableView->setDelegate(self<RZPeopleListController>());
    view()->addSubview(tableView);

    auto backBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    backBtn->setFrame(CGRectMake(0, 0, 13, 21));
    backBtn->setImage(UIImage::imageNamed("back_btn"), UIControlStateNormal);
    // Weak, because the button belongs to the controller's own navigation item and a strong
    // pointer would keep both alive.
    std::weak_ptr<RZPeopleListController> weak = self<RZPeopleListController>();
    backBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->back();
    }, UIControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(backBtn));
}

void RZPeopleListController::back()
{
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void RZPeopleListController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    UMAnalytics::beginLogPageView(m_pageName);
}

void RZPeopleListController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    // Must use the same name as the begin call, so that the two pair up into one page view.
    UMAnalytics::endLogPageView(m_pageName);
}

void RZPeopleListController::openProfile(const std::shared_ptr<RZUser>& user)
{
    auto nav = navigationController();
    // With no navigation stack or a null user the call does nothing.
    if (!nav || !user)
        return;
    nav->pushViewController(RZProfileController::otherUserPage(user), true);
}

void RZPeopleListController::prepareRow(RZPersonCell& cell)
{
    // The callback stays on the cell, which the table keeps for reuse; a weak pointer avoids a
    // cycle from controller to table to cell and back.
    std::weak_ptr<RZPeopleListController> weak = self<RZPeopleListController>();
    cell.signInNeeded = [weak] {
        if (auto me = weak.lock())
            RZSignInPrompt::present(me);
    };
}
