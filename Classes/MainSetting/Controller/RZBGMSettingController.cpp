/*
 * Lets the user pick background music for a work from a stored catalogue or a web search, with a
 * preview player. The store feeds catalogue, groups and bgms, which are cached until resetGroups;
 * a refresh or a picked search result writes to the store, resets them and reloads the table. Both
 * tables share this object as data source and delegate and are told apart by tag. A choice fills
 * the selected fields, saveSelectBgm stores it in the work's settings unless isLocalEdit is set,
 * and back hands it to the delegate.
 */
#include <MainSetting/Controller/RZBGMSettingController.h>

#include <AVFoundation/AVPlayer.h>
#include <AVFoundation/AVPlayerItem.h>
#include <Foundation/Log.h>
#include <Foundation/NSString.h>
#include <Foundation/NSURL.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Category/NSObjectGuid.h>
#include <Main/Category/UIBarButtonItem+Category.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <MainSetting/View/RZBGMTipsView.h>
#include <Refresh/RefreshControl.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIApplication.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITextField.h>

#include <algorithm>

namespace {

constexpr const char* kPageName = "设置音乐";
constexpr const char* kNoMusic = "无音乐";
// The user's own entries are stored under kCustom, while their section heading reads kMine; bgms
// translates between the two.
constexpr const char* kMine = "我的音乐";
constexpr const char* kCustom = "自定义";
constexpr const char* kOnline = "在线音乐";
constexpr const char* kService = "网络";
constexpr long kCatalogueTag = 0;
constexpr long kResultsTag = 1;
constexpr CGFloat kBarHeight = 44;

std::shared_ptr<UIColor> rgb(double r, double g, double b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

std::shared_ptr<UIFont> appFont(double size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

} // namespace

std::shared_ptr<RZBGMSettingController> RZBGMSettingController::create() { return makeObject<RZBGMSettingController>(); }

RZBGMSettingController::~RZBGMSettingController()
{
    if (m_player)
        m_player->pause();
}

// integerForKey gives 0 when the default has not been saved, so the ID may be 0 here.
int64_t RZBGMSettingController::workID() const
{
    if (settingWorkID)
        return *settingWorkID;
    return NSUserDefaults::standardUserDefaults()->integerForKey("SettingWorkID");
}

// The record is read once and kept, so settingWorkID has to be set before the first call; a later
// change would not reach it. A work without stored settings gets defaults in memory, which reach
// the store with the first saveSelectBgm outside a local edit.
std::shared_ptr<RZMainSettingModel> RZBGMSettingController::model()
{
    if (!m_model) {
        const int64_t id = workID();
        m_model = RZSqliteTool::searchMainsettingWithID(id);
        if (!m_model) {
            m_model = std::make_shared<RZMainSettingModel>();
            m_model->ID = id;
            m_model->backgroundColor = "#000000";
            m_model->bgm = kNoMusic;
            m_model->mode = "push";
            m_model->animation = "push";
        }
    }
    return m_model;
}

std::shared_ptr<AVPlayer> RZBGMSettingController::player()
{
    if (!m_player)
        m_player = AVPlayer::player();
    return m_player;
}

void RZBGMSettingController::stopPlayer()
{
    if (m_player) {
        m_player->pause();
        // Dropping the player as well as pausing it means that the next preview starts with a new
        // one from player().
        m_player.reset();
    }
}

// One player serves both tables, so a new preview replaces the playing item instead of sounding
// over it.
void RZBGMSettingController::playURL(const std::shared_ptr<NSURL>& url)
{
    // An address that is no URL gives an item that fails: the preview goes silent, nothing is shown.
    auto p = player();
    p->replaceCurrentItemWithPlayerItem(AVPlayerItem::playerItemWithURL(url));
    p->play();
}

std::vector<std::shared_ptr<RZBgmModel>> RZBGMSettingController::items() const { return RZSqliteTool::cacheBgmList(); }

// The reference points into the cached optional and ends with resetGroups; keep a copy of an
// entry's shared_ptr to use it beyond that. The same holds for groups and bgms.
const std::vector<std::shared_ptr<RZBgmModel>>& RZBGMSettingController::catalogue()
{
    // One read of the store serves the groups and their lists until they are reset.
    if (!m_items)
        m_items = items();
    return *m_items;
}

const std::vector<std::string>& RZBGMSettingController::groups()
{
    if (!m_groups) {
        bool online = false, custom = false;
        std::vector<std::string> categories;
        for (const auto& entry : catalogue()) {
            // An entry without a category counts as category "", which becomes a group of its own
            // with an empty heading.
            const std::string category = entry->Category.value_or("");
            if (category == kNoMusic)
                continue;
            if (category == kOnline) {
                online = true;
                continue;
            }
            if (category == kCustom) {
                custom = true;
                continue;
            }
            // Each category once, in the order the catalogue first lists it.
            if (std::find(categories.begin(), categories.end(), category) == categories.end())
                categories.push_back(category);
        }
        // Each insert goes to the front, so the last one ends up first. A catalogue listing 流行,
        // 在线音乐 and 自定义 gives 无音乐, 我的音乐, 在线音乐, 流行; the no-music group is there even for an empty
        // catalogue.
        if (online)
            categories.insert(categories.begin(), kOnline);
        if (custom)
            categories.insert(categories.begin(), kMine);
        categories.insert(categories.begin(), kNoMusic);
        m_groups = std::move(categories);
    }
    return *m_groups;
}

// List i belongs to groups()[i], which lets a section number index both; an empty list is
// therefore still pushed.
const std::vector<std::vector<std::shared_ptr<RZBgmModel>>>& RZBGMSettingController::bgms()
{
    if (!m_bgms) {
        std::vector<std::vector<std::shared_ptr<RZBgmModel>>> lists;
        for (const auto& group : groups()) {
            // The group's entries in the catalogue's order ("我的音乐" lists the user's own).
            const std::string category = group == kMine ? kCustom : group;
            std::vector<std::shared_ptr<RZBgmModel>> list;
            for (const auto& entry : catalogue())
                if (entry->Category.value_or("") == category)
                    list.push_back(entry);
            // Without a stored no-music entry one is made, so the first section has a row to
            // choose. A failed save is only logged: the new entry still serves the cached lists.
            if (group == kNoMusic && list.empty()) {
                auto none = std::make_shared<RZBgmModel>();
                none->Category = kNoMusic;
                none->_Url = "";
                none->Name = kNoMusic;
                none->Id = 1;
                none->customBgm = NSObjectGuid::guid();
                if (!RZSqliteTool::saveBGMlist(*none))
                    Log::warning("music chooser: the no-music entry could not be stored");
                list = { none };
            }
            lists.push_back(std::move(list));
        }
        m_bgms = std::move(lists);
    }
    return *m_bgms;
}

// The three go together, since groups and bgms are derived from the items. The number of sections
// can change with them, so callers reload the table right after.
void RZBGMSettingController::resetGroups()
{
    m_items.reset();
    m_groups.reset();
    m_bgms.reset();
}

// Made invisible; startAnimation, showSearchAnswer and endAnimation switch it by alpha. On a view
// 568 points high it spans y 64 to 568.
std::shared_ptr<RZBGMTipsView> RZBGMSettingController::tipsView()
{
    if (!m_tips) {
        const CGRect b = view()->bounds();
        // Just under the bar where it stands while searching.
        const CGFloat top = 20 + kBarHeight;
        m_tips = RZBGMTipsView::initWithFrame(CGRectMake(0, top, b.size.width, b.size.height - top));
        m_tips->setBackgroundColor(UIColor::whiteColor());
        m_tips->setAlpha(0);
        view()->addSubview(m_tips);
    }
    return m_tips;
}

std::shared_ptr<UITableView> RZBGMSettingController::webBgmTableView()
{
    if (!m_webTable) {
        // Asking tipsView for the frame also adds that view first, so the result list lies above
        // it.
        m_webTable = UITableView::create(tipsView()->frame(), UITableViewStylePlain);
        m_webTable->setTag(kResultsTag);
        m_webTable->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        m_webTable->setBackgroundColor(rgb(247, 247, 247));
        m_webTable->setContentInset(UIEdgeInsetsMake(0, 0, kBarHeight + 20, 0));
        m_webTable->setRowHeight(40);
        m_webTable->setHidden(true);
        auto me = self<RZBGMSettingController>();
        m_webTable->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
        m_webTable->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
        view()->addSubview(m_webTable);
    }
    return m_webTable;
}

std::shared_ptr<UIActivityIndicatorView> RZBGMSettingController::ac()
{
    if (!m_ac) {
        // The spinner is a child of the result list and has to be dropped together with it, as
        // endAnimation does; otherwise a new list would have its spinner on the old one. In a list
        // of 320 x 504 its frame starts at (140, 131.2).
        auto list = webBgmTableView();
        m_ac = UIActivityIndicatorView::create(UIActivityIndicatorViewStyleGray);
        m_ac->setFrame(CGRectMake(list->bounds().size.width / 2 - 20, list->bounds().size.height * 0.3 - 20, 40, 40));
        m_ac->setHidesWhenStopped(true);
        list->addSubview(m_ac);
    }
    return m_ac;
}

// --- Screen -----------------------------------------------------------------------------------------

void RZBGMSettingController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    auto me = self<RZBGMSettingController>();
    const CGRect b = view()->bounds();
    view()->setBackgroundColor(rgb(247, 247, 247));

    searchView = UISearchBar::create(CGRectMake(0, 64, b.size.width, kBarHeight));
    searchView->setTintColor(rgb(254, 36, 84));
    searchView->setPlaceholder(std::string("搜索更多音乐"));
    searchView->setDelegate(std::static_pointer_cast<UISearchBarDelegate>(me));
    view()->addSubview(searchView);

    // The table starts at 64 + 44 = 108 but is just 44 shorter than the view, so at a height of
    // 568 it ends at 632, 64 below the edge. The bottom inset of 44 + 20 lets the last rows scroll
    // clear of that.
    tableView = UITableView::create(CGRectMake(0, CGRectGetMaxY(searchView->frame()), b.size.width, b.size.height - kBarHeight), UITableViewStylePlain);
    tableView->setTag(kCatalogueTag);
    tableView->setBackgroundColor(rgb(240, 239, 245));
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    tableView->setContentInset(UIEdgeInsetsMake(0, 0, kBarHeight + 20, 0));
    tableView->setRowHeight(40);
    m_footer = UIButton::buttonWithType(UIButtonTypeCustom);
    m_footer->setFrame(CGRectMake(0, 0, b.size.width, 100));
    m_footer->setImage(UIImage::imageNamed("music link btn"), UIControlStateNormal);
    std::weak_ptr<RZBGMSettingController> weak = me;
    m_footer->addAction([weak](UIControl&) {
        if (auto c = weak.lock())
            c->openMusicSite();
    }, UIControlEventTouchUpInside);
    tableView->setTableFooterView(m_footer);
    tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
    tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
    m_header = RefreshHeader::addToScrollView(tableView, nullptr);
    m_header->setRefreshingTarget(me, &RZBGMSettingController::loadBgmlist);
    view()->addSubview(tableView);

    // In a local edit the selection set beforehand stays as it is; otherwise it comes from the
    // work's stored settings.
    if (!isLocalEdit) {
        selectedCustomBgm = model()->customBgm;
        selectedBgmID = model()->bgmIndex;
    }

    setTitle(std::string("音乐"));
    navigationItem()->setLeftBarButtonItem(UIBarButtonItemCategory::backItem([weak] {
        if (auto me = weak.lock())
            me->back();
    }));
}

void RZBGMSettingController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false, false);
    UMAnalytics::beginLogPageView(kPageName);
}

