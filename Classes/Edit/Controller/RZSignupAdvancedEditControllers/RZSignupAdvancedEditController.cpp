/*
 * Turns the form text into table rows and writes the switches back into the same JSON tree.
 * setText fills m_form and lists the groups to show in m_keys; a section number is an index into
 * m_keys, and the number just past its end is the button section. Rows are drawn from m_form and a
 * switch change is written there at once, so done only has to serialise it. The chosen picture
 * travels separately, from the chooser through changeImage. setText does not reload the table.
 */
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupAdvancedEditController.h>

#include <ChooseModel/View/RZChooseModelNavBar.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>

#include <cstdlib>

std::shared_ptr<RZSignupAdvancedEditController> RZSignupAdvancedEditController::init() { return makeObject<RZSignupAdvancedEditController>(); }

void RZSignupAdvancedEditController::setText(const std::optional<std::string>& text)
{
    m_text = text;
    // Cleared before parsing, so a text that cannot be used leaves a null form and no groups
    // instead of those of the previous text. backText relies on that null.
    m_form = nullptr;
    m_keys.clear();
    auto parsed = text ? JSON::parse(*text) : std::nullopt;
    if (!parsed || !parsed->is_object())
        return;
    m_form = std::move(*parsed);
    // Groups of another shape stay in the text as they are but show no section.
    for (auto it = m_form.begin(); it != m_form.end(); ++it)
        if (it.value().is_object() && it.value().contains("FieldsItem") && it.value()["FieldsItem"].is_array())
            m_keys.push_back(it.key());
}

// The pointer leads into m_form, so it must not be kept across a setText. Indexing with [] adds
// nothing here, because setText lists only keys whose group has a "FieldsItem" array.
Json* RZSignupAdvancedEditController::fieldsOf(long section)
{
    if (section < 0 || size_t(section) >= m_keys.size())
        return nullptr;
    return &m_form[m_keys[size_t(section)]]["FieldsItem"];
}

const Json* RZSignupAdvancedEditController::fieldsOf(long section) const
{
    return const_cast<RZSignupAdvancedEditController*>(this)->fieldsOf(section);
}

std::optional<std::string> RZSignupAdvancedEditController::backText() const
{
    // m_text still holds what was read, since switch changes go to m_form alone; it is returned
    // only when there is no form to write.
    if (!m_form.is_object())
        return m_text;
    return JSON::write(m_form);
}

// Only the first member counts, the one whose key labels the row. Fractions are cut, so 0.5 is
// off; texts go through atoll, so "1" is on, while "0", "" and "true" are off. Null, arrays and
// objects are off.
bool RZSignupAdvancedEditController::fieldIsOn(const Json& entry)
{
    if (!entry.is_object() || entry.empty())
        return false;
    const Json& v = entry.begin().value();
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number_integer())
        return v.get<int64_t>() != 0;
    if (v.is_number())
        return int64_t(v.get<double>()) != 0;
    if (v.is_string())
        return std::atoll(v.get<std::string>().c_str()) != 0;
    return false;
}

void RZSignupAdvancedEditController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    customNar = RZChooseModelNavBar::create();
    customNar->setSelfTitle("报名设置");
    customNar->setCouldBack(false);
    customNar->setCouldNext(true);
    customNar->changeNextBtnTitle("完成", nullptr, nullptr);
    // The bar is a member and keeps this block, hence the weak pointer.
    std::weak_ptr<RZSignupAdvancedEditController> weak = self<RZSignupAdvancedEditController>();
    customNar->setRightBlock([weak] { if (auto me = weak.lock()) me->done(); });
    view()->addSubview(customNar);

    const CGRect bar = customNar->frame();
    const CGRect b = view()->bounds();
    tableView = UITableView::create(CGRectMake(0, bar.origin.y + bar.size.height, b.size.width, b.size.height - bar.size.height), UITableViewStyleGrouped);
    tableView->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self<RZSignupAdvancedEditController>()));
    tableView->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self<RZSignupAdvancedEditController>()));
    view()->addSubview(tableView);
}

void RZSignupAdvancedEditController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(true, false);
}

long RZSignupAdvancedEditController::numberOfRowsInSection(UITableView&, long section)
{
    if (auto fields = fieldsOf(section))
        return long(fields->size());
    // With two groups, sections 0 and 1 are answered above, section 2 is the button's single row
    // and any other number has none.
    return section == long(m_keys.size()) ? 1 : 0;
}

