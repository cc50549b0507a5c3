#include <Preview/RZLocalPreViewController.h>

#include <AVFoundation/AVPlayer.h>
#include <AVFoundation/AVPlayerItem.h>
#include <ChooseModel/Model/RZModelLayout.h>
#include <ChooseModel/Model/RZModelMedia.h>
#include <Edit/MutableImagePicker/RZMutableImageStyleCell.h>
#include <Foundation/Log.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSData.h>
#include <Foundation/NSString.h>
#include <Foundation/Sandbox.h>
#include <Main/Category/NSObjectGuid.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Controller/PicaAssetsPickerControllerDelegate.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZCleanCaches.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Main/View/RZLiveBlurView.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIActivityIndicatorView.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIGestureRecognizer.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UIScreen.h>

#include <algorithm>

namespace {

std::shared_ptr<UIColor> rgb(int r, int g, int b, double a = 1) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, a); }

std::shared_ptr<UIFont> appFont(CGFloat size)
{
    auto font = UIFont::fontWithName("FZLanTingHei-L-GBK", size);
    return font ? font : UIFont::systemFontOfSize(size);
}

constexpr const char* kPageName = "本地预览";
// The title face of a theme without font rules.
constexpr const char* kScriptFont = "FZXingKai-S04S";
// The layout whose styled-text slots give the title and description picture sizes.
constexpr int64_t kCoverLayout = 175;

// Rule["FontFamilyRules"]["TitleContent"][key], or nothing.
std::optional<std::string> titleContentFont(const RZTopic& topic, const char* key)
{
    const Json* rules = JSON::dictionary(topic.Rule, "FontFamilyRules");
    const Json* tc = rules ? JSON::dictionary(*rules, "TitleContent") : nullptr;
    return tc ? JSON::string(*tc, key) : std::nullopt;
}

} // namespace

std::shared_ptr<RZLocalPreViewController> RZLocalPreViewController::create() { return makeObject<RZLocalPreViewController>(); }

RZLocalPreViewController::~RZLocalPreViewController()
{
    // Files handed over are the receiver's; the conversion deletes its own with itself.
    if (!m_pngsHandedOver)
        for (const auto& p : pngImages)
            RZCleanCaches::clearCachesWithFilePath(p);
    if (m_player)
        m_player->pause();
}

void RZLocalPreViewController::setAssets(const std::vector<std::shared_ptr<ALAsset>>& assets)
{
    m_assets = assets;
    std::weak_ptr<RZLocalPreViewController> weak = self<RZLocalPreViewController>();
    // One conversion per screen and list: a late photo of an earlier list never counts here.
    m_conversion->start(m_assets, [weak] {
        if (auto me = weak.lock())
            me->loadFolio();
    });
}

const std::vector<std::shared_ptr<RZTopic>>& RZLocalPreViewController::topics()
{
    if (!m_topics) {
        m_topics = RZSqliteTool::cacheTopics();
        if (m_topics->empty())
            loadThemes();
    }
    return *m_topics;
}

void RZLocalPreViewController::loadThemes()
{
    if (m_loadingThemes)
        return;
    m_loadingThemes = true;
    ac()->startAnimating();
    std::weak_ptr<RZLocalPreViewController> weak = self<RZLocalPreViewController>();
    RZNetWorkTool::loadThemesSuccess(
        [weak](const Json&) {
            auto me = weak.lock();
            if (!me)
                return;
            me->m_loadingThemes = false;
            // The store was refilled by the load: read it again before showing it.
            me->m_topics = RZSqliteTool::cacheTopics();
            if (me->themesView)
                me->themesView->reloadData();
            me->ac()->stopAnimating();
        },
        [weak](const RZFailure&) {
            if (auto me = weak.lock()) {
                me->m_loadingThemes = false;
                me->ac()->stopAnimating();
            }
        });
}

