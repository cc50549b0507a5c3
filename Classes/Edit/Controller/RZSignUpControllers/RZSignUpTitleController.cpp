/*
 * A single-choice list of position words, one per section, with the current choice kept in text.
 * setDict must come before the screen appears: it finds the starting section, which viewDidAppear
 * then selects through the same path as a tap. The choice leaves in one of two ways: back gives it
 * to the opener and pops, while saveUserInfo gives it to the element's block and dismisses.
 */
#include <Edit/Controller/RZSignUpControllers/RZSignUpTitleController.h>

#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <MainSetting/Model/RZSettingModel.h>
#include <MainSetting/View/RZMainSettingCell.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIColor.h>

namespace {

// A missing dictionary, a missing key and a value that is not a string all give nullopt.
std::optional<std::string> textOf(const std::shared_ptr<LXMutableDictionary>& dict, const char* key)
{
    if (!dict)
        return std::nullopt;
    const Json* v = dict->objectForKey(key);
    return v && v->is_string() ? std::optional<std::string>(v->get<std::string>()) : std::nullopt;
}

} // namespace

std::shared_ptr<RZSignUpTitleController> RZSignUpTitleController::create() { return makeObject<RZSignUpTitleController>(); }

void RZSignUpTitleController::loadView()
{
    // The base call comes first because the table takes its frame from the view's bounds.
    RZSignUpBaseViewController::loadView();
    // The list over the view's bounds, made with the view.
    auto me = self<RZSignUpTitleController>();
    tableView = UITableView::create(view()->bounds(), UITableViewStyleGrouped);
    tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(me));
    tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(me));
    tableView->setBackgroundView(nullptr);
    view()->addSubview(tableView);
}

// Built on first use, because setDict needs the rows before the view is loaded. The order fixes
// the section numbers: "上" is 0, "中" 1, "下" 2.
std::vector<std::shared_ptr<RZSettingModel>>& RZSignUpTitleController::items()
{
    if (m_items.empty())
        for (const char* word : { "上", "中", "下" }) {
            auto row = std::make_shared<RZSettingModel>();
            row->title = word;
            row->RightType = 1;
            m_items.push_back(row);
        }
    return m_items;
}

// Keeps just the two strings, and does not pass the dictionary on to the base class. "下" sets
// selectedIndex to 2; a missing or unknown word leaves it unchanged, and viewDidAppear then
// replaces text with that row's word.
void RZSignUpTitleController::setDict(const std::shared_ptr<LXMutableDictionary>& dict)
{
    text = textOf(dict, "Title");
    URL = textOf(dict, "URL");
    const auto& rows = items();
    for (size_t i = 0; i < rows.size(); ++i)
        if (text && rows[i]->title == text)
            selectedIndex = long(i);
}

void RZSignUpTitleController::viewDidLoad()
{
    RZSignUpBaseViewController::viewDidLoad();
    setTitle(std::string("选择按钮位置"));
    // Lets the grey page set by the base class show through the table.
    tableView->setBackgroundColor(UIColor::clearColor());
    std::weak_ptr<RZSignUpTitleController> weak = self<RZSignUpTitleController>();
    doneButton = makeDoneButton([weak] { if (auto me = weak.lock()) me->saveUserInfo(); }, true);
    backButton = makeBackButton([weak] { if (auto me = weak.lock()) me->back(); });
}

void RZSignUpTitleController::viewWillAppear(bool animated)
{
    RZSignUpBaseViewController::viewWillAppear(animated);
    UMAnalytics::beginLogPageView("设置外链位置");
}

// The marking waits until now because it reaches only cells that cellForRowAtIndexPath has already
// collected.
void RZSignUpTitleController::viewDidAppear(bool animated)
{
    RZSignUpBaseViewController::viewDidAppear(animated);
    // The current position is marked as if the user had tapped it (and counts as an edit).
    didSelectRowAtIndexPath(*tableView, NSIndexPath::indexPathForRow(0, selectedIndex));
}

void RZSignUpTitleController::viewWillDisappear(bool animated)
{
    RZSignUpBaseViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView("设置外链位置");
}

std::shared_ptr<UITableViewCell> RZSignUpTitleController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = RZMainSettingCell::cellWithTableView(table.self<UITableView>());
    cell->setMainModel(items().at(size_t(indexPath.section)));
    cell->setIndexPath(indexPath);
    // Kept so that didSelectRowAtIndexPath can change the marks without reloading the table.
    cells.push_back(cell);
    return cell;
}

void RZSignUpTitleController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    const auto& rows = items();
    if (indexPath.section < 0 || size_t(indexPath.section) >= rows.size())
        return;
    text = rows[size_t(indexPath.section)]->title;
    // A cell's place in this list stands for its section, so the marks rely on the cells having
    // been requested once each, in section order. Tapping section 1 marks cells[1] and clears the
    // others.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i]->setSelected(long(i) == indexPath.section);
    if (editedBlock)
        editedBlock(true);
}

// Going back also keeps the choice: the opener updates its row and its stored position before the
// pop. The address is not sent, as it cannot change here.
void RZSignUpTitleController::back()
{
    view()->endEditing(true);
    if (auto d = delegate.lock())
        d->backTitle(text);
    closeByPopping();
}

// Goes straight to the element with the address as received in setDict and changed always true.
// The opener's backTitle and saveUserInfo are not called on this path.
void RZSignUpTitleController::saveUserInfo()
{
    view()->endEditing(true);
    if (SettingBackBlock)
        SettingBackBlock(text, URL, true);
    closeByDismissing();
}