void RZBGMSettingController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(true, false);
    UMAnalytics::endLogPageView(kPageName);
}

void RZBGMSettingController::back()
{
    // The strong reference keeps the controller alive through the callbacks and the pop.
    auto keep = self<RZBGMSettingController>();
    if (backBlock)
        backBlock();
    stopPlayer();
    // viewDidLoad restores the other two values but leaves selectedURL alone; saveSelectBgm fills
    // it when a choice is made.
    if (auto d = delegate.lock())
        d->bgmSettingController(keep, selectedCustomBgm, selectedBgmID, selectedURL);
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

std::string RZBGMSettingController::musicSiteAddress()
{
    std::string site = "https://music.folio.example/";
    if (auto s = RZServiceConfig::setting("musicSite"); s && s->is_string())
        site = s->get<std::string>();
    // An address that already has a query gets "&utm_source=folio", others get
    // "?utm_source=folio".
    return site + (site.find('?') == std::string::npos ? "?" : "&") + "utm_source=folio";
}

void RZBGMSettingController::openMusicSite()
{
    if (auto url = NSURL::URLWithString(musicSiteAddress()))
        UIApplication::sharedApplication()->openURL(url);
}

// --- Choosing -----------------------------------------------------------------------------------------

void RZBGMSettingController::saveSelectBgm(const RZBgmModel& bgm)
{
    // The address is kept before the early return because back passes it on in a local edit too;
    // there the store is left untouched.
    selectedURL = bgm.Url();
    if (isLocalEdit)
        return;
    auto m = model();
    m->bgm = bgm.Url();
    m->bgmIndex = bgm.Id;
    m->customBgm = bgm.customBgm;
    if (!RZSqliteTool::saveMainSetting(*m))
        Log::warning("music chooser: the work's settings could not be stored");
}

void RZBGMSettingController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // Result rows answer through their cells' delegate calls, webBgmCell and
    // webBgmCellDidSelected, so a tap on the row itself does nothing.
    if (table.tag() != kCatalogueTag)
        return;
    const auto& lists = bgms();
    if (indexPath.section < 0 || size_t(indexPath.section) >= lists.size() || indexPath.row < 0 || size_t(indexPath.row) >= lists[size_t(indexPath.section)].size())
        return;
    const auto entry = lists[size_t(indexPath.section)][size_t(indexPath.row)];
    const std::string url = entry->Url().value_or("");
    if (!url.empty())
        playURL(NSURL::URLWithString(url));
    selectedCustomBgm = entry->customBgm;
    selectedBgmID = entry->Id;
    tableView->reloadData();
    saveSelectBgm(*entry);
}