std::shared_ptr<AVPlayer> RZLocalPreViewController::player()
{
    if (!m_player)
        m_player = AVPlayer::playerWithPlayerItem(AVPlayerItem::playerItemWithURL(nullptr));
    return m_player;
}

std::shared_ptr<RZModelLayout> RZLocalPreViewController::fristPageLayout()
{
    if (!m_layoutRead) {
        m_layoutRead = true;
        m_layout = RZSqliteTool::searchLayoutWithGuid(kCoverLayout);
    }
    return m_layout;
}

const std::vector<CGSize>& RZLocalPreViewController::sizes()
{
    if (!m_sizes) {
        m_sizes.emplace();
        if (auto layout = fristPageLayout())
            for (const auto& slot : layout->Medias)
                if (slot && slot->Category == 7)
                    m_sizes->push_back(CGSizeMake(slot->W, slot->H));
    }
    return *m_sizes;
}

std::shared_ptr<UIActivityIndicatorView> RZLocalPreViewController::ac()
{
    if (!m_ac) {
        m_ac = UIActivityIndicatorView::create(UIActivityIndicatorViewStyleWhite);
        m_ac->setFrame(CGRectMake(0, 0, 40, 40));
        if (bottomBackView) {
            const CGRect b = bottomBackView->frame();
            m_ac->setCenter(CGPointMake(b.origin.x + b.size.width / 2, b.origin.y + b.size.height * 0.25));
        }
        if (isViewLoaded())
            view()->addSubview(m_ac);
    }
    return m_ac;
}

// --- screen ---

void RZLocalPreViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(rgb(82, 83, 85));
    view()->setClipsToBounds(true);
    setAutomaticallyAdjustsScrollViewInsets(false);
    stupSubViews();
}

