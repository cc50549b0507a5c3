/*
 * Builds a profile form in code and runs its save: viewDidLoad lays out the subviews, fills them
 * from the stored sign-in record and then adds the bar buttons and the tap that ends editing.
 * Edits stay in the controls until send() reads them into one JSON body, and saved() writes them
 * to the local record after the service has accepted them. Three flags order this: m_uploading
 * holds a save back, m_saveWaiting remembers it, and m_sending blocks a second one while a request
 * is out. type has to be set before the view loads, because it decides which controls exist;
 * saveBtn, noteTextView and nextBtn stay null in the other mode.
 */
#include <Profile/Controller/RZSettingUserInfoController.h>

#include <Edit/Controller/RZImageCropperViewController.h>
#include <Foundation/NSString.h>
#include <Main/Category/NSObjectCategory.h>
#include <Main/Category/UIBarButtonItem+Category.h>
#include <Main/Controller/RZImagePickerController.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Relationship/Controller/RZMayFollowing.h>
#include <Main/Tools/RZUserInfoModel.h>
#include <Main/View/RZImageView.h>
#include <Main/View/RZLineView.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <Main/Category/UIView+Category.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSParagraphStyle.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIPlaceholderTextView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <UIKit/UITextInputMode.h>
#include <UIKit/UITouch.h>
#include <WebImage/UIImageViewWebCache.h>

#include <cmath>

namespace {

// Frames here are written for a screen 320 points wide and multiplied by this factor. On a 375
// point screen it is about 1.17, so the 60 point avatar becomes roughly 70 points.
double scale() { return UIScreen::mainScreen()->bounds().size.width / 320.0; }

std::shared_ptr<UIFont> appFont(CGFloat size)
{
    // The named font is null when it is not registered with the app, so the system font of the
    // same size steps in and labels keep their layout.
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

// Colour components come in as 0 to 255 and are divided here, while alpha is already 0 to 1 and
// passes unchanged.
std::shared_ptr<UIColor> rgb(double r, double g, double b, double a = 1) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, a); }
// Each component 171/65025: practically black.
std::shared_ptr<UIColor> nearBlack(double a) { return UIColor::colorWithRed(171 / 65025.0, 171 / 65025.0, 171 / 65025.0, a); }
// Shared by the building code and selectedSexBtn, so a button that loses the choice returns to
// exactly the grey it started with.
std::shared_ptr<UIColor> unchosen() { return rgb(171, 171, 171, 0.3); }

// Whether the keyboard composes Chinese in `input` now (the cut then waits for the commit).
bool composing(const UITextInput& input)
{
    // Marked text is provisional and often longer than its result: "zhongguo" counts 8 units while
    // being typed but commits as 2 characters. Counting it against a limit would cut a name that
    // fits. Marked text under another input language does not delay the cut.
    auto mode = UITextInputMode::currentInputMode();
    return mode && mode->primaryLanguage() == "zh-Hans" && input.markedTextRange().has_value();
}

} // namespace

