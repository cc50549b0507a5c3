#pragma once
// The one screen on which the signed-in user changes avatar, sex, nickname and self-introduction.
// Type 0 ("修改资料", from the profile page): "保存" in the bar saves and goes back. Type 1
// ("完善个人资料", inside the sign-in stack after a new user's sign-in): no introduction, a hint
// and a notice, "下一步" saves and pushes the recommended people, handing the sign-in's success
// callback on; going back from it signs the user out again.
//
// The avatar is a picture view that picks, crops and uploads at once; a save waits for an upload
// under way, and a failed upload puts the picture of the kept address back. Every write of the
// sign-in record changes a fresh copy of it.
#include <Edit/View/EditCellViews/RZEditBasicViewDelegate.h>
#include <Foundation/NSNotificationCenter.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UITextField.h>
#include <UIKit/UITextView.h>
#include <UIKit/UIViewController.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class RZImageView;
class RZLineView;
struct RZUserInfoModel;
class UIButton;
class UILabel;
class UINavigationController;
class UIPlaceholderTextView;

class RZSettingUserInfoController : public UIViewController, public RZEditBasicViewDelegate, public UITextFieldDelegate, public UITextViewDelegate,
                                    public UIGestureRecognizerDelegate {
public:
    static std::shared_ptr<RZSettingUserInfoController> create() { return makeObject<RZSettingUserInfoController>(); }
    ~RZSettingUserInfoController() override;

    // 0 edit profile; any other value behaves as 1 (complete profile).
    int64_t type = 0;
    void setType(int64_t t) { type = t; }
    // Run when the whole sign-in flow ends; only handed on to the recommended people.
    std::function<void()> sucessBlock;
    void setSucessBlock(std::function<void()> block) { sucessBlock = std::move(block); }

    static constexpr size_t nicknameLimit = 20;     // UTF-16 units
    static constexpr size_t introductionLimit = 50; // UTF-16 units

    std::shared_ptr<RZImageView> iconImageView;
    std::weak_ptr<UINavigationController> picker;
    std::shared_ptr<UIButton> boyBtn, girlbtn;
    std::shared_ptr<UITextField> nameTextField;
    std::shared_ptr<UIPlaceholderTextView> noteTextView; // type 0 only
    std::shared_ptr<RZLineView> formPanel;
    // The chosen sex: 1 male, 2 female; none until the record has one or a button is tapped.
    std::optional<int64_t> sex;
    std::shared_ptr<UIButton> saveBtn; // type 0 only
    std::shared_ptr<UIButton> nextBtn; // type 1 only
    std::weak_ptr<UIButton> selectedBtn;
    // The copy of the sign-in record the screen was filled from.
    std::shared_ptr<RZUserInfoModel> userInfo();

    // Whether an avatar upload is under way, and whether a save waits for it.
    bool isUploading() const { return m_uploading; }
    bool isSaveWaiting() const { return m_saveWaiting; }

    // --- Actions ---
    void selectedSexBtn(const std::shared_ptr<UIButton>& sender);
    void saveUserInfo();
    void nextStep();
    void back();
    void tap();
    void setSelectedBtn(const std::shared_ptr<UIButton>& button);

    // --- The text limits (also the notification handlers) ---
    void textFiledEditChanged(const NSNotification&);
    void textViewEditChanged(const NSNotification&);

    // --- RZEditBasicViewDelegate ---
    void precentImagePickerVcFromView(const std::shared_ptr<UIView>& view) override;
    void precentImageCroperVcFromView(const std::shared_ptr<UIView>& view, CGRect andRect, const std::shared_ptr<UIImage>& andImage) override;
    // --- UITextFieldDelegate ---
    bool shouldChangeCharactersInRange(UITextField&, NSRange range, const std::string& replacementString) override;
    // --- The tap that ends editing: not for touches on the fields themselves ---
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer, UITouch& touch) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    RZSettingUserInfoController() = default;

private:
    void stupSubViews();
    void uploadState(int64_t state);
    void send();
    void saved();
    std::shared_ptr<RZUserInfoModel> m_userInfo;
    bool m_uploading = false;
    bool m_saveWaiting = false;
    bool m_sending = false;
    std::shared_ptr<NSObject> m_observer;
};
