#pragma once
// What the photo picker tells its delegate. Quick create's answer comes from the style step that the
// picker in create mode pushes: the picker, the photo file paths in selection order, a GUID list (not
// read), the chosen theme's serial number and the options ("url": the theme's music, "goToEdit").
#include <Foundation/Json.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIViewController;

class PicaAssetsPickerControllerDelegate {
public:
    virtual ~PicaAssetsPickerControllerDelegate() = default;
    // True when the answer was taken and a creation started; the step then waits for
    // quickCreateDidEnd. A delegate that does not take answers leaves the step as it was.
    virtual bool PicaAssetsPickerController(const std::shared_ptr<UIViewController>& /*picker*/,
        const std::vector<std::string>& /*didQuickFinishPickingAssets*/, const std::optional<std::vector<std::string>>& /*andGuids*/,
        int64_t /*andTheme*/, const Json& /*andMusic*/)
    {
        return false;
    }
};

// A picker that pushes the style step: the step answers the picker's delegate.
class PicaAssetsPickerDelegating {
public:
    virtual ~PicaAssetsPickerDelegating() = default;
    virtual std::shared_ptr<PicaAssetsPickerControllerDelegate> pickerDelegate() const = 0;
};