RZSettingUserInfoController::~RZSettingUserInfoController()
{
    // Drops in one call both text registrations made at the end of stupSubViews.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

std::shared_ptr<RZUserInfoModel> RZSettingUserInfoController::userInfo()
{
    // Loaded on first use and then kept, so later calls give the same object until saved()
    // replaces it. With no stored record an empty model takes its place, which lets callers
    // dereference the result without a check.
    if (!m_userInfo) {
        m_userInfo = RZUserInfoModel::takeUserToken();
        if (!m_userInfo)
            m_userInfo = std::make_shared<RZUserInfoModel>();
    }
    return m_userInfo;
}

// --- Building -----------------------------------------------------------------------------------

void RZSettingUserInfoController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(rgb(240, 239, 245));
    stupSubViews();

    // The handlers are kept by controls that this screen owns. A strong capture would close a
    // cycle and keep the destructor from running, so each handler locks the weak pointer and does
    // nothing once the screen is gone.
    std::weak_ptr<RZSettingUserInfoController> weak = self<RZSettingUserInfoController>();
    navigationItem()->setLeftBarButtonItem(UIBarButtonItemCategory::backItem([weak] {
        if (auto me = weak.lock())
            me->back();
    }));

    if (type == 0) {
        setTitle(std::string("修改资料"));
        saveBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        saveBtn->setFrame(CGRectMake(0, 0, 32, 23));
        saveBtn->setTitle(std::string("保存"), UIControlStateNormal);
        saveBtn->titleLabel()->setFont(appFont(16));
        saveBtn->setTitleColor(rgb(254, 36, 84), UIControlStateNormal);
        // Shows when textFiledEditChanged disables the button because the nickname was emptied.
        saveBtn->setTitleColor(rgb(171, 171, 171, 0.2), UIControlStateDisabled);
        saveBtn->addAction([weak](UIControl&) {
            if (auto me = weak.lock())
                me->saveUserInfo();
        }, UIControlEventTouchUpInside);
        navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithCustomView(saveBtn));
    } else {
        setTitle(std::string("完善个人资料"));
    }

    auto tapRecognizer = UITapGestureRecognizer::create([weak](UIGestureRecognizer&) {
        if (auto me = weak.lock())
            me->tap();
    });
    // The delegate lets gestureRecognizerShouldReceiveTouch turn touches down. Without it a tap
    // inside the nickname would also count as a tap that ends editing.
    tapRecognizer->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self<RZSettingUserInfoController>()));
    view()->addGestureRecognizer(tapRecognizer);
}

bool RZSettingUserInfoController::gestureRecognizerShouldReceiveTouch(UIGestureRecognizer&, UITouch& touch)
{
    // A tap beside the fields ends editing; a tap on one starts it.
    auto touched = touch.view();
    // The test goes by descent because a touch can land on an inner view of a text control rather
    // than on the control itself. In type 1 noteTextView is null and is passed over.
    for (const std::shared_ptr<UIView>& field : { std::static_pointer_cast<UIView>(nameTextField), std::static_pointer_cast<UIView>(noteTextView) })
        if (touched && field && touched->isDescendantOfView(field))
            return false;
    return true;
}

