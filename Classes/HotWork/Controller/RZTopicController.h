#pragma once
// One screen, two modes. Given topic page parameters it is a topic page: the works filed under one
// topic in a two-column grid below a parallax header, the navigation bar showing once the header has
// scrolled away. Given none it is the share page's event-topic picker ("更多话题"): "无" and the
// service's event topics; a tap chooses and closes, and the choice goes to the delegate from `back`.
#include <HotWork/Model/RZHotworkTopic.h>
#include <Main/Model/RZWorkList.h>
#include <Relationship/Model/RZFolioTopic.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LXMutableDictionary;
class RefreshFooter;
class RefreshHeader;
class RZTopicHeader;
class UIButton;

class RZTopicControllerDelegate {
public:
    virtual ~RZTopicControllerDelegate() = default;
    // The rule text chosen, or none for "无".
    virtual void topicControllerChangeTopic(const std::optional<std::string>& topic) = 0;
};

// Topic page parameters.
struct RZTopicPrame {
    std::string ApiUrl;                      // the topic's works list: the main service's "/dataflow/topicWorks"
    int64_t TopicId = 0;
    std::shared_ptr<RZHotworkTopic> Topic;
    // The parameters of a topic as the discover header and the all-topics grid open it.
    static std::shared_ptr<RZTopicPrame> forTopic(const std::shared_ptr<RZHotworkTopic>& topic);
};

using RZWorkListArray = std::vector<std::shared_ptr<RZWorkList>>;

class RZTopicController : public UIViewController,
                          public UICollectionViewDataSource,
                          public UICollectionViewDelegate,
                          public UITableViewDataSource,
                          public UITableViewDelegate {
public:
    static std::shared_ptr<RZTopicController> create();

    // --- Set by the opener ---
    std::shared_ptr<RZTopicPrame> prame; // nil: the event-topic picker
    void setPrame(const std::shared_ptr<RZTopicPrame>& value);
    // The topic page parameters as the discover content reports them ({"ApiUrl", "TopicId",
    // "Topic"}, RZHotworkTopic::topicPagePrame); nil: the picker.
    void setPrame(const std::shared_ptr<LXMutableDictionary>& value);
    void setPrame(std::nullptr_t) { setPrame(std::shared_ptr<RZTopicPrame>()); }
    std::optional<std::string> defultTopic;
    void setDefultTopic(const std::optional<std::string>& topic) { defultTopic = topic; }
    std::weak_ptr<RZTopicControllerDelegate> delegate;
    void setDelegate(const std::shared_ptr<RZTopicControllerDelegate>& d) { delegate = d; }

    // --- Topic page ---
    std::shared_ptr<RZHotworkTopic> hotWorkTopic;
    std::shared_ptr<UICollectionView> collectionView();
    // The works shown; the player is handed this very list.
    std::shared_ptr<RZWorkListArray> hotWorks();
    std::weak_ptr<RZTopicHeader> topicHeader;
    std::shared_ptr<UIButton> backButton() const { return m_backButton; }
    std::shared_ptr<RefreshHeader> refreshHeader() const { return m_header; }
    std::shared_ptr<RefreshFooter> refreshFooter() const { return m_footer; }
    void getNewHotWorks();
    void getMoreHotWorks();
    // The counters batch: one signed GET of "/api/Total/List" for the works' IDs; the records go to
    // the works by position. Nothing is sent for no works.
    static void loadTotlesWithArray(const RZWorkListArray& works, std::function<void()> success, std::function<void()> orError);
    // The grid's layout: tiles 159u square, 2u apart, a header W × W × 116.5 / 300.
    static CGSize tileSize();
    static CGSize headerSize();

    // --- Picker ---
    std::shared_ptr<UITableView> tableView();
    std::vector<std::shared_ptr<RZFolioTopic>>& topics();
    void getFolioTopics();
    std::shared_ptr<RefreshHeader> pickerHeader() const { return m_pickerHeader; }

    void back();

    // --- Controller ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    UIStatusBarStyle preferredStatusBarStyle() override;

    // Grid
    long numberOfItemsInSection(UICollectionView&, long section) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    std::shared_ptr<UICollectionReusableView> viewForSupplementaryElementOfKind(UICollectionView&, const std::string& kind, const NSIndexPath&) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) override;
    void scrollViewDidScroll(UIScrollView&) override;
    // Table
    long numberOfRowsInSection(UITableView&, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    void willDisplayCell(UITableView&, const std::shared_ptr<UITableViewCell>&, const NSIndexPath&) override;
    // The grid's cells keep the collection delegate's default.
    using UICollectionViewDelegate::willDisplayCell;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) override;

protected:
    RZTopicController() = default;

private:
    void applyBarSwitch();
    std::shared_ptr<UICollectionView> m_collectionView;
    std::shared_ptr<RZWorkListArray> m_hotWorks;
    std::shared_ptr<UITableView> m_tableView;
    std::optional<std::vector<std::shared_ptr<RZFolioTopic>>> m_topics;
    std::shared_ptr<RefreshHeader> m_header;
    std::shared_ptr<RefreshFooter> m_footer;
    std::shared_ptr<RefreshHeader> m_pickerHeader;
    std::shared_ptr<UIButton> m_backButton;
    // The list's generation: the first page starts a new one, and an answer to "more" asked for in
    // an older one is dropped rather than appended to a list it does not continue.
    uint64_t m_generation = 0;
    // Picker loads: only the latest one's answer replaces the rows.
    uint64_t m_pickerLoad = 0;
};
