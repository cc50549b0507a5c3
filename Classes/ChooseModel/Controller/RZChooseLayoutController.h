#pragma once
// The layout gallery: the cached layouts in four fixed sections by category, with pinned headers
// reading "<category>(<count>)", a strip of section buttons on the right edge, and on each thumbnail
// a download button that installs the layout package among the resources. Selecting a layout does
// nothing. No screen of the app opens it.
#include <ChooseModel/Model/RZModelLayout.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIViewController.h>

#include <memory>
#include <string>
#include <vector>

class RZTipChooseView;
class UIButton;
class UITableView;

class RZChooseLayoutController : public UIViewController, public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    static std::shared_ptr<RZChooseLayoutController> create();

    std::shared_ptr<UICollectionView> collectionView;
    std::shared_ptr<UITableView> tableView; // never created
    // One list per group title, in the titles' order; built on first read.
    std::vector<std::vector<std::shared_ptr<RZModelLayout>>>& groups();
    // "纯文字", "单图", "二三图", "多图".
    std::vector<std::string>& groupTitles();
    std::weak_ptr<RZTipChooseView> tipChooseView;

    // The grid's item size on a screen `width` points wide: u = (W - 35) / 3 by u / 320 x 586.
    static CGSize itemSizeForScreenWidth(CGFloat width);

    void viewDidLoad() override;
    void stupSubViews();
    void cancel();
    std::shared_ptr<UIButton> closeButton() const { return m_closeButton; }

    long numberOfSectionsInCollectionView(UICollectionView&) override;
    long numberOfItemsInSection(UICollectionView&, long section) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    std::shared_ptr<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView&, const std::string& kind, const NSIndexPath&) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override {}
    bool shouldShowMenuForItemAtIndexPath(UICollectionView&, const NSIndexPath&) override { return true; }
    bool canPerformAction(UICollectionView&, const std::string&, const NSIndexPath&) override { return true; }
    void performAction(UICollectionView&, const std::string&, const NSIndexPath&) override {}

    // The header text of a section: "%@(%zd)".
    static std::string headerTitle(const std::string& group, size_t count);

protected:
    RZChooseLayoutController() = default;

private:
    std::optional<std::vector<std::vector<std::shared_ptr<RZModelLayout>>>> m_groups;
    std::optional<std::vector<std::string>> m_groupTitles;
    std::shared_ptr<UIButton> m_closeButton;
};