void RZSettingUserInfoController::stupSubViews()
{
    // Order matters throughout this method: siblings added later lie on top, so the panel comes
    // before the buttons and fields shown on it, and the fields exist before the record fills
    // them. Positions are scaled by s, but the small text labels keep a fixed 32 by 16 points.
    const double s = scale();
    const double width = view()->bounds().size.width;
    std::weak_ptr<RZSettingUserInfoController> weak = self<RZSettingUserInfoController>();

    iconImageView = RZImageView::initWithBLock([weak](int64_t state) {
        if (auto me = weak.lock())
            me->uploadState(state);
    });
    iconImageView->setFrame(CGRectMake(0, 94 * s, 60 * s, 60 * s));
    UIViewCategory::setCenterX(*iconImageView, width / 2);
    // Half the width makes the square a circle: 60 points wide gives a radius of 30. The frame has
    // to be set first, and clipping is what cuts the picture to the round edge.
    iconImageView->layer()->setCornerRadius(iconImageView->frame().size.width / 2);
    iconImageView->setClipsToBounds(true);
    iconImageView->layer()->setBorderColor(UIColor::whiteColor()->CGColor());
    iconImageView->layer()->setBorderWidth(3);
    // Through this delegate the picture view asks the controller to show the photo picker and then
    // the cropper, which a plain view cannot present itself.
    iconImageView->delegate = std::static_pointer_cast<RZEditBasicViewDelegate>(self<RZSettingUserInfoController>());
    iconImageView->setAccessibilityLabel(std::string("头像"));
    view()->addSubview(iconImageView);

    formPanel = RZLineView::initWithFrame(CGRectMake(0, 185 * s, width, 177 * s));
    formPanel->type = 1;
    formPanel->setBackgroundColor(UIColor::whiteColor());
    formPanel->lineColor = nearBlack(0.2);
    // The panel is a backdrop. The controls on it are its siblings, not its children, so switching
    // off its touches leaves them working and lets taps on the white area reach the view behind.
    formPanel->setUserInteractionEnabled(false);
    view()->addSubview(formPanel);

    // Overlaps the avatar's upper right edge. At a width of 320 the avatar covers x 130 to 190 and
    // y 94 to 154, and the badge x 172 to 194 and y 89 to 111. Moving one means moving the other.
    auto badge = UIImageView::create(CGRectMake(172 * s, 89 * s, 22 * s, 22 * s));
    badge->layer()->setCornerRadius(badge->frame().size.width / 2);
    badge->setClipsToBounds(true);
    badge->setBackgroundColor(UIColor::orangeColor());
    badge->layer()->setBorderColor(UIColor::whiteColor()->CGColor());
    badge->layer()->setBorderWidth(1.5);
    badge->setImage(UIImage::imageNamed("portrait"));
    view()->addSubview(badge);

    // The tag doubles as data: setSelectedBtn picks the colour by it, and selectedSexBtn stores it
    // as the value sent to the service. The outer lambda may capture by reference because it is
    // used within this method, but the tap handler outlives it and copies the weak pointer.
    auto sexButton = [&](double x, long tag, const char* title, const char* image) {
        auto b = UIButton::buttonWithType(UIButtonTypeCustom);
        b->setFrame(CGRectMake(x * s, 195 * s, 56 * s, 27 * s));
        b->layer()->setCornerRadius(b->frame().size.height / 2);
        b->setTag(tag);
        b->setTitle(std::string(title), UIControlStateNormal);
        b->titleLabel()->setFont(appFont(16));
        b->setImage(UIImage::imageNamed(image), UIControlStateNormal);
        b->setImageEdgeInsets(UIEdgeInsetsMake(0, 0, 0, 5));
        b->setBackgroundColor(unchosen());
        b->addAction([weak](UIControl& c) {
            auto me = weak.lock();
            if (!me)
                return;
            // The handler gets a bare reference, while selectedSexBtn needs the shared pointer to
            // remember the button weakly, so the owner is found by comparing addresses.
            for (const auto& candidate : { me->boyBtn, me->girlbtn })
                if (candidate.get() == &c)
                    me->selectedSexBtn(candidate);
        }, UIControlEventTouchUpInside);
        view()->addSubview(b);
        return b;
    };
    boyBtn = sexButton(86, 1, "男", "male");
    girlbtn = sexButton(178, 2, "女", "female");

    auto nameLabel = UILabel::create(CGRectMake(15, 244 * s, 32, 16));
    nameLabel->setFont(appFont(16));
    nameLabel->setBackgroundColor(UIColor::clearColor());
    nameLabel->setTextColor(nearBlack(0.4));
    nameLabel->setText(std::string("昵称"));
    view()->addSubview(nameLabel);

    const double labelRight = CGRectGetMaxX(nameLabel->frame());
    // The label ends at 15 + 32 = 47, so the field starts at 55. At a width of 320 it is 320 - 47
    // - 20 = 253 points wide and ends at 308, which leaves a margin of 12.
    nameTextField = UITextField::create(CGRectMake(labelRight + 8, UIViewCategory::y(*nameLabel), width - labelRight - 20, 30));
    UIViewCategory::setCenterY(*nameTextField, UIViewCategory::centerY(*nameLabel) + 0.5);
    nameTextField->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(self<RZSettingUserInfoController>()));
    nameTextField->setFont(nameLabel->font());
    nameTextField->setBackgroundColor(UIColor::clearColor());
    view()->addSubview(nameTextField);

    if (type == 0) {
        auto noteLabel = UILabel::create(CGRectMake(15, 288 * s, 32, 16));
        noteLabel->setFont(appFont(16));
        noteLabel->setBackgroundColor(UIColor::clearColor());
        noteLabel->setTextColor(nearBlack(0.4));
        noteLabel->setText(std::string("签名"));
        view()->addSubview(noteLabel);
        const double noteRight = CGRectGetMaxX(noteLabel->frame());
        noteTextView = UIPlaceholderTextView::create(CGRectMake(noteRight + 8, UIViewCategory::y(*noteLabel) - 5, width - noteRight - 20, 65 * s));
        noteTextView->setScrollEnabled(false);
        noteTextView->setFont(noteLabel->font());
        noteTextView->setContentInset(UIEdgeInsetsMake(-5, -5, 0, 0));
        noteTextView->setBackgroundColor(UIColor::clearColor());
        noteTextView->setPlaceholder("请输入你的签名");
        noteTextView->setDelegate(std::static_pointer_cast<UITextViewDelegate>(self<RZSettingUserInfoController>()));
        view()->addSubview(noteTextView);
    } else {
        // Without the introduction the panel is shortened before the hint is placed, since the
        // hint takes its top from the panel's lower edge: 185 + 90 = 275 at scale 1.
        formPanel->type = 2;
        UIViewCategory::setHeight(*formPanel, 90 * s);

        auto hint = UILabel::create(CGRectMake(0, CGRectGetMaxY(formPanel->frame()), UIScreen::mainScreen()->bounds().size.width, 38 * s));
        hint->setTextAlignment(NSTextAlignmentCenter);
        hint->setFont(appFont(12));
        hint->setTextColor(rgb(142, 145, 147));
        hint->setText(std::string("20个字符以内,不支持表情和空格"));
        view()->addSubview(hint);

        auto notice = UILabel::create(CGRectMake(0, 325 * s, 270 * s, 35 * s));
        UIViewCategory::setCenterX(*notice, width / 2);
        notice->setFont(appFont(14));
        notice->setNumberOfLines(0);
        notice->setTextColor(rgb(25, 26, 27));
        auto style = NSMutableParagraphStyle::defaultParagraphStyle();
        style->alignment = notice->textAlignment();
        style->lineSpacing = 5;
        // An attributed string brings its own font, colour and paragraph style, so the label's
        // values are copied into it. The line spacing is what the plain text could not express.
        notice->setAttributedText(NSAttributedString::create("提醒：因新版增加社交功能，需要昵称唯一（像微博一样），昵称一周只能修改一次。",
            NSAttributes { { NSForegroundColorAttributeName, notice->textColor() }, { NSFontAttributeName, notice->font() },
                { NSParagraphStyleAttributeName, std::static_pointer_cast<NSParagraphStyle>(style) } }));
        // Both lines of the notice show: the label grows to its text where 35 points are too few.
        const double needed = notice->sizeThatFits(CGSizeMake(notice->frame().size.width, 1000)).height;
        // The button below starts at a fixed 387 * s, which is 62 * s under the top of this
        // notice. A longer text has to stay within that height.
        if (needed > notice->frame().size.height)
            UIViewCategory::setHeight(*notice, std::ceil(needed));
        view()->addSubview(notice);

        nextBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        nextBtn->setFrame(CGRectMake(0, 387 * s, 285 * s, 38 * s));
        UIViewCategory::setCenterX(*nextBtn, width / 2);
        nextBtn->layer()->setCornerRadius(4);
        nextBtn->setTitle(std::string("下一步"), UIControlStateNormal);
        nextBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        nextBtn->setBackgroundColor(rgb(254, 36, 84));
        nextBtn->addAction([weak](UIControl&) {
            if (auto me = weak.lock())
                me->nextStep();
        }, UIControlEventTouchUpInside);
        view()->addSubview(nextBtn);
    }

    // The fields from the sign-in record.
    auto stored = RZUserInfoModel::takeUserToken();
    UIImageViewWebCache::setImageWithURL(iconImageView, stored ? stored->headimgurl : std::nullopt);
    auto record = userInfo();
    // Kept next to the picture because this address is what send() puts under HeadPhoto and what
    // uploadState goes back to when an upload fails.
    iconImageView->url = record->headimgurl;
    nameTextField->setText(record->nickname);
    if (noteTextView)
        noteTextView->setText(record->Introduction.value_or(""));
    // A stored sex shows its button; none (0) shows neither chosen, and sends none until chosen.
    if (record->sex == 1 || record->sex == 2) {
        sex = record->sex;
        auto chosen = record->sex == 1 ? boyBtn : girlbtn;
        chosen->setSelected(true);
        setSelectedBtn(chosen);
    }

    auto center = NSNotificationCenter::defaultCenter();
    // Each registration names its control as the sender, so typing in other text fields does not
    // arrive here. They follow the filling of the fields and so concern later edits.
    center->addObserver(self<RZSettingUserInfoController>(), &RZSettingUserInfoController::textFiledEditChanged, UITextFieldTextDidChangeNotification, nameTextField);
    if (noteTextView)
        center->addObserver(self<RZSettingUserInfoController>(), &RZSettingUserInfoController::textViewEditChanged, UITextViewTextDidChangeNotification, noteTextView);
}