// --- Refresh ------------------------------------------------------------------------------------------

void RZBGMSettingController::loadBgmlist()
{
    std::weak_ptr<RZBGMSettingController> weak = self<RZBGMSettingController>();
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::mainBase() + "/Media/Musics", Json(nullptr),
        [weak](const Json& answer) {
            auto me = weak.lock();
            if (!me)
                return;
            // The whole answer is read first; one entry that cannot be read stores none of them.
            const Json* data = JSON::array(answer, "data");
            std::vector<RZBgmModel> entries;
            // An empty list counts as readable; a missing one does not.
            bool readable = data != nullptr;
            if (data)
                for (const auto& item : *data) {
                    auto bgm = item.is_object() ? NSObjectDictAndModel::modelWithKeyValues<RZBgmModel>(item, DictScope::Service) : nullptr;
                    if (!bgm) {
                        readable = false;
                        break;
                    }
                    // Marks the entry as coming from the service; entries made on this screen
                    // carry a guid here instead, so mark and Id together tell apart entries that
                    // share an Id.
                    bgm->customBgm = kService;
                    entries.push_back(*bgm);
                }
            if (!readable || !RZSqliteTool::saveBGMlists(entries)) {
                // The header stays in place here and in the failure callback, so the user can pull
                // again; after a success it is removed.
                Log::warning("music chooser: the catalogue answer could not be read; nothing stored");
                if (me->m_header)
                    me->m_header->endRefreshing();
                return;
            }
            me->resetGroups();
            me->tableView->reloadData();
            if (me->m_header) {
                me->m_header->endRefreshing();
                // Refreshed once per visit of the screen.
                me->m_header->removeFromSuperview();
                me->m_header.reset();
            }
        },
        [weak](const RZFailure&) {
            if (auto me = weak.lock(); me && me->m_header)
                me->m_header->endRefreshing();
        });
}

