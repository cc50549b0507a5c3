#pragma once
// Who may see a work: the visibility screen "谁可以看" (所有人 / 部分人 / 仅自己), its sub-screen
// "部分人" (Folio好友可见 / 设置密码) and the access password screen "设置密码". The screens change
// nothing themselves: the choice goes to the delegate just before the reporting screen closes, at
// most once per visit, and the delegate tells the service and stores the code.
//
// Visibility codes: 1 everyone, 2 only the author, 3 the author's friends, 4 password. A reported
// index path lies in section 0 with row = code − 1; the password call stands for code 4.
#include <Foundation/NSIndexPath.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>

#include <cstdint>
#include <memory>
#include <string>

struct RZWorkList;
class UIButton;
class UILabel;
class UITextField;
class UITableViewCell;

class RZPrivacyControllerDelegate {
public:
    virtual ~RZPrivacyControllerDelegate() = default;
    // Codes 1, 2, 3: row = code − 1.
    virtual void settingWorkVisibilityWith(const NSIndexPath& indexPath, const std::shared_ptr<RZWorkList>& andList) {}
    // Code 4 with a password of four characters.
    virtual void settingWorkPassWordWith(const std::string& passWord, const std::shared_ptr<RZWorkList>& andList) {}
};

// What the three screens share: the entry, the delegate, the way they were opened (0 pushed onto
// the caller's stack, else the root of a stack the caller presented) and the bar buttons.
class RZPrivacyScreen : public UIViewController {
public:
    std::shared_ptr<RZWorkList> list;
    std::weak_ptr<RZPrivacyControllerDelegate> delegate;
    int64_t type = 0;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Dark ink over the light bar and rows, whatever the screen below asked for.
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }
    bool prefersStatusBarHidden() override { return false; }

    // The back arrow (13 x 21, "back_btn") and "完成" (32 x 23), both on touch up inside.
    static std::shared_ptr<UIButton> makeBackButton();
    static std::shared_ptr<UIButton> makeDoneButton();

protected:
    explicit RZPrivacyScreen(std::string pageName);
    // Leaves the screens: dismisses the presented stack (type ≠ 0) or pops to its root (type 0).
    void closeAll();
    void popSelf();
    template<class T>
    void setBarButtons(void (T::*left)(), void (T::*right)());

private:
    std::string m_pageName;
};

// The option screens' table and row marking.
class RZPrivacyOptionsScreen : public RZPrivacyScreen, public UITableViewDataSource, public UITableViewDelegate {
public:
    std::shared_ptr<UITableView> tableView;
    std::weak_ptr<UITableViewCell> defultCell;
    bool haveChange = false;
    // The reported index path (the tapped row mapped to row = code − 1).
    NSIndexPath indexPath() const;
    // The row marked when the rows are displayed, from the entry's code.
    virtual long realIndex() const = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfRowsInSection(UITableView&, long) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 53; }
    void willDisplayCell(UITableView&, const std::shared_ptr<UITableViewCell>&, const NSIndexPath&) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) override;

protected:
    struct Row {
        const char* title;
        int64_t cellType; // 2 plain, 10 with the disclosure arrow
    };
    RZPrivacyOptionsScreen(std::string pageName, std::vector<Row> rows, std::vector<long> reportedRow);
    // Reports the tapped row when it makes a report and the delegate listens.
    void report();
    // The row that opens the next screen.
    virtual long moreRow() const = 0;
    virtual void openMore() = 0;
    std::optional<NSIndexPath> m_tapped;

private:
    std::vector<Row> m_rows;
    std::vector<long> m_reportedRow;
};

class RZPrivacyController : public RZPrivacyOptionsScreen {
public:
    static std::shared_ptr<RZPrivacyController> create();
    long realIndex() const override;
    void viewDidLoad() override;
    // The back arrow (pushed): reports, then pops.
    void back();
    // "完成" (presented): reports, then dismisses the presented stack.
    void cancel();

protected:
    RZPrivacyController();
    long moreRow() const override { return 1; }
    void openMore() override;
};

class RZPrivacyPartController : public RZPrivacyOptionsScreen {
public:
    static std::shared_ptr<RZPrivacyPartController> create();
    long realIndex() const override;
    void viewDidLoad() override;
    // Pops without a report.
    void back();
    // Reports (code 3 for "Folio好友可见"), then leaves the screens.
    void savePrivacy();

protected:
    RZPrivacyPartController();
    long moreRow() const override { return 1; }
    void openMore() override;
};

class RZPrivacyPWController : public RZPrivacyScreen {
public:
    static std::shared_ptr<RZPrivacyPWController> create();
    std::shared_ptr<UILabel> tipLabel;
    std::shared_ptr<UITextField> passWordTextField;

    void viewDidLoad() override;
    // Pops without a report.
    void back();
    // Four characters: reported and the screens close; else a toast and the screen stays.
    void savePrivacy();

protected:
    RZPrivacyPWController();
};