void RZSettingUserInfoController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    // The bar carries the back button and, in type 0, the save button, so it is brought back in
    // case the previous screen had hidden it.
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(false, false);
    // Page timing pairs begin and end by name, so this choice has to match the one in
    // viewWillDisappear, and type must not change while the screen is showing.
    UMAnalytics::beginLogPageView(type == 0 ? "修改资料" : "完善个人资料");
}

void RZSettingUserInfoController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(type == 0 ? "修改资料" : "完善个人资料");
}

// --- Sex ----------------------------------------------------------------------------------------

void RZSettingUserInfoController::setSelectedBtn(const std::shared_ptr<UIButton>& button)
{
    // Remembers and colours the button, but leaves its selected flag and the sex value alone;
    // callers set those themselves. Tag 1 gets blue, any other tag the pink of the save button.
    selectedBtn = button;
    if (button)
        button->setBackgroundColor(button->tag() == 1 ? rgb(48, 171, 251) : rgb(254, 36, 84));
}

void RZSettingUserInfoController::selectedSexBtn(const std::shared_ptr<UIButton>& sender)
{
    // A tap on the button already chosen does nothing, so a choice can be switched but not taken
    // back to none.
    if (!sender || sender == selectedBtn.lock())
        return;
    // The old button is reset before setSelectedBtn overwrites the pointer to it. Tapping the
    // female button after the male one turns boyBtn grey, colours girlbtn and sets sex to 2.
    if (auto old = selectedBtn.lock()) {
        old->setBackgroundColor(unchosen());
        old->setSelected(false);
    }
    sender->setSelected(true);
    setSelectedBtn(sender);
    sex = sender->tag();
}