// --- Tables -------------------------------------------------------------------------------------------

long RZBGMSettingController::numberOfSectionsInTableView(UITableView& table)
{
    return table.tag() == kResultsTag ? 1 : long(groups().size());
}

long RZBGMSettingController::numberOfRowsInSection(UITableView& table, long section)
{
    if (table.tag() == kResultsTag)
        return long(m_webBgms.size());
    const auto& lists = bgms();
    return section >= 0 && size_t(section) < lists.size() ? long(lists[size_t(section)].size()) : 0;
}

std::shared_ptr<UITableViewCell> RZBGMSettingController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto me = self<RZBGMSettingController>();
    // The cell factories are given a shared_ptr, while the callback receives a plain reference;
    // self yields a pointer that shares the table's ownership.
    auto tableRef = std::static_pointer_cast<UITableView>(table.self<UIView>());
    if (table.tag() == kResultsTag) {
        auto cell = RZWebBgmCell::cellWithTableView(tableRef);
        cell->setIndexPath(indexPath);
        // m_webBgms can be emptied while the list is still fading out, so a row past its end gets
        // a null model.
        cell->setWebModel(size_t(indexPath.row) < m_webBgms.size() ? m_webBgms[size_t(indexPath.row)] : nullptr);
        cell->delegate = std::static_pointer_cast<RZWebBgmCellDelegate>(me);
        return cell;
    }
    auto cell = RZBgmCell::cellWithTableView(tableRef);
    cell->setIndexPath(indexPath);
    const auto& lists = bgms();
    std::shared_ptr<RZBgmModel> entry;
    if (size_t(indexPath.section) < lists.size() && size_t(indexPath.row) < lists[size_t(indexPath.section)].size())
        entry = lists[size_t(indexPath.section)][size_t(indexPath.row)];
    cell->setModel(entry);
    cell->setDelegate(std::static_pointer_cast<RZBgmCellDelegate>(me));
    return cell;
}

