#pragma once
// The theme preview: a step for making a work from picked photos. It writes the photos as JPEG
// files (RZPhotoConversion), offers the catalogue's themes as a strip of tiles, shows a chosen theme
// on the bundle page "theme-preview-deploy.html" (told the theme by "window.setTheme(n)") while the
// theme's own tone plays, and hands the photo files, their GUIDs, the theme and the options to the
// photo picker's delegate, which creates the work. "下一步" asks to open the editor afterwards
// ("goToEdit"), the publish action does not; the screen stays open either way.
//
// The files it hands over are the receiver's from then on; files never handed over are deleted
// when the user goes back and when the screen is released.
#include <Edit/MutableImagePicker/RZPhotoConversion.h>
#include <Main/Model/RZTopic.h>
#include <MainSetting/Controller/RZBGMSettingController.h>
#include <Share/View/RZTextFiled.h>
#include <UIKit/UICollectionView.h>
#include <UIKit/UIViewController.h>
#include <UIKit/UIWebView.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ALAsset;
class AVPlayer;
class RZLiveBlurView;
class UIActivityIndicatorView;
class UIButton;
class UIImageView;
struct RZModelLayout;

class RZLocalPreViewController : public UIViewController,
                                 public UIWebViewDelegate,
                                 public UICollectionViewDataSource,
                                 public UICollectionViewDelegate,
                                 public RZBGMSettingControllerDelegate,
                                 public RZTextFiledDelagate {
public:
    static std::shared_ptr<RZLocalPreViewController> create();
    ~RZLocalPreViewController() override;

    // --- set by the opener ---
    // The photo picker whose delegate receives the result.
    std::weak_ptr<UIViewController> picker;
    std::vector<std::string> Guids;
    // The picked photos in pick order; setting them starts their conversion.
    void setAssets(const std::vector<std::shared_ptr<ALAsset>>& assets);
    const std::vector<std::shared_ptr<ALAsset>>& assets() const { return m_assets; }

    // --- state ---
    const RZPhotoConversion& conversion() const { return *m_conversion; }
    // The written photo files in pick order (a photo that could not be written is left out).
    std::vector<std::string> imagePaths() const { return m_conversion->writtenPaths(); }
    // The themes of the strip: the catalogue's, read on first use (asked of the service when empty).
    const std::vector<std::shared_ptr<RZTopic>>& topics();
    std::shared_ptr<RZTopic> selfTopic;
    int64_t topicId = 0;
    bool cloudLoadFolio = false;
    std::optional<std::string> folioTitle;
    std::optional<std::string> folioDescription;
    // The music chosen in the chooser; empty means the theme's own tone.
    std::string folioMusic;
    int64_t selectedBgmID = 0;
    std::optional<std::string> selectedCustomBgm;
    std::vector<std::string> pngImages;
    std::shared_ptr<AVPlayer> player();
    // The player when one was made.
    std::shared_ptr<AVPlayer> currentPlayer() const { return m_player; }
    // The catalogue layout 175, whose styled-text slots size the title and description pictures.
    std::shared_ptr<RZModelLayout> fristPageLayout();
    // W x H of every category-7 slot of that layout, in slot order.
    const std::vector<CGSize>& sizes();

    // --- views ---
    std::shared_ptr<UIWebView> webView;
    std::shared_ptr<UICollectionView> themesView;
    std::shared_ptr<UIImageView> bottomBackView;
    std::weak_ptr<UIButton> backBtn;
    std::weak_ptr<UIButton> shareBtn;
    std::shared_ptr<UIButton> nextBtn;
    std::shared_ptr<UIImageView> tipsImageView1;
    std::shared_ptr<UIImageView> tipsImageView2;
    std::shared_ptr<UIActivityIndicatorView> ac();
    std::shared_ptr<RZTextFiled> inputView;
    std::shared_ptr<RZLiveBlurView> shadowView;
    std::shared_ptr<UIImageView> backImageView;
    // Loads the preview page once every photo is done and a theme is chosen.
    void loadFolio();
    // Times the page was asked to load.
    size_t pageLoads() const { return m_pageLoads; }

    // --- actions ---
    void back();
    void nextStep();
    void share();
    void editMusic();
    void tap();
    // The title and description pictures for the chosen theme (none for an empty title or without
    // the layout's slots).
    void getTitleAndDesImage();
    // A theme tile tapped.
    void chooseTheme(size_t index);
    // The font size that makes `measured` fill `slot`: 30 / max(width ratio, height ratio); 0 when
    // either size is empty.
    static double fittingFontSize(CGSize measured, CGSize slot);

    // --- answers ---
    void bgmSettingController(const std::shared_ptr<UIViewController>& chooser, const std::optional<std::string>& selectedCustomBgm,
        int64_t andSelectedBgmID, const std::optional<std::string>& WithURL) override;
    void textFiled(RZTextFiled& bar, const std::string& didSelectedDoneBtnWithTitle, const std::string& andDescription) override;

    // --- screen ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() override { return true; }

    bool shouldStartLoadWithRequest(UIWebView&, const std::shared_ptr<NSURL>&, UIWebViewNavigationType) override { return true; }
    void webViewDidFinishLoad(UIWebView&) override;

    long numberOfItemsInSection(UICollectionView&, long section) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath) override;

protected:
    RZLocalPreViewController() = default;

private:
    void stupSubViews();
    void loadThemes();
    void sendResult(bool goToEdit);
    void deleteOwnFiles();

    std::vector<std::shared_ptr<ALAsset>> m_assets;
    std::shared_ptr<RZPhotoConversion> m_conversion = RZPhotoConversion::create("theme preview");
    std::optional<std::vector<std::shared_ptr<RZTopic>>> m_topics;
    std::shared_ptr<AVPlayer> m_player;
    std::shared_ptr<RZModelLayout> m_layout;
    bool m_layoutRead = false;
    std::optional<std::vector<CGSize>> m_sizes;
    std::shared_ptr<UIActivityIndicatorView> m_ac;
    size_t m_pageLoads = 0;
    bool m_pngsHandedOver = false;
    bool m_loadingThemes = false;
};
