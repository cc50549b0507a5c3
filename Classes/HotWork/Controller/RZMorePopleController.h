#pragma once
// "达人推荐": one batch of recommended people at a time. Pulling down or pushing past the end asks
// for the batch after the last person shown and replaces the list with it. A work opens the player
// on that person's works; the person opens the profile, or sign-in when nobody is signed in.
#include <HotWork/Model/RZHotworkFamous.h>
#include <HotWork/View/RZHotworkFamousCell.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIViewController.h>

#include <memory>
#include <optional>
#include <vector>

class RefreshFooter;
class RefreshHeader;

class RZMorePopleController : public UIViewController,
                              public UICollectionViewDataSource,
                              public UICollectionViewDelegate,
                              public RZHotworkFamousCellDelegate {
public:
    static std::shared_ptr<RZMorePopleController> create();

    std::shared_ptr<UICollectionView> collectionView;
    // The batch shown; none until the first answer.
    std::optional<std::vector<std::shared_ptr<RZHotworkFamous>>> items;
    std::shared_ptr<RefreshHeader> refreshHeader() const { return m_header; }
    std::shared_ptr<RefreshFooter> refreshFooter() const { return m_footer; }
    void getMorePeople();
    void back();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfItemsInSection(UICollectionView&, long section) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;

    void hotworkFamousCell(RZHotworkFamousCell&, int64_t didSelectedAtIndex, const std::vector<std::shared_ptr<RZWorkList>>& andWorks) override;
    void hotworkFamousCellDidSelectedTopicWithUser(RZHotworkFamousCell&, const std::shared_ptr<RZUser>& user) override;

protected:
    RZMorePopleController() = default;

private:
    std::shared_ptr<RefreshHeader> m_header;
    std::shared_ptr<RefreshFooter> m_footer;
    // Each load is a new generation: only the latest load's answer replaces the batch.
    uint64_t m_generation = 0;
};