CGFloat RZBGMSettingController::heightForHeaderInSection(UITableView& table, long)
{
    return table.tag() == kResultsTag ? 0 : 30;
}

std::shared_ptr<UIView> RZBGMSettingController::viewForHeaderInSection(UITableView& table, long section)
{
    if (table.tag() == kResultsTag)
        return nullptr;
    const CGFloat w = UIScreen::mainScreen()->bounds().size.width;
    auto header = UIView::create(CGRectMake(0, 0, w, 30));
    header->setBackgroundColor(view()->backgroundColor());
    auto label = UILabel::create(CGRectMake(8, 0, w, 30));
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(appFont(17));
    const auto& names = groups();
    if (section >= 0 && size_t(section) < names.size())
        label->setText(names[size_t(section)]);
    header->addSubview(label);
    return header;
}

// --- Search -------------------------------------------------------------------------------------------

bool RZBGMSettingController::searchBarShouldBeginEditing(UISearchBar& bar)
{
    startAnimation();
    bar.setSearchBarStyle(UISearchBarStyleMinimal);
    bar.setShowsCancelButton(true, true);
    // A closing animation that is still running finds this true in its completion block and leaves
    // the result list in place.
    m_searching = true;
    stopPlayer();
    return true;
}

void RZBGMSettingController::startAnimation()
{
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(true, true);
    // tipsView runs outside the animation block, so a newly made view has its alpha of 0 as
    // starting value; it also makes sure m_tips exists when the block uses it.
    auto tips = tipsView();
    tips->setHaveResults(false);
    std::weak_ptr<RZBGMSettingController> weak = self<RZBGMSettingController>();
    UIView::animateWithDuration(0.2, [weak] {
        auto me = weak.lock();
        if (!me)
            return;
        CGRect f = me->searchView->frame();
        f.origin.y = 20;
        me->searchView->setFrame(f);
        me->m_tips->setAlpha(1);
    });
}

