/*
 * Fills a collection view with recommended people and follows them at once. Appearing starts the
 * pull header unless it is already running, and the header's target requests the list. A usable
 * answer replaces the records, posts one follow request for them and reloads the rows; a second
 * reload comes when that request succeeds and the records have been marked. The header has to
 * exist and have its target before the view appears, which viewDidLoad sees to.
 */
#include <Relationship/Controller/RZMayFollowing.h>

#include <Foundation/Log.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Refresh/RefreshControl.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>

namespace {
bool g_page = false;
constexpr const char* kPrompt = "关注你感兴趣的人,他们有更多精彩与你分享";
} // namespace

std::shared_ptr<RZMayFollowing> RZMayFollowing::create() { return makeObject<RZMayFollowing>(); }

bool RZMayFollowing::page() { return g_page; }
void RZMayFollowing::resetPageForTesting() { g_page = false; }

void RZMayFollowing::viewDidLoad()
{
    // Row height and gaps are laid out for a width of 320 points and scaled by s: at a width of
    // 375, s is 1.171875 and the 125 point row becomes about 146.5 points high. The 44 point
    // header stays unscaled.
    const double W = UIScreen::mainScreen()->bounds().size.width, s = W / 320;
    auto layout = UICollectionViewFlowLayout::create();
    layout->itemSize = CGSizeMake(W, 125 * s);
    layout->sectionInset = UIEdgeInsetsMake(2 * s, 0, 2 * s, 0);
    layout->minimumInteritemSpacing = 2 * s;
    layout->minimumLineSpacing = 2 * s;
    layout->headerReferenceSize = CGSizeMake(W, 44);
    collectionView = UICollectionView::create(view()->bounds(), layout);
    collectionView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    collectionView->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 239 / 255.0, 245 / 255.0, 1));
    collectionView->setDataSource(self<RZMayFollowing>());
    collectionView->setDelegate(self<RZMayFollowing>());
    collectionView->registerClassForCellWithReuseIdentifier<RZHotworkFamousCell>(RZHotworkFamousCell::reuseIdentifier);
    // The view is registered under the header kind despite its name;
    // viewForSupplementaryElementOfKind dequeues with the same identifier, and the two must match.
    collectionView->registerClassForSupplementaryViewOfKind<RZFamousFooterView>(UICollectionElementKindSectionHeader, RZFamousFooterView::reuseIdentifier);
    view()->addSubview(collectionView);
    m_header = RefreshHeader::header();
    m_header->setRefreshingTarget(self<RZMayFollowing>(), &RZMayFollowing::getFollowingPersons);
    collectionView->addSubview(m_header);

    view()->setBackgroundColor(UIColor::whiteColor());
    setTitle(std::string("关注感兴趣的人"));

    // The buttons end up owned by this controller's navigation item, so a strong pointer in their
    // actions would form a cycle and the controller would not be freed.
    std::weak_ptr<RZMayFollowing> weak = self<RZMayFollowing>();
    auto backBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    backBtn->setFrame(CGRectMake(0, 0, 13, 21));
    backBtn->setImage(UIImage::imageNamed("back_btn"), UIControlStateNormal);
    backBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->back();
    }, UIControlEventTouchUpInside);
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithCustomView(backBtn));
    m_done = UIButton::buttonWithType(UIButtonTypeCustom);
    m_done->setFrame(CGRectMake(0, 0, 32, 23));
    m_done->setTitle(std::string("完成"), UIControlStateNormal);
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", 16);
    m_done->titleLabel()->setFont(font ? font : UIFont::systemFontOfSize(16));
    m_done->setTitleColor(UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1), UIControlStateNormal);
    m_done->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->followDone();
    }, UIControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(m_done));
}

void RZMayFollowing::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // The header is null until viewDidLoad has run, and a pull already running is not started
    // twice. Coming back to this screen pulls again, and so follows the new list too.
    if (m_header && !m_header->isRefreshing())
        m_header->beginRefreshing();
}

void RZMayFollowing::getFollowingPersons()
{
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(g_page ? 1 : 0), "lastId");
    // The strong pointer held by both callbacks keeps the controller alive while they wait, so
    // they can use it without a check.
    auto me = self<RZMayFollowing>();
    RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/dataflow/recommendFollows", p,
        [me](const Json& answer) {
            // The pull ends before the answer is looked at, so the early return below cannot leave
            // the header spinning.
            me->m_header->endRefreshing();
            const Json* data = JSON::find(answer, "data");
            if (!data || !data->is_array()) {
                // Nothing to show or follow: the rows shown stay.
                Log::warning("recommended people: the answer holds no list");
                return;
            }
            // A list that cannot be converted counts as empty and clears the rows, unlike an
            // answer without a list, which leaves them.
            me->m_persons = NSObjectDictAndModel::modelArrayWithDictArray<RZHotworkFamous>(*data).value_or(std::vector<std::shared_ptr<RZHotworkFamous>>());
            g_page = true;
            me->followPersonsWith(me->m_persons);
            me->collectionView->reloadData();
        },
        [me](const RZFailure& failure) {
            me->m_header->endRefreshing();
            Log::info("recommended people request failed", Json { { "error", failure.description() } });
        });
}

// Joins the ids with commas, leaving out records that are null or have no User: a person with id
// 7, a null and a person with id 9 give "7,9". The comma is added only once the string has
// content, so none leads or trails.
void RZMayFollowing::followPersonsWith(const std::vector<std::shared_ptr<RZHotworkFamous>>& list)
{
    std::string ids;
    for (const auto& person : list) {
        if (!person || !person->User)
            continue;
        if (!ids.empty())
            ids += ",";
        ids += std::to_string(person->User->Id);
    }
    auto p = LXMutableDictionary::dictionary();
    p->setObject(Json(ids), "userId");
    auto me = self<RZMayFollowing>();
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::socialBase() + "/API/follow/add", p,
        [me, list](const Json&) {
            // The lambda holds its own copy of the list, so a pull that replaces m_persons
            // meanwhile does not change who is marked. The records themselves are shared pointers,
            // which is why rows still showing them pick up the new Type on reload.
            for (const auto& person : list)
                if (person && person->User)
                    person->User->Type = 1;
            me->collectionView->reloadData();
        },
        [](const RZFailure& failure) { Log::info("following the recommended people failed", Json { { "error", failure.description() } }); });
}

void RZMayFollowing::followDone()
{
    // The opener's block runs before the dismissal is started.
    if (sucessBlock)
        sucessBlock();
    // The whole sign-in stack goes.
    if (auto nav = navigationController())
        nav->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

void RZMayFollowing::back()
{
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

std::shared_ptr<UICollectionViewCell> RZMayFollowing::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<RZHotworkFamousCell>(view.dequeueReusableCellWithReuseIdentifier(RZHotworkFamousCell::reuseIdentifier, indexPath));
    // The item is checked against the records held now; one outside them gets its cell back with
    // no record set.
    if (cell && indexPath.item() >= 0 && size_t(indexPath.item()) < m_persons.size())
        cell->setFamous(m_persons[size_t(indexPath.item())]);
    return cell;
}

std::shared_ptr<UICollectionReusableView> RZMayFollowing::viewForSupplementaryElementOfKind(UICollectionView& view, const std::string& kind, const NSIndexPath& indexPath)
{
    auto header = std::dynamic_pointer_cast<RZFamousFooterView>(view.dequeueReusableSupplementaryViewOfKind(kind, RZFamousFooterView::reuseIdentifier, indexPath));
    if (header)
        header->setText(std::string(kPrompt));
    return header;
}