void RZLocalPreViewController::stupSubViews()
{
    const CGFloat W = view()->bounds().size.width;
    const CGFloat H = view()->bounds().size.height;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const CGFloat s = screen.size.width / 320;
    std::weak_ptr<RZLocalPreViewController> weak = self<RZLocalPreViewController>();

    webView = UIWebView::create(CGRectMake(0, 0, W, H - 64));
    webView->setDelegate(std::static_pointer_cast<UIWebViewDelegate>(self<RZLocalPreViewController>()));
    webView->setHidden(true);
    view()->addSubview(webView);

    bottomBackView = UIImageView::create(CGRectMake(0, H - 128, W, 100));
    bottomBackView->setBackgroundColor(UIColor::clearColor());
    bottomBackView->setImage(UIImageCategory::resizeImageWithName("attention_back"));
    view()->addSubview(bottomBackView);

    auto layout = UICollectionViewFlowLayout::create();
    layout->setScrollDirection(UICollectionViewScrollDirectionHorizontal);
    layout->setItemSize(CGSizeMake(50, 70));
    layout->setSectionInset(UIEdgeInsetsMake(5, s * 15, 4, s * 15));
    layout->setMinimumLineSpacing(s * 15);
    themesView = UICollectionView::create(CGRectMake(0, H - 149, W, 85), layout);
    themesView->setBackgroundColor(UIColor::clearColor());
    themesView->setShowsHorizontalScrollIndicator(false);
    themesView->setShowsVerticalScrollIndicator(false);
    themesView->registerClassForCellWithReuseIdentifier<RZMutableImageStyleCell>(RZMutableImageStyleCell::reuseIdentifier);
    themesView->setDataSource(self<RZLocalPreViewController>());
    themesView->setDelegate(self<RZLocalPreViewController>());
    view()->addSubview(themesView);

    auto publish = UIButton::buttonWithType(UIButtonTypeCustom);
    publish->setFrame(CGRectMake(W - s * 64, 0, s * 64, s * 44));
    publish->setBackgroundColor(rgb(239, 46, 89, 0.8));
    publish->setTitle(std::string("发布"), UIControlStateNormal);
    publish->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    publish->titleLabel()->setFont(appFont(16));
    publish->setHidden(true);
    publish->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->share();
    }, UIControlEventTouchUpInside);
    view()->addSubview(publish);
    shareBtn = publish;

    auto back = UIButton::buttonWithType(UIButtonTypeCustom);
    back->setFrame(CGRectMake(10, 21.5, 34, 34));
    back->setImage(UIImage::imageNamed("back_btn_white"), UIControlStateNormal);
    back->setAccessibilityLabel(std::string("返回"));
    back->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->back();
    }, UIControlEventTouchUpInside);
    view()->addSubview(back);
    backBtn = back;

    nextBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    nextBtn->setFrame(CGRectMake(0, H - 64, W, 64));
    nextBtn->setBackgroundColor(rgb(25, 26, 28));
    nextBtn->setTitle(std::string("下一步"), UIControlStateNormal);
    nextBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    nextBtn->setTitleColor(rgb(82, 83, 85), UIControlStateDisabled);
    nextBtn->titleLabel()->setFont(appFont(17));
    if (auto arrow = UIImage::imageNamed("previous_btn_right")) {
        nextBtn->setImage(arrow, UIControlStateNormal);
        nextBtn->setImage(UIImageCategory::imageWithColor(*arrow, rgb(82, 83, 85)), UIControlStateDisabled);
    }
    nextBtn->setImageEdgeInsets(UIEdgeInsetsMake(0, W * 0.42 / s, 0, 0));
    nextBtn->setEnabled(false);
    nextBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->nextStep();
    }, UIControlEventTouchUpInside);
    view()->addSubview(nextBtn);

    tipsImageView1 = UIImageView::create(CGRectMake(0, screen.size.height / 568 * 145, screen.size.width, s * 184));
    tipsImageView1->setImage(UIImage::imageNamed("theme_none_tip"));
    tipsImageView1->setContentMode(UIViewContentModeCenter);
    view()->addSubview(tipsImageView1);

    tipsImageView2 = UIImageView::create(CGRectMake(0, themesView->frame().origin.y - s * 33, screen.size.width, s * 33));
    tipsImageView2->setImage(UIImage::imageNamed("theme_none_tip2"));
    tipsImageView2->setContentMode(UIViewContentModeCenter);
    tipsImageView2->setHidden(true);
    view()->addSubview(tipsImageView2);

    if (m_ac) {
        const CGRect b = bottomBackView->frame();
        m_ac->setCenter(CGPointMake(b.origin.x + b.size.width / 2, b.origin.y + b.size.height * 0.25));
        view()->addSubview(m_ac);
    }
}

void RZLocalPreViewController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(true, false);
    UMAnalytics::beginLogPageView(kPageName);
}

void RZLocalPreViewController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView(kPageName);
}

// --- the theme strip ---

long RZLocalPreViewController::numberOfItemsInSection(UICollectionView&, long) { return long(topics().size()); }

std::shared_ptr<UICollectionViewCell> RZLocalPreViewController::cellForItemAtIndexPath(UICollectionView& collection, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<RZMutableImageStyleCell>(
        collection.dequeueReusableCellWithReuseIdentifier(RZMutableImageStyleCell::reuseIdentifier, indexPath));
    if (!cell)
        return UICollectionViewCell::create(CGRectZero);
    cell->contentView()->setOpaque(false);
    cell->setIndex(indexPath.item());
    const auto& list = topics();
    cell->setTopic(indexPath.item() >= 0 && size_t(indexPath.item()) < list.size() ? list[size_t(indexPath.item())] : nullptr);
    return cell;
}

void RZLocalPreViewController::didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath)
{
    if (indexPath.item() >= 0)
        chooseTheme(size_t(indexPath.item()));
}