// --- Text ---------------------------------------------------------------------------------------

bool RZSettingUserInfoController::shouldChangeCharactersInRange(UITextField&, NSRange, const std::string& replacementString)
{
    // A refused change is dropped whole: pasting a text with one special character inserts none of
    // it. This covers the nickname; the introduction has no such filter.
    return !NSObjectCategory::stringContainsSpecial(replacementString);
}

void RZSettingUserInfoController::textFiledEditChanged(const NSNotification&)
{
    const std::string text = nameTextField->text();
    // Set before the composing check, so the button follows the text even in the middle of a
    // composition. In type 1 there is no such button, and saveUserInfo does the check for an empty
    // name.
    if (saveBtn)
        saveBtn->setEnabled(!text.empty());
    if (composing(*nameTextField))
        return;
    // Exactly 20 units pass. If 19 are there and a commit adds 4, the 23 exceed the limit, the
    // toast appears and the text is cut back. Characters stored as a surrogate pair, such as many
    // emoji, count as 2.
    if (NSString::length(text) > nicknameLimit) {
        RZHUDToast::showLoadMessage(std::string("超过最大字数了哦"), std::nullopt, view());
        nameTextField->setText(NSString::cutToLength(text, nicknameLimit));
    }
}

void RZSettingUserInfoController::textViewEditChanged(const NSNotification&)
{
    // The handler is public, so it checks for the view itself instead of relying on its
    // registration, which exists in type 0 alone.
    if (!noteTextView || composing(*noteTextView))
        return;
    const std::string text = noteTextView->text();
    // Same cut as for the nickname, with a limit of 50. An empty introduction is allowed and does
    // not affect the save button.
    if (NSString::length(text) > introductionLimit) {
        RZHUDToast::showLoadMessage(std::string("超过最大字数了哦"), std::nullopt, view());
        noteTextView->setText(NSString::cutToLength(text, introductionLimit));
    }
}

