#pragma once
// What the people lists share (fans, following, likers and user search): a plain table of person
// rows 53 points high under a back button, pull controls that page the service's list, a page view
// logged under a fixed name and the profile page opened for a tapped person.
//
// Each list counts its refreshes: an answer to a request made before the latest refresh belongs to a
// list that is no longer shown and is dropped, so a next page cannot land on the rows of a newer one.
#include <Refresh/RefreshControl.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>

#include <cstdint>
#include <memory>
#include <string>

class RZPersonCell;
struct RZUser;

class RZPeopleListController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    static constexpr CGFloat kRowHeight = 53;

    std::shared_ptr<UITableView> tableView;
    std::shared_ptr<RefreshHeader> header() const { return m_header; }
    std::shared_ptr<RefreshFooter> footer() const { return m_footer; }
    // Refreshes started so far: an answer carries the number its request was sent under.
    uint64_t generation() const { return m_generation; }

    void back();

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return kRowHeight; }

protected:
    explicit RZPeopleListController(std::string pageName);
    // The white view, the table, the back button.
    void buildList();
    template<class T>
    void addHeader(void (T::*action)())
    {
        m_header = RefreshHeader::header();
        m_header->setRefreshingTarget(self<T>(), action);
        tableView->addSubview(m_header);
    }
    template<class T>
    void addFooter(void (T::*action)())
    {
        m_footer = RefreshFooter::footer();
        m_footer->setRefreshingTarget(self<T>(), action);
        tableView->addSubview(m_footer);
    }
    uint64_t startRefresh() { return ++m_generation; }
    // The profile page of `user` (another user's page), pushed.
    void openProfile(const std::shared_ptr<RZUser>& user);
    // What every row of the list gets besides its record.
    void prepareRow(RZPersonCell& cell);

    std::string m_pageName;
    std::shared_ptr<RefreshHeader> m_header;
    std::shared_ptr<RefreshFooter> m_footer;
    uint64_t m_generation = 0;
};