std::optional<std::string> RZSignupAdvancedEditController::titleForHeaderInSection(UITableView&, long section)
{
    // Tested before m_keys is indexed, as this section number lies one past its last element.
    if (section == long(m_keys.size()))
        return std::string("设置报名按钮");
    if (section < 0 || section > long(m_keys.size()))
        return std::nullopt;
    const Json& group = m_form[m_keys[size_t(section)]];
    return group.contains("Title") && group["Title"].is_string() ? std::optional<std::string>(group["Title"].get<std::string>()) : std::nullopt;
}

std::optional<std::string> RZSignupAdvancedEditController::titleForFooterInSection(UITableView&, long section)
{
    if (section < 0 || section >= long(m_keys.size()))
        return std::nullopt;
    const Json& group = m_form[m_keys[size_t(section)]];
    return group.contains("description") && group["description"].is_string()
        ? std::optional<std::string>(group["description"].get<std::string>())
        : std::nullopt;
}

std::shared_ptr<UITableViewCell> RZSignupAdvancedEditController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto cell = RZSignupAdvancedCell::cellWithTableView(table.self<UITableView>());
    auto me = std::static_pointer_cast<RZSignupAdvancedCellDelegate>(self<RZSignupAdvancedEditController>());
    if (auto fields = fieldsOf(indexPath.section)) {
        const Json& entry = fields->at(size_t(indexPath.row));
        // Kind before state, because setOn moves the switch only on a row of kind 0, and a reused
        // row may still be of kind 1.
        cell->setType(0);
        // The label is the key of the entry's first member: {"Name": 1} gives the row "Name",
        // switched on. An entry that is no object, or an empty one, has no label.
        cell->textLabel()->setText(entry.is_object() && !entry.empty() ? std::optional<std::string>(entry.begin().key()) : std::nullopt);
        cell->setIndexPath(indexPath);
        cell->setDelegate(me);
        cell->setOn(fieldIsOn(entry));
        return cell;
    }
    cell->textLabel()->setText(std::string("我要报名"));
    cell->setIndexPath(indexPath);
    cell->setType(1);
    cell->rightImageView()->setImage(signImage);
    cell->setDelegate(me);
    // Kept weakly so that changeImage can update the visible row without a table reload.
    m_buttonRow = cell;
    return cell;
}

void RZSignupAdvancedEditController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, false);
    // Taps on field rows end here; those rows change through their switch.
    if (indexPath.section != long(m_keys.size()))
        return;
    auto chooser = RZSignupIconController::init();
    // Lets the chooser open with the current picture marked.
    chooser->selectedIndex = selectedIndex;
    chooser->delegate = std::static_pointer_cast<RZSignupIconControllerDelegate>(self<RZSignupAdvancedEditController>());
    if (auto nav = navigationController())
        nav->pushViewController(chooser, true);
}

void RZSignupAdvancedEditController::rzSignupAdvancedCell(RZSignupAdvancedCell&, const std::optional<NSIndexPath>& indexPath, bool on)
{
    if (!indexPath)
        return;
    auto fields = fieldsOf(indexPath->section);
    // The index path was stored in the row when it was drawn, so it is checked against the form as
    // it is now before being used.
    if (!fields || indexPath->row < 0 || size_t(indexPath->row) >= fields->size())
        return;
    Json& entry = (*fields)[size_t(indexPath->row)];
    if (!entry.is_object())
        return;
    // Each member of the entry gets the new state, although fieldIsOn reads just the first.
    // {"Name": 1} switched off becomes {"Name": false}.
    for (auto it = entry.begin(); it != entry.end(); ++it)
        it.value() = on;
}

void RZSignupAdvancedEditController::changeImage(const std::shared_ptr<UIImage>& image, long andImageIndex, const std::string& andURL)
{
    if (auto row = m_buttonRow.lock())
        row->rightImageView()->setImage(image);
    // Stored besides being shown, so that a redrawn button row and done both use the new picture.
    signImage = image;
    selectedIndex = andImageIndex;
    selectedURL = andURL;
}

void RZSignupAdvancedEditController::done()
{
    // Runs before the screen is dismissed, so the receiver has the result by the time closing
    // begins.
    if (backBlock)
        backBlock(backText(), signImage, selectedURL, selectedIndex);
    auto nav = navigationController();
    if (nav)
        nav->dismissViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}