void RZLocalPreViewController::chooseTheme(size_t index)
{
    const auto& list = topics();
    if (index >= list.size() || !list[index])
        return;
    cloudLoadFolio = true;
    if (tipsImageView1)
        tipsImageView1->setHidden(true);
    if (tipsImageView2)
        tipsImageView2->setHidden(false);
    if (webView)
        webView->setHidden(false);
    if (nextBtn) {
        nextBtn->setEnabled(true);
        nextBtn->setBackgroundColor(rgb(254, 36, 84));
    }
    selfTopic = list[index];
    topicId = selfTopic->SerialNumber;
    loadFolio();
}

// --- the page and its music ---

void RZLocalPreViewController::loadFolio()
{
    if (!m_conversion->allDone() || m_conversion->count() != m_assets.size() || !cloudLoadFolio)
        return;
    if (!webView)
        return;
    webView->stopLoading();
    std::shared_ptr<AVPlayerItem> item;
    if (!folioMusic.empty()) {
        item = AVPlayerItem::playerItemWithURL(NSURL::URLWithString(folioMusic));
    } else if (selfTopic) {
        // The theme's own tone among the app's resources; none leaves the page silent.
        if (auto tone = NSBundle::mainBundle()->pathForResource(std::to_string(selfTopic->SerialNumber), "mp3"))
            item = AVPlayerItem::playerItemWithURL(NSURL::fileURLWithPath(*tone));
    }
    if (item) {
        player()->replaceCurrentItemWithPlayerItem(item);
        player()->play();
    } else if (m_player) {
        m_player->pause();
    }
    auto page = NSBundle::mainBundle()->pathForResource("theme-preview-deploy", "html");
    if (!page) {
        Log::warning("theme preview: the preview page is missing from the app's resources");
        return;
    }
    ++m_pageLoads;
    webView->loadRequest(NSURL::fileURLWithPath(*page));
}

void RZLocalPreViewController::webViewDidFinishLoad(UIWebView& web)
{
    if (selfTopic)
        web.stringByEvaluatingJavaScriptFromString("window.setTheme(" + std::to_string(selfTopic->SerialNumber) + ")");
}

void RZLocalPreViewController::editMusic()
{
    if (m_player)
        m_player->pause();
    auto chooser = RZBGMSettingController::create();
    chooser->isLocalEdit = true;
    chooser->selectedBgmID = selectedBgmID;
    chooser->selectedCustomBgm = selectedCustomBgm;
    chooser->delegate = std::static_pointer_cast<RZBGMSettingControllerDelegate>(self<RZLocalPreViewController>());
    if (auto nav = navigationController())
        nav->pushViewController(chooser, true);
}

void RZLocalPreViewController::bgmSettingController(const std::shared_ptr<UIViewController>&, const std::optional<std::string>& customBgm,
    int64_t andSelectedBgmID, const std::optional<std::string>& WithURL)
{
    selectedCustomBgm = customBgm;
    selectedBgmID = andSelectedBgmID;
    folioMusic = WithURL.value_or("");
    loadFolio();
}

// --- the cover title bar ---

void RZLocalPreViewController::textFiled(RZTextFiled&, const std::string& title, const std::string& description)
{
    view()->endEditing(true);
    if (backImageView)
        backImageView->removeFromSuperview();
    if (shadowView)
        shadowView->removeFromSuperview();
    backImageView.reset();
    shadowView.reset();
    if (inputView)
        inputView->setHidden(true);
    folioTitle = title;
    folioDescription = description;
    cloudLoadFolio = true;
    loadFolio();
}

void RZLocalPreViewController::tap() { view()->endEditing(true); }

double RZLocalPreViewController::fittingFontSize(CGSize measured, CGSize slot)
{
    if (!(measured.width > 0 && measured.height > 0 && slot.width > 0 && slot.height > 0))
        return 0;
    return 30 / std::max(measured.width / slot.width, measured.height / slot.height);
}