// Asking the whole view spares finding out which field has the keyboard, and true makes that field
// give it up even if it would refuse.
void RZSettingUserInfoController::tap() { view()->endEditing(true); }

// --- Avatar -------------------------------------------------------------------------------------

void RZSettingUserInfoController::precentImagePickerVcFromView(const std::shared_ptr<UIView>& from)
{
    auto libraryPicker = RZImagePickerController::imagePicker();
    libraryPicker->sourceType = UIImagePickerControllerSourceTypePhotoLibrary;
    // Held weakly, since the presentation keeps the picker alive. precentImageCroperVcFromView
    // needs it later to push the cropper onto the same stack.
    picker = libraryPicker;
    // The picked photo is reported straight to the picture view that asked, not to this
    // controller.
    if (auto d = std::dynamic_pointer_cast<UIImagePickerControllerDelegate>(from))
        libraryPicker->delegate = d;
    presentViewController(libraryPicker, true);
}

void RZSettingUserInfoController::precentImageCroperVcFromView(const std::shared_ptr<UIView>& from, CGRect andRect, const std::shared_ptr<UIImage>& andImage)
{
    auto nav = picker.lock();
    // Once the picker has been dismissed and released there is no stack to push onto, so no
    // cropper opens.
    if (!nav)
        return;
    auto cropper = RZImageCropperViewController::imageCropper();
    cropper->setIsThumbImage(true);
    cropper->setDelegate(std::dynamic_pointer_cast<RZImageCropperDelegate>(from));
    cropper->setOriginalImage(andImage);
    cropper->setCropFrame(andRect);
    nav->pushViewController(cropper, true);
}

void RZSettingUserInfoController::uploadState(int64_t state)
{
    // State 0 starts an upload, 1 ends it well, and any other value counts as a failure. Both
    // endings clear the flag and hide the message before a waiting save may go out.
    if (state == 0) {
        m_uploading = true;
        RZHUDToast::showMessage(std::string("图片上传中..."));
        return;
    }
    m_uploading = false;
    RZHUDToast::hideHUD();
    if (state == 1) {
        RZHUDToast::showLoadMessage(std::string("上传完毕"), std::nullopt, nullptr);
    } else {
        // The address the save would send is still the old one: show its picture again, not the
        // one that never reached the service.
        UIImageViewWebCache::setImageWithURL(iconImageView, iconImageView->url);
        // With no kept address there is no earlier picture to load, so the one that failed is
        // taken off directly.
        if (!iconImageView->url)
            iconImageView->setImage(nullptr);
        RZHUDToast::showError(std::string("上传失败请检查网络"));
    }
    // A waiting save goes out after a failed upload too, with the address kept until then. The
    // flag is cleared first: left set, it would make saveUserInfo ignore later taps.
    if (m_saveWaiting) {
        m_saveWaiting = false;
        send();
    }
}

// --- Save ---------------------------------------------------------------------------------------

void RZSettingUserInfoController::nextStep() { saveUserInfo(); }

void RZSettingUserInfoController::saveUserInfo()
{
    // Needed although an empty name disables the save button: that happens on a text change, so a
    // form that opens without a name still has an enabled button, and nextBtn is not disabled at
    // all.
    if (nameTextField->text().empty()) {
        RZHUDToast::showError(std::string("昵称不能为空哦"));
        return;
    }
    // A second tap is dropped while a request is out or a save waits for the picture, so one form
    // does not send twice.
    if (m_sending || m_saveWaiting)
        return;
    view()->endEditing(true);
    if (m_uploading) {
        // The address of the picture on its way is not known yet: the save goes when it is.
        m_saveWaiting = true;
        RZHUDToast::showMessage(std::string("图片上传中..."));
        return;
    }
    send();
}

