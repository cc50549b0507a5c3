#pragma once
// The last step of a sign-in through profile completion, "关注感兴趣的人": the recommended people in
// the recommended-person cells under the prompt, all of them followed as soon as the list arrives
// (one follow call with their ids joined by ","); a row's own button unfollows one. The first
// successful answer of the process turns the flag sent as "lastId" from 0 to 1 for every later
// load. "完成" runs the opener's block once and closes the sign-in stack; back returns to the
// profile completion. An answer whose "data" is not a list ends the pull, keeps the rows shown and
// follows nobody.
#include <HotWork/Model/RZHotworkFamous.h>
#include <HotWork/View/RZFamousFooterView.h>
#include <HotWork/View/RZHotworkFamousCell.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIViewController.h>

#include <functional>
#include <memory>
#include <vector>

class RefreshHeader;
class UIButton;

class RZMayFollowing : public UIViewController, public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    static std::shared_ptr<RZMayFollowing> create();

    std::function<void()> sucessBlock;
    void setSucessBlock(std::function<void()> block) { sucessBlock = std::move(block); }
    std::shared_ptr<UICollectionView> collectionView;
    std::vector<std::shared_ptr<RZHotworkFamous>>& persons() { return m_persons; }
    std::shared_ptr<RefreshHeader> header() const { return m_header; }
    std::shared_ptr<UIButton> doneButton() const { return m_done; }

    // The process-wide flag: false until the first successful answer of any of these screens.
    static bool page();
    static void resetPageForTesting();

    void getFollowingPersons();
    void followPersonsWith(const std::vector<std::shared_ptr<RZHotworkFamous>>& list);
    void followDone();
    void back();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    long numberOfItemsInSection(UICollectionView&, long) override { return long(m_persons.size()); }
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath) override;
    std::shared_ptr<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView& view, const std::string& kind, const NSIndexPath& indexPath) override;

protected:
    RZMayFollowing() = default;

private:
    std::vector<std::shared_ptr<RZHotworkFamous>> m_persons;
    std::shared_ptr<RefreshHeader> m_header;
    std::shared_ptr<UIButton> m_done;
};

