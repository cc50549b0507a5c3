#pragma once
// The app's bottom sheet of icon buttons (four per row, a caption under each) with a "取消" bar. It
// shows in a window of its own at alert level over a dimmed screen and tells its delegate the tag of
// the chosen item. The own-work menu (editActionSheet) and the viewer menu (previewActionSheet) are
// ready-made; what an item does is the delegate's business.
#include <Foundation/NSObject.h>
#include <UIKit/UIView.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIButton;
class UIWindow;

// One item of the sheet.
class RZSheetAction : public NSObject {
public:
    static std::shared_ptr<RZSheetAction> initWithName(const std::string& name, const std::string& iconName, std::function<void()> handler);

    std::string actionName; // the caption
    std::string iconName;   // the item's picture in the app's resources
    std::function<void()> handler;

protected:
    RZSheetAction() = default;
};

class RZActionSheetDelegate {
public:
    virtual ~RZActionSheetDelegate() = default;
    virtual void editAction() {}
    // The chosen item's tag.
    virtual void selectedWithIndex(long index) {}
};

class RZActionSheet : public UIView {
public:
    // Builds the whole sheet off screen (just below the main screen's bottom edge).
    static std::shared_ptr<RZActionSheet> initWithActionArray(const std::vector<std::shared_ptr<RZSheetAction>>& actions);
    // The share row plus "编辑", "隐私", "重新发布", "关闭作品" (isEdit).
    static std::shared_ptr<RZActionSheet> editActionSheet();
    // The share row plus "举报".
    static std::shared_ptr<RZActionSheet> previewActionSheet();

    // Puts the sheet in its own window and slides it up over the dimmed screen (0.2 s).
    void show();
    // Slides it down (0.2 s), then releases the window and with it the sheet.
    void dismiss();
    // An item button's action: the delegate hears the button's tag, then the sheet closes.
    void selected(UIButton& button);
    // Runs the handler stored at the button's position (not for the last button), then closes.
    void handlePress(UIButton& button);
    // Tells the delegate editAction, then closes.
    void editAction(NSObject* sender);

    std::weak_ptr<RZActionSheetDelegate> delegate;
    bool isEdit = false;
    CGRect screenRect {};
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> dimBackground;
    std::vector<std::shared_ptr<RZSheetAction>> actions;
    std::vector<std::shared_ptr<UIButton>> buttons;
    // One per item, in order; an item without a handler has an empty entry.
    std::vector<std::function<void()>> handlers;
    std::function<void()> dismissHandler;

protected:
    explicit RZActionSheet(CGRect frame);
    void build(const std::vector<std::shared_ptr<RZSheetAction>>& items);
};