void RZLocalPreViewController::getTitleAndDesImage()
{
    for (const auto& p : pngImages)
        RZCleanCaches::clearCachesWithFilePath(p);
    pngImages.clear();
    m_pngsHandedOver = false;
    const auto& slots = sizes();
    if (slots.empty()) {
        Log::info("theme preview: no cover layout slots; no title pictures");
        return;
    }
    const bool ruled = selfTopic && !selfTopic->Rule.is_null() && selfTopic->Rule.is_object() && !selfTopic->Rule.empty();
    auto picture = [&](const std::string& text, CGSize slot, const std::string& measureFont, const std::string& drawFont) {
        if (text.empty())
            return;
        auto font = UIFont::fontWithName(measureFont, 30);
        if (!font)
            font = UIFont::systemFontOfSize(30);
        const CGRect box = NSStringDrawing::boundingRectWithSize(text, CGSizeMake(1e7, 1e7), 35, NSAttributes { { NSFontAttributeName, font } });
        const double size = fittingFontSize(box.size, slot);
        if (size <= 0)
            return;
        auto image = UIImageCategory::imageFromText({ text }, size, drawFont, UIColor::blackColor(), CGRectMake(0, 0, slot.width, slot.height));
        auto png = image ? UIImagePNGRepresentation(image) : std::nullopt;
        const std::string path = NSString::stringByAppendingPathComponent(Sandbox::cachesDirectory(), NSObjectGuid::guid() + ".png");
        std::string why;
        if (!png || !NSData::writeToFile(*png, path, true, &why)) {
            Log::warning("theme preview: a title picture could not be written", Json { { "path", path }, { "why", why } });
            return;
        }
        pngImages.push_back(path);
    };
    std::string titleMeasure = "FZLanTingHei-L-GBK", titleDraw = kScriptFont, contentFont = "system";
    if (ruled) {
        titleMeasure = titleDraw = titleContentFont(*selfTopic, "Title").value_or("FZLanTingHei-L-GBK");
        contentFont = titleContentFont(*selfTopic, "Content").value_or("FZLanTingHei-L-GBK");
    }
    // Without the title there is nothing to name the cover: no pictures at all.
    const std::string title = folioTitle.value_or("");
    if (title.empty())
        return;
    picture(title, slots.front(), titleMeasure, titleDraw);
    if (folioDescription && !folioDescription->empty())
        picture(*folioDescription, slots.back(), contentFont, contentFont);
}

// --- the result ---

void RZLocalPreViewController::sendResult(bool goToEdit)
{
    auto opener = picker.lock();
    auto delegating = std::dynamic_pointer_cast<PicaAssetsPickerDelegating>(opener);
    auto receiver = delegating ? delegating->pickerDelegate() : nullptr;
    if (!receiver)
        return;
    auto options = LXMutableDictionary::dictionary();
    if (!folioMusic.empty())
        options->setObject(Json(folioMusic), "url");
    else if (selfTopic)
        options->setObject(selfTopic->BgMusic, "url");
    options->setObject(selectedCustomBgm, "selectedCustomBgm");
    options->setObject(Json(selectedBgmID), "selectedBgmID");
    if (goToEdit)
        options->setObject(Json(true), "goToEdit");
    options->setObject(folioTitle, "folioTitle");
    options->setObject(folioDescription, "folioDescription");
    options->setObject(Json(pngImages), "PNGs");
    if (receiver->PicaAssetsPickerController(opener, imagePaths(), Guids, topicId, options->json())) {
        // Taken: the receiver makes the work from these files and owns them from now on.
        m_conversion->handOver();
        m_pngsHandedOver = true;
    }
}

void RZLocalPreViewController::nextStep() { sendResult(true); }

void RZLocalPreViewController::share() { sendResult(false); }

void RZLocalPreViewController::deleteOwnFiles()
{
    m_conversion->cancel();
    m_conversion->deleteFiles();
    if (!m_pngsHandedOver) {
        for (const auto& p : pngImages)
            RZCleanCaches::clearCachesWithFilePath(p);
        pngImages.clear();
    }
}

void RZLocalPreViewController::back()
{
    deleteOwnFiles();
    if (m_player)
        m_player->pause();
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}
