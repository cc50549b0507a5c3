#pragma once
// The sign-up form editor "报名设置": one section per group of the form text (its "Title" the
// header, its "description" the footer, one switch row per field of its "FieldsItem"), then the
// section "设置报名按钮" with the row "我要报名" showing the button picture, which opens the picture
// chooser. "完成" hands back the rewritten form, the picture, its address and its number.
//
// The form is edited in place: a switched field is written as a JSON boolean, everything else (other
// members of a group, untouched fields, field order) comes back as it was read. A text that is no
// form (not JSON, not an object) is handed back unchanged, so the element keeps its form.
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupAdvancedCell.h>
#include <Edit/Controller/RZSignupAdvancedEditControllers/RZSignupIconController.h>
#include <Foundation/Json.h>
#include <UIKit/UITableView.h>
#include <UIKit/UIViewController.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RZChooseModelNavBar;
class UIImage;

class RZSignupAdvancedEditController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate,
                                       public RZSignupAdvancedCellDelegate, public RZSignupIconControllerDelegate {
public:
    // Form text, picture, picture address, picture number.
    using BackBlock = std::function<void(const std::optional<std::string>&, const std::shared_ptr<UIImage>&, const std::optional<std::string>&, long)>;

    static std::shared_ptr<RZSignupAdvancedEditController> init();

    const std::optional<std::string>& text() const { return m_text; }
    // Reads the form at once.
    void setText(const std::optional<std::string>& text);
    BackBlock backBlock;
    void setBackBlock(BackBlock block) { backBlock = std::move(block); }
    long selectedIndex = 0;
    void setSelectedIndex(long index) { selectedIndex = index; }
    std::optional<std::string> selectedURL;
    void setSelectedURL(const std::optional<std::string>& url) { selectedURL = url; }
    std::shared_ptr<UIImage> signImage;
    void setSignImage(const std::shared_ptr<UIImage>& image) { signImage = image; }
    std::shared_ptr<UITableView> tableView;
    std::shared_ptr<RZChooseModelNavBar> customNar;

    // The form as read (null when the text was no form).
    const Json& signUpDict() const { return m_form; }
    // The group keys shown, in section order.
    const std::vector<std::string>& groupKeys() const { return m_keys; }
    // The form text written from the current state.
    std::optional<std::string> backText() const;
    bool formReadable() const { return m_form.is_object(); }

    void viewDidLoad() override;
    // Dark ink over these light screens.
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }
    void viewWillAppear(bool animated) override;

    long numberOfSectionsInTableView(UITableView&) override { return long(m_keys.size()) + 1; }
    long numberOfRowsInSection(UITableView&, long section) override;
    std::optional<std::string> titleForHeaderInSection(UITableView&, long section) override;
    std::optional<std::string> titleForFooterInSection(UITableView&, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) override;

    void rzSignupAdvancedCell(RZSignupAdvancedCell& cell, const std::optional<NSIndexPath>& indexPath, bool on) override;
    void changeImage(const std::shared_ptr<UIImage>& image, long andImageIndex, const std::string& andURL) override;
    void done();

    // A field entry's state read as an integer (numbers, booleans and numeric texts).
    static bool fieldIsOn(const Json& entry);

protected:
    RZSignupAdvancedEditController() = default;
    // The "FieldsItem" list of the group of section `s` (nullptr for the button section).
    Json* fieldsOf(long section);
    const Json* fieldsOf(long section) const;

private:
    std::optional<std::string> m_text;
    Json m_form;
    std::vector<std::string> m_keys;
    std::weak_ptr<RZSignupAdvancedCell> m_buttonRow;
};
