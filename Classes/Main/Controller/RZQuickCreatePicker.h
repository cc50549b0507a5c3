#pragma once
// The photo picker in create mode, as the tab bar's create button opens it: mode 0, isCreatWork,
// at most 9 photos; "开始制作" pushes the style step with the ticked photos in tap order. Hosts and
// tests tick through the real grid with pickNewestPhotos (places in the camera roll, newest first),
// the way a person taps the cells and then "开始制作".
#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>

#include <functional>
#include <memory>
#include <vector>

class ALAsset;
class RZChooseThemeController;

class RZQuickCreatePicker : public PicaAssetsPickerController {
public:
    static std::shared_ptr<RZQuickCreatePicker> create(int64_t maximumNumberOfSelectionPhoto = 9);

    // The button that finishes ("开始制作").
    std::shared_ptr<UIButton> makeButton() const { return btnDone(); }

    // Ticks the grid items of these places (0 the newest) in this order, then taps "开始制作";
    // `done` hears the pushed style step (nullptr when nothing was pushed).
    void pickNewestPhotos(std::vector<size_t> places, std::function<void(std::shared_ptr<RZChooseThemeController>)> done = {});
    // The newest photos up to the maximum.
    void pickNewestPhotos(std::function<void(std::shared_ptr<RZChooseThemeController>)> done = {});
    // The style step above the picker, when one is pushed.
    std::shared_ptr<RZChooseThemeController> styleStep() const;

    // The camera roll's photos, newest first as the picker lists them, answered later on the main
    // queue (empty when there are none or the library cannot be read).
    static void loadCameraRollPhotos(std::function<void(std::vector<std::shared_ptr<ALAsset>>)> done);

protected:
    RZQuickCreatePicker() = default;
};
