#pragma once
// "话题": every active topic of the service as a column of wide picture cards; a card opens its
// topic's page. One load when the view loads, again on each pull; not paged.
#include <HotWork/Model/RZHotworkTopic.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIViewController.h>

#include <memory>
#include <vector>

class RefreshHeader;

class RZMoreTopicController : public UIViewController, public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    static std::shared_ptr<RZMoreTopicController> create();

    std::vector<std::shared_ptr<RZHotworkTopic>> topics;
    std::shared_ptr<UICollectionView> collectionView;
    std::shared_ptr<RefreshHeader> refreshHeader() const { return m_header; }
    void getTopics();
    void back();
    // A card: 300u × 122u, insets 10u, 5u apart.
    static CGSize cardSize();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    long numberOfItemsInSection(UICollectionView&, long section) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;

protected:
    RZMoreTopicController() = default;

private:
    std::shared_ptr<RefreshHeader> m_header;
    uint64_t m_load = 0;
};