void RZBGMSettingController::searchBarSearchButtonClicked(UISearchBar& bar)
{
    stopPlayer();
    const std::string text = bar.text();
    if (text.empty())
        return;
    // showSearchAnswer appends, so the old results have to go first; the reload makes the table
    // forget their rows.
    m_webBgms.clear();
    auto list = webBgmTableView();
    list->reloadData();
    list->setHidden(false);
    list->setAlpha(1);
    ac()->startAnimating();
    // Numbers the request. If search 1 is still open when search 2 starts, answer 1 meets m_search
    // 2 in showSearchAnswer and is dropped.
    const uint64_t search = ++m_search;
    std::weak_ptr<RZBGMSettingController> weak = self<RZBGMSettingController>();
    RZNetWorkTool::getWebMusicsWith(text,
        [weak, search](const Json& answer) {
            auto me = weak.lock();
            if (!me)
                return;
            // An entry that cannot be read is skipped here, whereas the catalogue refresh gives up
            // the whole answer.
            std::vector<std::shared_ptr<RZWebBgmModel>> results;
            if (const Json* data = JSON::array(answer, "data"))
                for (const auto& item : *data)
                    if (auto r = NSObjectDictAndModel::modelWithKeyValues<RZWebBgmModel>(item, DictScope::Service))
                        results.push_back(r);
            // The pointer is to a local vector, so showSearchAnswer must copy what it keeps; it
            // does so by appending the shared pointers. Null stands for a failed search.
            me->showSearchAnswer(search, &results);
        },
        [weak, search](const RZFailure& failure) {
            Log::info("music search failed: " + failure.description());
            if (auto me = weak.lock())
                me->showSearchAnswer(search, nullptr);
        });
}

void RZBGMSettingController::showSearchAnswer(uint64_t search, const std::vector<std::shared_ptr<RZWebBgmModel>>* results)
{
    // An answer to a search the user has since closed or replaced is dropped.
    if (search != m_search || !m_searching || !searchView->showsCancelButton())
        return;
    if (m_ac)
        m_ac->stopAnimating();
    auto tips = tipsView();
    auto list = webBgmTableView();
    if (results)
        for (const auto& r : *results)
            m_webBgms.push_back(r);
    // A failed search and one without hits end the same way, with the tips view shown.
    // setHaveResults gets false when the search opens and true here, so despite its name the flag
    // marks an answer without results.
    if (m_webBgms.empty()) {
        tips->setAlpha(1);
        tips->setHaveResults(true);
        list->setHidden(true);
        return;
    }
    tips->setAlpha(0);
    list->setHidden(false);
    list->setAlpha(1);
    list->reloadData();
}

// Plays a result without choosing it: the selected fields and the store stay as they are.
void RZBGMSettingController::webBgmCell(RZWebBgmCell&, const NSIndexPath& testTolistenAt)
{
    const size_t row = size_t(testTolistenAt.row);
    if (row >= m_webBgms.size())
        return;
    for (auto& r : m_webBgms)
        r->selectIndex = 0;
    auto result = m_webBgms[row];
    // 0 marks a row as not selected, so the offset of 100 keeps the first row distinct: row 0
    // gives 100, row 3 gives 103.
    result->selectIndex = testTolistenAt.row + 100;
    const std::string url = result->Url.value_or("");
    if (!url.empty())
        playURL(NSURL::URLWithString(NSString::stringByRemovingPercentEncoding(url).value_or(url)));
    if (m_webTable)
        m_webTable->reloadData();
}

