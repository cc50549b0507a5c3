#pragma once
// What the photo picker tells its delegate; every operation is optional (the defaults do nothing).
// The picker sends the cancel (before it dismisses itself) and, in modes 1 and 2, the finish with the
// photos, their GUIDs and their cached photo file paths, in tap order; it never dismisses itself
// after finishing. Quick create's answer comes from the style step that the picker in create mode
// pushes: the picker, the photo file paths in selection order, a GUID list (not read), the chosen
// theme's serial number and the options ("url": the theme's music, "goToEdit").
#include <Foundation/Json.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ALAsset;
class PicaAssetsPickerController;
class UIViewController;

class PicaAssetsPickerControllerDelegate {
public:
    virtual ~PicaAssetsPickerControllerDelegate() = default;
    // Never sent by this app's picker; kept for the interface's completeness.
    virtual void PicaAssetsPickerControllerDidFinishPickingAssets(const std::shared_ptr<class ::PicaAssetsPickerController>& /*picker*/,
        const std::vector<std::shared_ptr<ALAsset>>& /*didFinishPickingAssets*/) { }
    // The close button, before the picker dismisses its stack.
    virtual void PicaAssetsPickerControllerDidCancel(const std::shared_ptr<class ::PicaAssetsPickerController>& /*picker*/) { }
    // Never sent by this app's picker.
    virtual void PicaAssetsPickerControllerDidQuickFinishPickingAssets(const std::shared_ptr<class ::PicaAssetsPickerController>& /*picker*/,
        const std::vector<std::shared_ptr<ALAsset>>& /*didQuickFinishPickingAssets*/, const std::vector<std::string>& /*andGuids*/) { }
    // Never sent by this app's picker.
    virtual void PicaAssetsPickerControllerDidFinishPickingURL(const std::shared_ptr<class ::PicaAssetsPickerController>& /*picker*/,
        const std::string& /*didFinishPickingURL*/) { }
    // Quick create's answer, sent by the style step. True when the answer was taken and a creation
    // started; the step then waits for quickCreateDidEnd. A delegate that does not take answers
    // leaves the step as it was.
    virtual bool PicaAssetsPickerController(const std::shared_ptr<UIViewController>& /*picker*/,
        const std::vector<std::string>& /*didQuickFinishPickingAssets*/, const std::optional<std::vector<std::string>>& /*andGuids*/,
        int64_t /*andTheme*/, const Json& /*andMusic*/)
    {
        return false;
    }
    // Modes 1 and 2: every cached photo file of one finishing is written. The receiver reads the
    // picker's `type` and `index` and dismisses the picker.
    virtual void PicaAssetsPickerControllerDidFinishWithAssets(const std::shared_ptr<class ::PicaAssetsPickerController>& /*picker*/,
        const std::vector<std::shared_ptr<ALAsset>>& /*didFinishWithAssets*/, const std::vector<std::string>& /*andGuids*/,
        const std::vector<std::string>& /*andImagePaths*/) { }
};

// A picker that pushes the style step: the step answers the picker's delegate.
class PicaAssetsPickerDelegating {
public:
    virtual ~PicaAssetsPickerDelegating() = default;
    virtual std::shared_ptr<PicaAssetsPickerControllerDelegate> pickerDelegate() const = 0;
};