void RZSettingUserInfoController::send()
{
    // The controls are read at this moment, so a save that waited for an upload carries whatever
    // they hold by then. Unknown values are left out rather than sent empty: type 1 with no avatar
    // address and the male button chosen sends just Nickname and Sex, the latter as the string
    // "1".
    Json body = Json::object();
    body["Nickname"] = nameTextField->text();
    if (type == 0 && noteTextView)
        body["Introduction"] = noteTextView->text();
    if (iconImageView->url)
        body["HeadPhoto"] = *iconImageView->url;
    if (sex)
        body["Sex"] = std::to_string(*sex);
    // Raised before the request and lowered by both answers. A path that missed it would leave the
    // form unable to save again.
    m_sending = true;
    RZHUDToast::showMessage(std::nullopt, view());
    std::weak_ptr<RZSettingUserInfoController> weak = self<RZSettingUserInfoController>();
    RZNetWorkTool::rzPostWithURL(RZServiceConfig::signInBase() + "/api/User/Personalize", body,
        [weak](const Json&) {
            if (auto me = weak.lock())
                me->saved();
        },
        [weak](const RZFailure& failure) {
            auto me = weak.lock();
            if (!me)
                return;
            me->m_sending = false;
            RZHUDToast::hideHUDForView(me->view());
            // A code can be read only if the service answered. Other failures, such as a lost
            // connection, get the general message. Either way the form keeps its text and the
            // local record stays as it was, so the user can try again.
            if (!failure.isAnswer()) {
                RZHUDToast::showError(std::nullopt, me->view());
                return;
            }
            switch (failure.code()) {
            case 400: RZHUDToast::showError(std::string("昵称不能有特殊字符哦")); break;
            case 1004: RZHUDToast::showError(std::string("昵称被占用")); break;
            case 1005: RZHUDToast::showError(std::string("每周只能更换一次昵称。")); break;
            default: RZHUDToast::showError(std::nullopt); break;
            }
        });
}

void RZSettingUserInfoController::saved()
{
    m_sending = false;
    RZHUDToast::hideHUDForView(view());
    // A fresh copy: what else changed the record since this screen opened (counts, the message
    // flag) stays, and the process-wide record follows.
    auto record = RZUserInfoModel::takeUserToken();
    // If the user was signed out while the request ran, nothing is written, so no record comes
    // back to life.
    if (record && record->isSignedIn()) {
        record->headimgurl = iconImageView->url;
        // Type 1 has no introduction field, so the record gets an empty text there.
        record->Introduction = noteTextView ? std::optional<std::string>(noteTextView->text()) : std::optional<std::string>(std::string());
        record->nickname = nameTextField->text();
        if (sex)
            record->sex = *sex;
        RZUserInfoModel::archiveUserModel(record);
        // The screen's copy follows as well; otherwise userInfo() would go on giving the values
        // from before the save.
        m_userInfo = record;
    }
    view()->endEditing(true);
    auto nav = navigationController();
    if (!nav)
        return;
    if (type == 0) {
        nav->popViewControllerAnimated(true);
        return;
    }
    // The recommended people; its "完成" runs the success callback and closes the sign-in stack.
    auto people = RZMayFollowing::create();
    people->setSucessBlock(sucessBlock);
    nav->pushViewController(people, true);
}

void RZSettingUserInfoController::back()
{
    // Leaving the completion signs the user out again: the record, its files and the cookie.
    if (type != 0)
        RZUserInfoModel::removeSignIn();
    // In type 0 unsaved edits simply vanish with the controls, since they have not touched the
    // record. In type 1 the sign-out comes first, so the screen returned to already finds no
    // signed-in user.
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}
