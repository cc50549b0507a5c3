#pragma once
// The style step of quick create ("选风格"). The photo picker in create mode makes it, hands it the
// picked assets (which starts their conversion at once, before the views exist) and itself, then
// pushes it. Every photo's full-screen image is written as a JPEG at quality 0.5 into the caches
// folder under a new GUID without extension; photos over 640 x 1136 pixels are first scaled to
// cover 640 x 1136 (never enlarged) in operations on the queue current at hand-over (the main queue).
// Once every photo is done the theme wheel shows the catalogue's themes, each in its title font. The
// next button ("下一步") answers the picker's delegate (the tab bar) with the written paths in
// selection order, the theme's serial number and {"url": its music, "goToEdit": YES}.
//
// The button is enabled only with a theme chosen, at least one photo written and no creation under
// way: after an answer was taken it stays disabled until the tab bar reports the end of the creation
// (quickCreateDidEnd), and is enabled again when that failed. A photo whose picture cannot be read or
// whose file cannot be written is left out of the answer (and logged). Popping the step cancels its
// own waiting conversions; releasing it deletes every file it wrote.
#include <Edit/MutableImagePicker/RZPhotoConversion.h>
#include <Main/Model/RZTopic.h>
#include <UIKit/UIPickerView.h>
#include <UIKit/UIViewController.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ALAsset;
class NSOperation;
class NSOperationQueue;
class UIButton;
class UIImage;
class UILabel;

class RZChooseThemeController : public UIViewController, public UIPickerViewDataSource, public UIPickerViewDelegate {
public:
    static std::shared_ptr<RZChooseThemeController> create();
    ~RZChooseThemeController() override;

    // Pictures over this many pixels are scaled to cover 640 x 1136 in queued operations.
    static constexpr double kLargePixels = RZPhotoConversion::kLargePixels;
    static CGSize targetSize(CGSize size) { return RZPhotoConversion::targetSize(size); }

    // The picked assets in selection order; setting them starts the conversion (nullopt: nothing).
    void setAssets(std::optional<std::vector<std::shared_ptr<ALAsset>>> assets);
    const std::vector<std::shared_ptr<ALAsset>>& assets() const { return m_assets; }
    // The picker that pushed the step (it hands over its delegate, PicaAssetsPickerDelegating).
    void setPicker(const std::shared_ptr<UIViewController>& picker) { m_picker = picker; }
    std::shared_ptr<UIViewController> picker() const { return m_picker.lock(); }

    // One entry per asset at its index: the written file's path, or nullopt while it waits or when
    // it failed.
    const std::vector<std::optional<std::string>>& imagePaths() const { return m_conversion->imagePaths(); }
    // The written paths in selection order: what the answer carries.
    std::vector<std::string> writtenPaths() const { return m_conversion->writtenPaths(); }
    // Photos done (written or failed) and written, for this step alone.
    size_t finishedCount() const { return m_conversion->finishedCount(); }
    size_t writtenCount() const { return m_conversion->writtenCount(); }
    // Every photo is done: the wheel shows (once the views exist).
    bool allPhotosDone() const { return m_conversion->finishedCount() == m_assets.size(); }
    // Conversions of large photos still waiting in the queue.
    size_t waitingConversions() const { return m_conversion->waitingConversions(); }

    // The themes on the wheel (the catalogue's, read on first use; asked of the service when empty).
    const std::vector<std::shared_ptr<RZTopic>>& topics();
    std::shared_ptr<RZTopic> selfTopic() const { return m_selfTopic; }

    std::shared_ptr<UIPickerView> pickView() const { return m_pickView; }
    std::shared_ptr<UIButton> nextBtn() const { return m_nextBtn; }
    // True from an answer the tab bar took until it reports the creation's end.
    bool isCreating() const { return m_creating; }

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    // Dark ink over the light navigation bar.
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }

    // The left bar button: pops the step.
    void back();
    // The next button.
    void nextStep();
    // Sends the answer to the picker's delegate.
    void editTitle();
    // The tab bar's word that the creation it started from this step's answer ended.
    void quickCreateDidEnd(bool created);
    // Chooses a wheel row as the user's spin would (row 0: no theme).
    void chooseRow(long row);

    // UIPickerViewDataSource / UIPickerViewDelegate
    long numberOfComponentsInPickerView(UIPickerView&) override { return 1; }
    long numberOfRowsInComponent(UIPickerView&, long component) override;
    CGFloat widthForComponent(UIPickerView&, long component) override;
    CGFloat rowHeightForComponent(UIPickerView&, long) override { return 35; }
    std::shared_ptr<UIView> viewForRow(UIPickerView&, long row, long forComponent, const std::shared_ptr<UIView>& reusingView) override;
    void didSelectRow(UIPickerView&, long row, long inComponent) override;

protected:
    RZChooseThemeController() = default;

private:
    void stupSubViews();
    void handleImage();
    void photoDone();
    void showWheel();
    void loadThemes();
    void updateNextButton();

    std::vector<std::shared_ptr<ALAsset>> m_assets;
    std::weak_ptr<UIViewController> m_picker;
    std::optional<std::vector<std::shared_ptr<RZTopic>>> m_topics;
    std::shared_ptr<RZTopic> m_selfTopic;
    std::shared_ptr<UIPickerView> m_pickView;
    std::shared_ptr<UIButton> m_nextBtn;
    std::shared_ptr<RZPhotoConversion> m_conversion = RZPhotoConversion::create("style step");
    uint64_t m_generation = 0;
    bool m_wheelShown = false;
    bool m_creating = false;
    bool m_created = false;
    bool m_loadingThemes = false;
};
