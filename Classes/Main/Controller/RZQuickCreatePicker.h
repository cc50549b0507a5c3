#pragma once
// Stands in for the photo picker in create mode until the real one exists: a placeholder page named
// "PicaAssetsPickerController" (arguments: type 0, isCreatWork, maximumNumberOfSelectionPhoto) that
// does what the picker does once the user confirms a selection: it pushes the real style step with
// the chosen assets in selection order and itself as the step's picker. Its "开始制作" button takes
// the camera roll's newest photos (up to the maximum); hosts and tests choose with
// finishPickingAssets or pickNewestPhotos. The style step answers the picker's delegate.
#include <Main/Controller/PicaAssetsPickerControllerDelegate.h>
#include <Main/Controller/RZPlaceholderController.h>

#include <functional>
#include <memory>
#include <vector>

class ALAsset;
class RZChooseThemeController;

class RZQuickCreatePicker : public RZPlaceholderController, public PicaAssetsPickerDelegating {
public:
    static std::shared_ptr<RZQuickCreatePicker> create(long maximumNumberOfSelectionPhoto = 9);

    std::weak_ptr<PicaAssetsPickerControllerDelegate> delegate;
    std::shared_ptr<PicaAssetsPickerControllerDelegate> pickerDelegate() const override { return delegate.lock(); }
    long maximumNumberOfSelection() const { return m_maximum; }

    // Makes the style step with these assets (at most the maximum, in this order), pushes it
    // (animated) and returns it; nullptr when there is no asset, no navigation stack, or the picker
    // is not the top of its stack (a step is already up).
    std::shared_ptr<RZChooseThemeController> finishPickingAssets(std::vector<std::shared_ptr<ALAsset>> assets);
    // The camera roll's photos, newest first as the picker lists them, answered later on the main
    // queue (empty when there are none or the library cannot be read).
    static void loadCameraRollPhotos(std::function<void(std::vector<std::shared_ptr<ALAsset>>)> done);
    // The newest photos at these places of that list (0 the newest), in this order, through
    // finishPickingAssets; `done` hears the pushed step (nullptr when nothing was pushed).
    void pickNewestPhotos(std::vector<size_t> places, std::function<void(std::shared_ptr<RZChooseThemeController>)> done = {});
    // The newest photos up to the maximum: what "开始制作" picks.
    void pickNewestPhotos(std::function<void(std::shared_ptr<RZChooseThemeController>)> done = {});

    std::shared_ptr<UIButton> makeButton() const { return m_makeButton; }

    void viewDidLoad() override;

protected:
    RZQuickCreatePicker() = default;

private:
    long m_maximum = 9;
    std::shared_ptr<UIButton> m_makeButton;
};