// Turns a result into the stored online entry and selects it. An existing entry is overwritten
// with the new address and title but keeps its Id and customBgm, so a second pick replaces the
// first instead of adding a row.
void RZBGMSettingController::webBgmCellDidSelected(RZWebBgmCell&, const NSIndexPath& didSelectedAt)
{
    const size_t row = size_t(didSelectedAt.row);
    if (row >= m_webBgms.size())
        return;
    auto result = m_webBgms[row];
    auto online = RZSqliteTool::searchBgmWith(kOnline);
    std::shared_ptr<RZBgmModel> entry;
    if (!online.empty()) {
        entry = online.front();
    } else {
        entry = std::make_shared<RZBgmModel>();
        entry->Category = kOnline;
        entry->Id = 0;
        entry->customBgm = NSObjectGuid::guid();
    }
    entry->_Url = result->Url;
    entry->Name = result->Title;
    if (!RZSqliteTool::saveBGMlist(*entry))
        Log::warning("music chooser: the online entry could not be stored");
    selectedCustomBgm = entry->customBgm;
    selectedBgmID = entry->Id;
    saveSelectBgm(*entry);
    // The lists are read from the store, so the reset has to follow the save for the new entry to
    // show up in the reload.
    resetGroups();
    tableView->reloadData();
    if (tableView->numberOfSections() > 1 && tableView->numberOfRowsInSection(1) > 0)
        tableView->scrollToRowAtIndexPath(NSIndexPath::indexPathForRow(0, 1), UITableViewScrollPositionTop, false);
    endSearch();
}

void RZBGMSettingController::searchBarCancelButtonClicked(UISearchBar&) { endSearch(); }

void RZBGMSettingController::endSearch()
{
    // Giving up the keyboard asks searchBarShouldEndEditing, which closes the search; a bar that
    // no longer holds the keyboard is closed directly.
    if (searchView->isFirstResponder())
        searchView->resignFirstResponder();
    else if (m_searching)
        searchBarShouldEndEditing(*searchView);
}

bool RZBGMSettingController::searchBarShouldEndEditing(UISearchBar& bar)
{
    bar.setSearchBarStyle(UISearchBarStyleDefault);
    bar.setText(std::nullopt);
    // Cleared before endAnimation, whose completion block keeps the result list while this is
    // true.
    m_searching = false;
    endAnimation();
    bar.setShowsCancelButton(false, true);
    // The result table is not reloaded: its visible rows fade out with it, and the row checks in
    // cellForRowAtIndexPath and the two cell callbacks cover the now empty vector.
    m_webBgms.clear();
    stopPlayer();
    return true;
}

void RZBGMSettingController::endAnimation()
{
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false, true);
    std::weak_ptr<RZBGMSettingController> weak = self<RZBGMSettingController>();
    UIView::animateWithDuration(0.2,
        [weak] {
            auto me = weak.lock();
            if (!me)
                return;
            CGRect f = me->searchView->frame();
            f.origin.y = 64;
            me->searchView->setFrame(f);
            // m_tips and m_webTable are tested directly, because the getters would create the
            // views just to fade them out.
            if (me->m_tips)
                me->m_tips->setAlpha(0);
            if (me->m_webTable)
                me->m_webTable->setAlpha(0);
        },
        [weak](bool) {
            auto me = weak.lock();
            // A search opened again meanwhile keeps its list.
            if (!me || me->m_searching)
                return;
            // The tips view stays at alpha 0 for the next search; the list and its spinner are
            // rebuilt by their getters.
            if (me->m_webTable) {
                me->m_webTable->removeFromSuperview();
                me->m_webTable.reset();
            }
            if (me->m_ac) {
                me->m_ac->removeFromSuperview();
                me->m_ac.reset();
            }
        });
}
