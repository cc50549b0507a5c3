#include <Edit/Controller/RZFolioEditController.h>

#include <Edit/MutableImagePicker/PicaAssetsPickerController.h>

#include <ChooseModel/Model/RZModelLayout.h>
#include <Edit/Controller/RZImageCropperDelegate.h>
#include <Edit/Controller/RZImageCropperViewController.h>
#include <Edit/Controller/RZRichImageEditController.h>
#include <Edit/Controller/RZPictureEditing.h>
#include <Edit/Model/RZPublishModel.h>
#include <Edit/View/EditCellViews/RZDesignScale.h>
#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Edit/View/EditCellViews/RZEditMainView.h>
#include <Edit/View/EditCellViews/RZEditTextView.h>
#include <Edit/View/EditCellViews/RZEditViewVcCell.h>
#include <Edit/View/Panels/RZCollectionReusableHeaderView.h>
#include <Edit/View/Panels/RZEditTabarView.h>
#include <Edit/View/Panels/RZTextInputView.h>
#include <Edit/View/Panels/RZTextSettingView.h>
#include <Edit/View/Panels/RZTitleClickView.h>
#include <CoreMotion/CMMotionManager.h>
#include <Foundation/Device.h>
#include <Foundation/Dispatch.h>
#include <Foundation/Log.h>
#include <Foundation/NSNotificationCenter.h>
#include <Foundation/NSOperationQueue.h>
#include <Foundation/NSString.h>
#include <Foundation/NSUserDefaults.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Controller/RZImagePickerController.h>
#include <Main/Controller/RZNavigationController.h>
#include <Main/Libs/BNXExtension/NSObjectDictAndModel.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Other/RZAlert.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Profile/View/RZTipsTextView.h>
#include <HUD/ProgressHUD.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIButton.h>
#include <UIKit/UICollectionViewFlowLayout.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIKeyboard.h>
#include <UIKit/UIPlaceholderTextView.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITapGestureRecognizer.h>

#include <algorithm>
#include <cmath>

namespace {

CGSize screenSize() { return UIScreen::mainScreen()->bounds().size; }

// The model identifier decides the spacing and, through RZDesignScale, the design scale.
std::string deviceModel() { return Device::current().model; }

constexpr double kBarHeight = 65;
constexpr double kStripHeight = 100;
constexpr double kFade = double(0.3f);

std::shared_ptr<UIColor> rgb(double r, double g, double b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

void toast(const std::string& text) { RZHUDToast::showLoadMessage(text, std::nullopt, nullptr); }

} // namespace

std::shared_ptr<RZFolioEditController> RZFolioEditController::create() { return makeObject<RZFolioEditController>(); }

RZFolioEditController::~RZFolioEditController()
{
    // The keyboard observations hold the editor weakly and end with it.
    photoArray.clear();
    pageKeepArray.clear();
}

std::shared_ptr<UIViewController> RZFolioEditController::presentedScreenNow() const
{
    if (auto own = presentedViewController())
        return own;
    auto root = parentViewController();
    while (root && root->parentViewController())
        root = root->parentViewController();
    return root ? root->presentedViewController() : nullptr;
}

int64_t RZFolioEditController::pageCount() const { return publishModel ? int64_t(publishModel->Pages.size()) : 0; }

void RZFolioEditController::storeWork()
{
    if (publishModel && !RZSqliteTool::savePublish(*publishModel))
        Log::warning("editor: the work could not be stored: " + RZSqliteTool::lastError());
}

// ---------------------------------------------------------------------------------------------
// The shell
// ---------------------------------------------------------------------------------------------

void RZFolioEditController::loadView()
{
    setView(UIView::create(UIScreen::mainScreen()->bounds()));
}

void RZFolioEditController::makePageSync()
{
    pageSync = RZPageSync::create(publishModel, workVer);
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    pageSync->willUploadPictures = [weak] {
        if (auto me = weak.lock())
            me->oldPage.reset();
    };
    pageSync->insertItem = [weak](int64_t at) {
        if (auto me = weak.lock(); me && me->flowView)
            me->flowView->insertItemAtIndex(at, false);
    };
    pageSync->removeItem = [weak](int64_t at) {
        if (auto me = weak.lock(); me && me->flowView)
            me->flowView->removeItemAtIndex(at, false);
    };
    pageSync->renumberItems = [weak] {
        auto me = weak.lock();
        if (!me)
            return;
        for (int64_t i = 0; i < me->pageCount(); ++i)
            if (auto canvas = me->canvasAt(i))
                canvas->setIndex(i);
    };
    pageSync->scrollToItem = [weak](int64_t index, bool animated) {
        auto me = weak.lock();
        if (!me || !me->flowView)
            return;
        if (animated)
            me->flowView->scrollToItemAtIndex(index, true);
        else
            me->flowView->scrollToIndex(index, false);
    };
    pageSync->openPreview = [weak](const RZPreviewArguments& a) {
        if (auto me = weak.lock())
            me->openPreviewWith(a);
    };
}

void RZFolioEditController::viewDidLoad()
{
    if (!publishModel)
        publishModel = std::make_shared<RZPublishModel>();
    makePageSync();
    isFirst = true;
    view()->setBackgroundColor(rgb(229, 228, 237));
    UIViewController::viewDidLoad();
    stupTabBar();
    auto center = NSNotificationCenter::defaultCenter();
    auto me = self<RZFolioEditController>();
    center->addObserver(me, &RZFolioEditController::keyboardWillShow, UIKeyboardWillShowNotification);
    center->addObserver(me, &RZFolioEditController::keyboardWillHide, UIKeyboardWillHideNotification);
    m_observing = true;
    // One function for the editor and every element, with its fallback from the screen.
    const RZDesignScale scale = RZDesignScale::current();
    prectent = scale.prectent;
    prectentW = scale.prectentW;
    getData();
    scroll = true;
}

void RZFolioEditController::stupTabBar()
{
    const CGRect b = view()->bounds();
    tabarView = RZEditTabarView::initWithFrame(CGRectMake(0, b.size.height - kBarHeight, b.size.width, kBarHeight));
    view()->addSubview(tabarView);
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    tabarView->setRightBlock([weak] {
        if (auto me = weak.lock())
            me->rightChangePageAndDelegate();
    });
    tabarView->setMiddleBlock([weak] {
        auto me = weak.lock();
        if (!me)
            return;
        if (me->flowView && me->flowView->currentItemIndex() < me->pageCount())
            if (auto canvas = me->canvasAt(me->flowView->currentItemIndex()))
                canvas->superClick();
        me->preview();
    });
    tabarView->setLeftBlock([weak](const std::string& title, int64_t version) {
        if (auto me = weak.lock())
            me->gotoLayout(title, version);
    });
    tabarView->setEditBlock([weak] {
        auto me = weak.lock();
        if (!me)
            return;
        if (me->switchLayoutView()->alpha() == 0) {
            me->showSwitchLayoutWithIndex(me->flowView ? me->flowView->currentItemIndex() : 0);
            me->addTimerM();
        } else {
            me->hideSwitchLayoutWithIndex(0);
            me->cleanBtnClick();
            me->removeTimerM();
        }
    });
}

void RZFolioEditController::viewWillAppear(bool animated)
{
    UIViewController::viewWillAppear(animated);
    tabarView->setCouldSetting(pageCount() > 0);
    if (auto nav = navigationController())
        nav->setNavigationBarHidden(true, animated);
    if (isFirst)
        RZHUDToast::showMessage(std::nullopt, view());
    UMAnalytics::beginLogPageView("编辑Folio");
}

void RZFolioEditController::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    if (!isFirst)
        return;
    stupFlowView();
    stupSubViews();
    RZHUDToast::hideHUDForView(view());
    isFirst = false;
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    UIView::animateWithDuration(0.5, [weak] {
        if (auto me = weak.lock())
            me->flowView->setAlpha(1);
    }, [weak](bool) {
        auto me = weak.lock();
        if (!me || me->pageCount() == 0)
            return;
        const int64_t at = me->flowView->currentItemIndex();
        if (auto item = me->flowView->itemViewAtIndex(at))
            item->setUserInteractionEnabled(true);
        if (auto canvas = me->canvasAt(at)) {
            canvas->setShowTipColor(true);
            canvas->setShowBottomView(true);
        }
    });
    switchLayoutView()->setAlpha(0);
}

void RZFolioEditController::viewWillDisappear(bool animated)
{
    UIViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView("编辑Folio");
}

double RZFolioEditController::carouselHeight()
{
    const double SH = screenSize().height;
    return SH * 0.793 + SH * 40 / 568 * 0.793 + 4;
}

void RZFolioEditController::stupFlowView()
{
    const CGRect b = view()->bounds();
    view()->setClipsToBounds(true);
    flowView = RZCarousel::initWithFrame(CGRectMake(0, 34.892, b.size.width, b.size.height - 139));
    CGRect f = flowView->frame();
    f.size.height = carouselHeight();
    f.origin.y = b.size.height - f.size.height - tabarView->frame().size.height;
    flowView->setFrame(f);
    auto me = self<RZFolioEditController>();
    flowView->setDataSource(std::static_pointer_cast<RZCarouselDataSource>(me));
    flowView->setDelegate(std::static_pointer_cast<RZCarouselDelegate>(me));
    flowView->setAlpha(0);
    flowView->setDecelerationRate(0.5);
    flowView->setType(8);
    view()->insertSubviewAboveSubview(flowView, tabarView);
    makePictureEditing();
    flowView->reloadData();
}

void RZFolioEditController::makePictureEditing()
{
    pictureEditing = RZPictureEditing::create(view(), flowView);
    pictureEditing->toolBarHeight = tabarView ? tabarView->frame().size.height : kBarHeight;
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    pictureEditing->layoutStripHidden = [weak] {
        auto me = weak.lock();
        return !me || !me->m_switchLayoutView || me->m_switchLayoutView->alpha() == 0;
    };
    pictureEditing->present = [weak](const std::shared_ptr<UIViewController>& screen) {
        if (auto me = weak.lock(); me && screen)
            me->presentViewController(screen, true);
    };
    // A tap on the backdrop or the carousel ends editing without the editor: `scroll` follows.
    pictureEditing->scrollChanged = [weak](bool on) {
        if (auto me = weak.lock())
            me->scroll = on;
    };
    getData();
}

void RZFolioEditController::followPictureEditing()
{
    if (pictureEditing)
        scroll = pictureEditing->scroll;
}

void RZFolioEditController::stupSubViews()
{
    const CGRect b = view()->bounds();
    auto me = self<RZFolioEditController>();
    backBtn = UIButton::create(CGRectMake(10, 10, 32.5, 32.5));
    backBtn->setImage(UIImageCategory::imageWithName("edit closed_btn_nor"), UIControlStateNormal);
    backBtn->setImage(UIImageCategory::imageWithName("edit closed_btn_high"), UIControlStateHighlighted);
    backBtn->setAccessibilityLabel(std::string("关闭"));
    std::weak_ptr<RZFolioEditController> weak = me;
    backBtn->addAction([weak](UIControl&) {
        if (auto editor = weak.lock())
            editor->back(nullptr);
    }, UIControlEventTouchUpInside);
    view()->addSubview(backBtn);
    pageMenuBtn = UIButton::create(CGRectMake(b.size.width - 42.5, 10, 32.5, 32.5));
    pageMenuBtn->setImage(UIImageCategory::imageWithName("edit order_btn_nor"), UIControlStateNormal);
    pageMenuBtn->setImage(UIImageCategory::imageWithName("edit order_high"), UIControlStateHighlighted);
    pageMenuBtn->setAccessibilityLabel(std::string("页面菜单"));
    pageMenuBtn->addTarget(me, &RZFolioEditController::rightChangePageAndDelegate, UIControlEventTouchUpInside);
    view()->addSubview(pageMenuBtn);
}

void RZFolioEditController::getData()
{
    const int64_t at = flowView ? flowView->currentItemIndex() : 0;
    if (!publishModel || at < 0 || at >= pageCount())
        return;
    viewRectArray.clear();
    std::vector<CGRect> slots;
    for (const auto& m : publishModel->Pages[size_t(at)]->Medias)
        if (m && m->Category == 2) {
            const CGRect r = CGRectMake(m->X * prectent, m->Y * prectent, m->W * prectent, m->H * prectent);
            slots.push_back(r);
            viewRectArray.push_back(NSStringFromCGRect(r));
        }
    // The drop targets of a picture drag are these slots.
    if (pictureEditing)
        pictureEditing->viewRectArray = slots;
}

void RZFolioEditController::back(const std::shared_ptr<NSObject>&)
{
    if (isNewCreat && publishModel && RZSqliteTool::searchTrashWithID(publishModel->ID)) {
        std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
        RZAlert::show(std::string("提示"), std::string("确定要退出编辑吗?\n退出后作品会自动保存在草稿箱。"), std::string("取消"), { "确定" }, 0,
            [weak](long index) {
                if (auto me = weak.lock(); me && index == 1)
                    me->closeEditor();
            });
        return;
    }
    closeEditor();
}

void RZFolioEditController::closeEditor()
{
    // Nothing listens to the accelerometer once the editor is closed.
    if (m_motionManager)
        m_motionManager->stopAccelerometerUpdates();
    // The page shown last has not been sent yet: send it silently before leaving.
    if (flowView && publishModel) {
        const int64_t at = flowView->currentItemIndex();
        if (at >= 0 && at < pageCount() && !changePageVc.lock())
            syncPageSilently(publishModel->Pages[size_t(at)]);
    }
    removeTimerM();
    auto me = self<RZFolioEditController>();
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
    if (auto d = delegate.lock())
        d->editController(me, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The carousel host
// ---------------------------------------------------------------------------------------------

CGRect RZFolioEditController::pageItemFrame()
{
    const CGSize s = screenSize();
    const double w = s.height == 480 ? s.width * 0.793 * 480 / 568 : s.width * 0.793;
    return CGRectMake(0, 0, w, carouselHeight());
}

CGRect RZFolioEditController::addTileFrame()
{
    const CGSize s = screenSize();
    const double w = s.height == 480 ? s.width * 0.793 * 480 / 568 : s.width * 0.793;
    return CGRectMake(0, 0, w, s.height * 0.793);
}

double RZFolioEditController::itemSpacing()
{
    if (screenSize().height == 480)
        return 300;
    const std::string model = deviceModel();
    if (model == "iPhone7,2")
        return 450;
    if (model == "iPhone7,1")
        return 550;
    return 350;
}

uint64_t RZFolioEditController::numberOfItemsInCarousel(RZCarousel&) { return uint64_t(pageCount() + 1); }

std::shared_ptr<UIView> RZFolioEditController::carouselViewForItemAtIndex(RZCarousel&, uint64_t index, const std::shared_ptr<UIView>&)
{
    auto me = self<RZFolioEditController>();
    if (int64_t(index) >= pageCount()) {
        auto tile = RZEditAddPageView::initWithFrame(addTileFrame());
        tile->delegate = std::static_pointer_cast<RZEditAddPageViewDelegate>(me);
        return tile;
    }
    auto canvas = RZEditMainView::initWithFrame(pageItemFrame());
    canvas->delegate = std::static_pointer_cast<EditMainViewDelegate>(me);
    canvas->inputView = singelTextInputView();
    canvas->setIndex(int64_t(index));
    canvas->workID = publishModel->ID;
    canvas->themeId = publishModel->ThemeId;
    canvas->setOldPage(publishModel->Pages[index]);
    return canvas;
}

std::optional<double> RZFolioEditController::carouselItemWidth(RZCarousel&) { return itemSpacing(); }

std::shared_ptr<RZEditMainView> RZFolioEditController::canvasAt(int64_t index) const
{
    if (!flowView)
        return nullptr;
    return std::dynamic_pointer_cast<RZEditMainView>(flowView->itemViewAtIndex(index));
}

void RZFolioEditController::carouselWillBeginDragging(RZCarousel& carousel)
{
    currentIndex = carousel.currentItemIndex();
    if (currentIndex == pageCount())
        currentIndex = pageCount() - 1;
    isDrag = true;
}

void RZFolioEditController::carouselWillBeginScrollingAnimation(RZCarousel& carousel)
{
    if (isDrag)
        return;
    currentIndex = carousel.currentItemIndex();
    if (currentIndex == pageCount())
        currentIndex = pageCount() - 1;
}

void RZFolioEditController::carouselDidEndScrollingAnimation(RZCarousel& carousel)
{
    isDrag = false;
    const int64_t now = carousel.currentItemIndex();
    if (now >= pageCount()) {
        // Resting on the add tile: the page the move left is sent all the same, else its edits
        // would wait for a later move that may never leave it.
        updateSinglePage();
        return;
    }
    updateSinglePage();
    auto item = carousel.itemViewAtIndex(now);
    if (item)
        item->setUserInteractionEnabled(true);
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    auto canvas = std::dynamic_pointer_cast<RZEditMainView>(item);
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.2 * NSEC_PER_SEC)), dispatch_get_main_queue(), [weak, canvas] {
        auto me = weak.lock();
        if (!me)
            return;
        if (canvas && me->flowView)
            canvas->setShowTipColor(me->currentIndex != me->flowView->currentItemIndex());
        me->showPageBottomView();
    });
    viewRectArray.clear();
    getData();
}

void RZFolioEditController::carouselCurrentItemIndexUpdated(RZCarousel&)
{
    m_layoutSwitch.clearPictureMemory();
    photoArray.clear();
    pageKeepArray.clear();
}

void RZFolioEditController::carouselWillBeginInert(RZCarousel& carousel) { currentIndex = carousel.currentItemIndex(); }

void RZFolioEditController::carouselDidInert(RZCarousel& carousel)
{
    updateSinglePage();
    if (auto item = carousel.itemViewAtIndex(carousel.currentItemIndex()))
        item->setUserInteractionEnabled(true);
    showTextTips();
}

void RZFolioEditController::showTextTips()
{
    if (!flowView)
        return;
    auto canvas = std::dynamic_pointer_cast<RZEditMainView>(flowView->currentItemView());
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.5 * NSEC_PER_SEC)), dispatch_get_main_queue(), [weak, canvas] {
        if (canvas)
            canvas->setShowTipColor(true);
        if (auto me = weak.lock())
            me->showPageBottomView();
    });
}

void RZFolioEditController::showPageBottomView()
{
    if (!flowView)
        return;
    const int64_t current = flowView->currentItemIndex();
    for (int64_t i = 0; i < pageCount(); ++i)
        if (auto canvas = canvasAt(i))
            canvas->setShowBottomView(i == current);
}

void RZFolioEditController::hideBtnMaskWith(int64_t which)
{
    if (!flowView)
        return;
    auto canvas = canvasAt(flowView->currentItemIndex());
    if (!canvas)
        return;
    canvas->changeBtn->setAlpha(1);
    canvas->addBtn->setAlpha(1);
    if (which == 1) {
        canvas->btnMask->setCenter(canvas->addBtn->center());
        canvas->btnMask->setImage(canvas->addBtn->imageForState(UIControlStateNormal), UIControlStateNormal);
    } else {
        canvas->btnMask->setCenter(canvas->changeBtn->center());
        canvas->btnMask->setImage(canvas->changeBtn->imageForState(UIControlStateNormal), UIControlStateNormal);
    }
    canvas->btnMask->setAlpha(1);
}

// ---------------------------------------------------------------------------------------------
// Page sync call sites
// ---------------------------------------------------------------------------------------------

void RZFolioEditController::updateSinglePage()
{
    if (!flowView || !pageSync)
        return;
    pageSync->updateSinglePage(currentIndex, flowView->currentItemIndex(), changePageVc.lock() != nullptr);
    workVer = pageSync->workVer();
}

bool RZFolioEditController::isDeviceOnlyPage(const RZPublishPageModel& page) const { return !RZPageSync::isStoredPage(page); }

void RZFolioEditController::syncPageSilently(const std::shared_ptr<RZPublishPageModel>& page, std::function<void(bool ok)> done)
{
    if (!pageSync) {
        if (done)
            done(false);
        return;
    }
    pageSync->syncPage(page, std::move(done));
    workVer = pageSync->workVer();
}

// ---------------------------------------------------------------------------------------------
// Page operations
// ---------------------------------------------------------------------------------------------

int64_t RZFolioEditController::getPageIdWith(const RZPublishModel& work)
{
    int64_t largest = 0;
    for (const auto& p : work.Pages)
        if (p)
            largest = std::max(largest, p->ID);
    return largest + 2;
}

void RZFolioEditController::editAddPageView(const std::shared_ptr<RZEditAddPageView>&)
{
    const int64_t loaded = flowView ? int64_t(flowView->visibleItemViews().size()) : 0;
    if (loaded >= numOfMaxItems()) {
        toast(NSString::format("Sorry~目前只支持%li页", long(numOfMaxItems())));
        return;
    }
    const int64_t most = std::min<int64_t>(9, numOfMaxItems() - loaded);
    presentPhotoPicker(2, most);
}

void RZFolioEditController::inertMutablePageWithImagePaths(const std::vector<std::string>& paths)
{
    if (!flowView || !publishModel)
        return;
    const int64_t start = std::max<int64_t>(0, flowView->currentItemIndex());
    for (size_t k = 0; k < paths.size(); ++k) {
        auto page = std::make_shared<RZPublishPageModel>();
        page->LayoutID = 257;
        auto media = std::make_shared<RZPublishMedias>();
        media->Category = 2;
        media->needUpdate = true;
        media->originalImagePath = paths[k];
        page->Medias.push_back(media);
        pageSync->assignProvisionalID(*page);
        const int64_t at = std::min<int64_t>(start + int64_t(k), pageCount());
        publishModel->Pages.insert(publishModel->Pages.begin() + at, page);
        flowView->insertItemAtIndex(at, false);
    }
    // The canvases after the new pages moved: each keeps its page's position.
    for (int64_t i = 0; i < pageCount(); ++i)
        if (auto canvas = canvasAt(i))
            canvas->setIndex(i);
    tabarView->setCouldSetting(pageCount() > 0);
}

void RZFolioEditController::inertItem(const std::shared_ptr<RZPublishPageModel>& page)
{
    if (!page || !publishModel || !flowView)
        return;
    const int64_t cur = std::max<int64_t>(0, flowView->currentItemIndex());
    const int64_t at = pageCount() == 0 ? 0 : std::min<int64_t>(cur + 1, pageCount());
    publishModel->Pages.insert(publishModel->Pages.begin() + at, page);
    flowView->insertItemAtIndex(at, true);
    const int64_t loaded = int64_t(flowView->visibleItemViews().size());
    for (int64_t i = 0; i < pageCount() && i < loaded; ++i)
        if (auto canvas = canvasAt(i))
            canvas->setIndex(i);
    getData();
    for (const auto& m : page->Medias)
        if (m)
            m->mediaHash.reset();
    tabarView->setCouldSetting(true);
}

void RZFolioEditController::addTextViewWith(int64_t index)
{
    auto canvas = canvasAt(index);
    if (!canvas || index < 0 || index >= pageCount())
        return;
    if (canvas->textItems.size() >= 30) {
        toast(NSString::format("Sorry~目前单页只支持%li条文字哟", 30L));
        return;
    }
    auto page = publishModel->Pages[size_t(index)];
    page->CustomEnable = true;
    auto text = std::make_shared<RZPublishMedias>();
    text->Color = "#dcdcdc";
    text->Size = 20;
    text->Category = 7;
    text->FontDirection = 3;
    text->Text = "点击修改文字";
    // A new text has no service ID yet: it is posted as new (ID 0) and takes the answer's ID, so it
    // can never overwrite another element and a deletion before its first sync queues nothing.
    text->ID = 0;
    text->TextType = "Title";
    text->X = 100;
    text->Y = 264;
    text->W = 120;
    text->H = 25;
    text->TextAlignment = 1;
    text->needUpdate = true;
    text->isLayoutChange = 1;
    text->MediaGroup = 100;
    page->Medias.push_back(text);
    flowView->reLoadViewAtIndex(index);
    hideBtnMaskWith(1);
    showPageBottomView();
}

void RZFolioEditController::deletePage()
{
    if (pageCount() == 0 || !flowView || !pageSync)
        return;
    const int64_t at = flowView->currentItemIndex();
    if (at < 0 || at >= pageCount())
        return;
    auto page = publishModel->Pages[size_t(at)];
    auto canvas = canvasAt(at);
    if (!canvas)
        return;
    const double SH = screenSize().height;
    auto me = self<RZFolioEditController>();
    const bool stored = RZPageSync::isStoredPage(*page);
    if (stored)
        RZHUDToast::showMessage(std::string("删除中.."), view());
    // A page the service stored is deleted there first (the next edit version, stored before the
    // answer); one it never stored goes here only.
    pageSync->deletePage(page, [me, canvas, SH, stored] {
        UIView::animateWithDuration(1.0, [canvas, SH] {
            CGRect f = canvas->frame();
            f.origin.y -= SH;
            canvas->setFrame(f);
        }, [me, canvas, stored](bool) {
            if (stored) {
                RZHUDToast::hideHUDForView(me->view());
                me->publishModel->needPublish = true;
                me->oldPage.reset();
            }
            me->removeItem(canvas);
            me->storeWork();
            if (stored) {
                me->photoArray.clear();
                me->m_layoutSwitch.clearPictureMemory();
                me->pageKeepArray.clear();
                me->flowView->setScrollEnabled(true);
            }
        });
    }, [me](const RZFailure&) {
        RZHUDToast::hideHUDForView(me->view());
        RZHUDToast::showError(std::string("删除失败"));
    });
    workVer = pageSync->workVer();
}

void RZFolioEditController::removeItem(const std::shared_ptr<RZEditMainView>& view)
{
    if (!view || !flowView)
        return;
    const int64_t index = view->index();
    if (flowView->numberOfItems >= 1 && index >= 0 && index < pageCount()) {
        publishModel->Pages.erase(publishModel->Pages.begin() + index);
        flowView->removeItemAtIndex(index, true);
    }
    const int64_t loaded = int64_t(flowView->visibleItemViews().size());
    for (int64_t i = 0; i < pageCount() && i < loaded; ++i)
        if (auto canvas = canvasAt(i))
            canvas->setIndex(i);
    if (pageCount() == 0) {
        tabarView->setCouldSetting(false);
        hideSwitchLayoutWithIndex(0);
    }
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.2 * NSEC_PER_SEC)), dispatch_get_main_queue(), [weak] {
        if (auto me = weak.lock())
            me->showPageBottomView();
    });
}

void RZFolioEditController::changePage(const std::shared_ptr<NSObject>&)
{
    auto sorter = RZChangePageController::create();
    changePageVc = sorter;
    sorter->pages = changePageItems();
    sorter->delegate = std::static_pointer_cast<RZChangePageDelegate>(self<RZFolioEditController>());
    // The work first: the sorter notes whether its order was still owed when it opened.
    sorter->publishModel = publishModel;
    std::vector<int64_t> ids;
    for (const auto& p : publishModel->Pages)
        ids.push_back(p->ID);
    sorter->setPageIDs(std::move(ids));
    presentViewController(sorter, true);
}

const std::shared_ptr<RZChangePageController::PageViews>& RZFolioEditController::changePageItems()
{
    if (m_changePageItems->empty() && publishModel) {
        for (int64_t i = 0; i < pageCount(); ++i) {
            auto canvas = canvasAt(i);
            // Every page has its thumbnail, so the sorter's list and its page IDs stay the same length.
            m_changePageItems->push_back(canvas && canvas->contentView ? canvas->contentView->snapshotViewAfterScreenUpdates(true)
                                                                       : UIView::create(CGRectZero));
        }
    }
    return m_changePageItems;
}

// ---------------------------------------------------------------------------------------------
// Tool bar, menus, music and strips
// ---------------------------------------------------------------------------------------------

void RZFolioEditController::rightChangePageAndDelegate()
{
    const bool onTile = !flowView || flowView->currentItemIndex() == pageCount();
    auto me = std::static_pointer_cast<UIActionSheetDelegate>(self<RZFolioEditController>());
    auto sheet = onTile ? UIActionSheet::initWithTitle(std::nullopt, me, std::string("取消"), std::nullopt, { "页面排序", "背景音乐" })
                        : UIActionSheet::initWithTitle(std::nullopt, me, std::string("取消"), std::string("删除本页"), { "页面排序", "背景音乐" });
    m_pageMenuHeld = sheet;
    m_pageMenu = sheet;
    sheet->showInView(view());
    cleanBtnClick();
}

void RZFolioEditController::didDismissWithButtonIndex(UIActionSheet& sheet, long buttonIndex)
{
    if (&sheet != m_pageMenuHeld.get())
        return;
    const bool onTile = !flowView || flowView->currentItemIndex() == pageCount();
    const long entry = buttonIndex + (onTile ? 1 : 0);
    // The sheet is kept until its answer is handled.
    auto held = std::move(m_pageMenuHeld);
    switch (entry) {
    case 0:
        hideBootomSettingView();
        deletePage();
        break;
    case 1:
        changePage(nullptr);
        break;
    case 2:
        settingBgmMusic();
        break;
    default:
        break;
    }
}

void RZFolioEditController::settingBgmMusic()
{
    auto chooser = RZBGMSettingController::create();
    if (publishModel) {
        // The chooser writes this work's settings, whatever "SettingWorkID" holds by now.
        chooser->settingWorkID = publishModel->ID;
        if (auto settings = RZSqliteTool::searchMainsettingWithID(publishModel->ID)) {
            chooser->selectedCustomBgm = settings->customBgm;
            chooser->selectedBgmID = settings->bgmIndex;
            chooser->selectedURL = settings->bgm;
        } else {
            chooser->selectedURL = publishModel->BackgroundMusic;
        }
    }
    chooser->delegate = std::static_pointer_cast<RZBGMSettingControllerDelegate>(self<RZFolioEditController>());
    if (auto nav = navigationController())
        nav->pushViewController(chooser, true);
}

void RZFolioEditController::bgmSettingController(const std::shared_ptr<UIViewController>&, const std::optional<std::string>&, int64_t,
    const std::optional<std::string>& WithURL)
{
    workVer = pageSync ? pageSync->nextEditorVer() : workVer + 1;
    RZNetWorkTool::settingWork(publishModel->ID, WithURL.value_or(""), workVer);
}

void RZFolioEditController::gotoLayout(const std::string& title, int64_t version)
{
    const int64_t loaded = flowView ? int64_t(flowView->visibleItemViews().size()) : 0;
    if (loaded >= numOfMaxItems() && version == 2) {
        toast(NSString::format("Sorry~目前只支持%li页", long(numOfMaxItems())));
        return;
    }
    auto chooser = RZEditChooseModelController::create();
    chooser->setDelegate(std::static_pointer_cast<ChooseModelDelegate>(self<RZFolioEditController>()));
    chooser->worklistID = publishModel->ID;
    chooser->publishModel = publishModel;
    chooser->themeID = publishModel->ThemeId;
    chooser->setTitleStr(title);
    chooser->version = version;
    presentViewController(RZNavigationController::initWithRootViewController(chooser), true);
    cleanBtnClick();
}

void RZFolioEditController::editAddView(RZEditAddView& view, int64_t didSelectedWith)
{
    if (didSelectedWith == 1)
        addTextViewWith(view.index());
    else if (didSelectedWith == 2)
        gotoLayout("添加一页", 2);
}

void RZFolioEditController::showAddView()
{
    const double H = view()->bounds().size.height;
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    UIView::animateWithDuration(kFade, [weak, H] {
        auto me = weak.lock();
        if (!me)
            return;
        me->switchLayoutView()->setAlpha(0);
        me->flowView->setTransform(CGAffineTransformMakeScale(0.92, 0.92));
        CGRect f = me->flowView->frame();
        f.origin.y = H - kStripHeight - f.size.height;
        me->flowView->setFrame(f);
        me->addView()->setAlpha(1);
        if (auto caption = me->moreLabal())
            caption->setAlpha(0);
    }, [weak](bool) {
        if (auto me = weak.lock())
            me->switchImageView()->setAlpha(0);
    });
}

void RZFolioEditController::hideAddView()
{
    const double H = view()->bounds().size.height;
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    UIView::animateWithDuration(kFade, [weak, H] {
        auto me = weak.lock();
        if (!me)
            return;
        me->flowView->setTransform(CGAffineTransformIdentity);
        CGRect f = me->flowView->frame();
        f.origin.y = H - f.size.height - kBarHeight;
        me->flowView->setFrame(f);
        me->addView()->setAlpha(0);
    });
}

void RZFolioEditController::showSwitchLayoutWithIndex(int64_t)
{
    changPageHiddenBool = false;
    switchImageView()->setAlpha(0);
    if (auto caption = moreLabal())
        caption->setAlpha(0);
    cleanBtnClick();
    if (switchImageView()->isHidden())
        switchImageView()->setHidden(false);
    const double H = view()->bounds().size.height;
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    UIView::animateWithDuration(kFade, [weak, H] {
        auto me = weak.lock();
        if (!me)
            return;
        me->flowView->setTransform(CGAffineTransformMakeScale(0.92, 0.92));
        CGRect f = me->flowView->frame();
        f.origin.y = H - kStripHeight - f.size.height;
        me->flowView->setFrame(f);
        me->switchLayoutView()->setAlpha(1);
    }, [weak](bool) {
        auto me = weak.lock();
        if (!me)
            return;
        me->isFirst = false;
        const double edge = CGRectGetMaxX(me->switchImageView()->frame());
        const double x = me->switchLayoutView()->contentOffset().x;
        if (x >= edge - 2)
            me->switchImageView()->setAlpha(1);
        UIView::animateWithDuration(double(0.2f), [weak, x, edge] {
            if (auto me = weak.lock(); me && x > edge)
                if (auto caption = me->moreLabal())
                    caption->setAlpha(1);
        });
    });
}

void RZFolioEditController::hideSwitchLayoutWithIndex(int64_t)
{
    changPageHiddenBool = true;
    switchImageView()->setAlpha(0);
    if (!switchImageView()->isHidden())
        switchImageView()->setHidden(true);
    removeTimerM();
    const double H = view()->bounds().size.height;
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    UIView::animateWithDuration(0.5, [weak, H] {
        auto me = weak.lock();
        if (!me)
            return;
        me->switchLayoutView()->setAlpha(0);
        if (me->pictureEditing && me->pictureEditing->filterBackImageView) {
            CGRect f = me->pictureEditing->filterBackImageView->frame();
            f.origin.y = H;
            me->pictureEditing->filterBackImageView->setFrame(f);
        }
        if (auto caption = me->moreLabal())
            caption->setAlpha(0);
        if (me->flowView) {
            me->flowView->setTransform(CGAffineTransformIdentity);
            CGRect f = me->flowView->frame();
            f.origin.y = H - f.size.height - kBarHeight;
            me->flowView->setFrame(f);
        }
    });
}

void RZFolioEditController::hideBootomSettingView()
{
    if (flowView)
        if (auto canvas = canvasAt(flowView->currentItemIndex()))
            canvas->btnMask->setAlpha(0);
    maskView()->setHidden(true);
    if (flowView)
        flowView->setScrollEnabled(true);
    if (switchLayoutView()->alpha() == 0) {
        if (addView()->alpha() != 0)
            hideAddView();
    } else {
        hideSwitchLayoutWithIndex(0);
    }
}

void RZFolioEditController::switchTap()
{
    if (tabarView->leftBlock)
        tabarView->leftBlock("切换版式", 1);
    removeTimerM();
}

void RZFolioEditController::headerViewTap()
{
    if (tabarView->leftBlock)
        tabarView->leftBlock("切换版式", 1);
}

void RZFolioEditController::cleanBtnClick()
{
    // Only an open editing mode is ended: the strip, the add menu and the page menu call this
    // right after locking the carousel, which must stay locked under them.
    if (!pictureEditing || !pictureEditing->isEditing())
        return;
    pictureEditing->cleanBtnClick();
    followPictureEditing();
}

std::shared_ptr<UICollectionView> RZFolioEditController::switchLayoutView()
{
    if (m_switchLayoutView)
        return m_switchLayoutView;
    const CGRect b = view()->bounds();
    auto layout = UICollectionViewFlowLayout::create();
    layout->scrollDirection = UICollectionViewScrollDirectionHorizontal;
    layout->itemSize = CGSizeMake(91.0 * 320 / 568, 91);
    layout->minimumInteritemSpacing = 10;
    layout->minimumLineSpacing = 8;
    layout->sectionInset = UIEdgeInsetsMake(4, 8, 4, 8);
    layout->headerReferenceSize = CGSizeMake(91.0 * 52 / 91, 91);
    m_switchLayoutView = UICollectionView::create(CGRectMake(0, b.size.height - kStripHeight, b.size.width, kStripHeight), layout);
    m_switchLayoutView->setTag(1);
    m_switchLayoutView->setShowsHorizontalScrollIndicator(false);
    m_switchLayoutView->setBackgroundColor(rgb(246, 245, 250));
    m_switchLayoutView->registerClassForCellWithReuseIdentifier<RZEditViewVcCell>("ID");
    m_switchLayoutView->registerClassForSupplementaryViewOfKind<RZCollectionReusableHeaderView>(UICollectionElementKindSectionHeader, "HeaderView");
    auto me = self<RZFolioEditController>();
    m_switchLayoutView->setDataSource(std::static_pointer_cast<UICollectionViewDataSource>(me));
    m_switchLayoutView->setDelegate(std::static_pointer_cast<UICollectionViewDelegate>(me));
    auto line = UIView::create(CGRectMake(0, 0.5, b.size.width, 1));
    line->setBackgroundColor(rgb(210, 210, 210));
    m_switchLayoutView->addSubview(line);
    insertBelowCarousel(m_switchLayoutView);
    return m_switchLayoutView;
}

// The strip and the add menu lie below the carousel, the tap catcher and the input bar above it;
// made before the carousel exists, they go to the bottom and the top.
void RZFolioEditController::insertBelowCarousel(const std::shared_ptr<UIView>& v)
{
    if (flowView)
        view()->insertSubviewBelowSubview(v, flowView);
    else
        view()->insertSubviewAtIndex(v, 0);
}

void RZFolioEditController::insertAboveCarousel(const std::shared_ptr<UIView>& v)
{
    if (flowView)
        view()->insertSubviewAboveSubview(v, flowView);
    else
        view()->addSubview(v);
}

std::shared_ptr<UIImageView> RZFolioEditController::switchImageView()
{
    if (m_switchImageView)
        return m_switchImageView;
    const double SH = screenSize().height;
    auto strip = switchLayoutView();
    m_switchImageView = UIImageView::create(CGRectMake(0, (SH - 91) - (strip->frame().size.height - 91) / 2, 30, 91));
    m_switchImageView->setAlpha(0);
    m_switchImageView->setUserInteractionEnabled(true);
    m_switchImageView->setImage(UIImageCategory::imageWithName("more_page_change"));
    CGRect captionFrame = m_switchImageView->frame();
    captionFrame.size.width -= 7;
    captionFrame.origin = CGPointMake(0, 0);
    auto caption = UILabel::create(captionFrame);
    caption->setText(std::string("更\n多\n版\n式"));
    caption->setTextAlignment(NSTextAlignmentCenter);
    caption->setTextColor(UIColor::whiteColor());
    caption->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 10));
    caption->setNumberOfLines(7);
    caption->setAlpha(0);
    m_switchImageView->addSubview(caption);
    m_moreLabal = caption;
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*m_switchImageView, self<RZFolioEditController>(), &RZFolioEditController::switchTap, 1);
    view()->insertSubviewAboveSubview(m_switchImageView, strip);
    return m_switchImageView;
}

std::shared_ptr<RZEditAddView> RZFolioEditController::addView()
{
    if (m_addView)
        return m_addView;
    const CGRect b = view()->bounds();
    m_addView = RZEditAddView::initWithFrame(CGRectMake(0, b.size.height - kStripHeight, b.size.width, kStripHeight));
    m_addView->setDelegate(std::static_pointer_cast<RZEditAddViewDelegate>(self<RZFolioEditController>()));
    m_addView->setAlpha(0);
    insertBelowCarousel(m_addView);
    return m_addView;
}

std::shared_ptr<UIView> RZFolioEditController::maskView()
{
    if (m_maskView)
        return m_maskView;
    CGRect f = view()->bounds();
    f.size.height = f.size.height - kStripHeight - screenSize().height * 40 / 568 * 0.793;
    m_maskView = UIView::create(f);
    m_maskView->setBackgroundColor(UIColor::clearColor());
    m_maskView->setHidden(true);
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*m_maskView, self<RZFolioEditController>(), &RZFolioEditController::hideBootomSettingView, 1);
    insertAboveCarousel(m_maskView);
    return m_maskView;
}

std::shared_ptr<RZTextInputView> RZFolioEditController::singelTextInputView()
{
    if (m_singelTextInputView)
        return m_singelTextInputView;
    const CGRect b = view()->bounds();
    m_singelTextInputView = RZTextInputView::inputView();
    m_singelTextInputView->setHidden(true);
    m_singelTextInputView->setFrame(CGRectMake(0, screenSize().height - 50, b.size.width, 50));
    insertAboveCarousel(m_singelTextInputView);
    return m_singelTextInputView;
}

std::shared_ptr<RZTextSettingView> RZFolioEditController::textSettingView()
{
    if (m_textSettingView)
        return m_textSettingView;
    const double SW = screenSize().width;
    const double h = ((SW - SW * 170 / 320) / 5) * 2 + 76 + 12;
    m_textSettingView = RZTextSettingView::initWithFrame(CGRectMake(0, view()->bounds().size.height, SW, h));
    m_textSettingView->setAlpha(0);
    view()->addSubview(m_textSettingView);
    return m_textSettingView;
}

std::shared_ptr<RZTitleClickView> RZFolioEditController::titleBackView()
{
    if (m_titleBackView)
        return m_titleBackView;
    m_titleBackView = RZTitleClickView::init();
    m_titleBackView->setThemeID(publishModel ? publishModel->ThemeId : 0);
    return m_titleBackView;
}

const std::vector<std::shared_ptr<RZModelLayout>>& RZFolioEditController::layouts()
{
    // Read from the store once; an empty catalogue asks the service once and the strip reloads
    // when the answer is stored.
    if (!m_layoutSwitch.onLayoutsLoaded) {
        std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
        m_layoutSwitch.onLayoutsLoaded = [weak] {
            if (auto me = weak.lock(); me && me->m_switchLayoutView)
                me->m_switchLayoutView->reloadData();
        };
    }
    return m_layoutSwitch.layouts();
}

long RZFolioEditController::numberOfItemsInSection(UICollectionView& view, long)
{
    if (view.tag() == 1)
        return long(layouts().size());
    return 0;
}

std::shared_ptr<UICollectionViewCell> RZFolioEditController::cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    auto cell = view.dequeueReusableCellWithReuseIdentifier("ID", indexPath);
    if (view.tag() == 1)
        if (auto layoutCell = std::dynamic_pointer_cast<RZEditViewVcCell>(cell); layoutCell && size_t(indexPath.item()) < layouts().size()) {
            layoutCell->setIndex(indexPath.item());
            layoutCell->setUrl(layouts()[size_t(indexPath.item())]->Thumbnail);
        }
    return cell;
}

std::shared_ptr<UICollectionReusableView> RZFolioEditController::viewForSupplementaryElementOfKind(UICollectionView& view, const std::string& kind,
    const NSIndexPath& indexPath)
{
    if (view.tag() != 1)
        return nullptr;
    auto header = view.dequeueReusableSupplementaryViewOfKind(kind, "HeaderView", indexPath);
    if (header && header->gestureRecognizers().empty())
        UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*header, self<RZFolioEditController>(), &RZFolioEditController::headerViewTap, 1);
    return header;
}

void RZFolioEditController::didSelectItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath)
{
    if (view.tag() != 1 || !flowView)
        return;
    cleanBtnClick();
    removeTimerM();
    addTimerM();
    if (size_t(indexPath.item()) >= layouts().size())
        return;
    const int64_t at = flowView->currentItemIndex();
    if (at < 0 || at >= pageCount())
        return;
    auto layout = layouts()[size_t(indexPath.item())];
    if (publishModel->Pages[size_t(at)]->LayoutID == layout->ID)
        return;
    switchLayoutOfCurrentPage(layout);
}

void RZFolioEditController::scrollViewDidScroll(UIScrollView& view)
{
    if (view.tag() != 1 || !m_switchImageView)
        return;
    const double x = view.contentOffset().x;
    const double edge = CGRectGetMaxX(m_switchImageView->frame());
    std::weak_ptr<UILabel> caption = m_moreLabal;
    if (x < edge - 2) {
        if (m_switchImageView->alpha() == 1) {
            m_switchImageView->setAlpha(0);
            UIView::animateWithDuration(0.5, [caption] {
                if (auto c = caption.lock())
                    c->setAlpha(0);
            });
        }
    } else if (m_switchImageView->alpha() == 0) {
        m_switchImageView->setAlpha(1);
        UIView::animateWithDuration(0.5, [caption] {
            if (auto c = caption.lock())
                c->setAlpha(1);
        });
    }
}

void RZFolioEditController::switchLayoutOfCurrentPage(const std::shared_ptr<RZModelLayout>& layout)
{
    if (!flowView || !publishModel)
        return;
    auto me = std::static_pointer_cast<RZLayoutSwitchDelegate>(self<RZFolioEditController>());
    const RZLayoutSwitchOutcome outcome = m_layoutSwitch.switchCurrentPage(*publishModel, flowView->currentItemIndex(), layout, me);
    precentRichImageVC = m_layoutSwitch.precentRichImageVC;
    if (outcome.form == RZLayoutSwitchOutcome::Form::Waiting)
        presentPhotoPicker(1, outcome.shortfall);
}

void RZFolioEditController::layoutSwitchReloadPageAtIndex(int64_t position)
{
    if (!flowView)
        return;
    flowView->reLoadViewAtIndex(position);
    showTextTips();
    hideBtnMaskWith(2);
}

void RZFolioEditController::layoutSwitchDidFinish(int64_t)
{
    getData();
}

void RZFolioEditController::PicaAssetsPickerController(const std::shared_ptr<UIViewController>& picker, int64_t type, const std::vector<std::string>& imagePaths)
{
    if (type == 2) {
        inertMutablePageWithImagePaths(imagePaths);
        if (picker)
            picker->dismissViewControllerAnimated(true);
    } else if (type == 1) {
        // Completes the layout switch that waits for exactly these photos.
        if (flowView && publishModel) {
            auto me = std::static_pointer_cast<RZLayoutSwitchDelegate>(self<RZFolioEditController>());
            m_layoutSwitch.completeWithImagePaths(*publishModel, imagePaths, flowView->currentItemIndex(), me);
            precentRichImageVC = m_layoutSwitch.precentRichImageVC;
        }
        if (picker)
            picker->dismissViewControllerAnimated(true);
    }
}

void RZFolioEditController::PicaAssetsPickerControllerDidFinishWithAssets(const std::shared_ptr<class ::PicaAssetsPickerController>& picker,
    const std::vector<std::shared_ptr<ALAsset>>&, const std::vector<std::string>&, const std::vector<std::string>& andImagePaths)
{
    if (picker)
        PicaAssetsPickerController(picker, picker->type, andImagePaths);
}

void RZFolioEditController::PicaAssetsPickerControllerDidCancel(const std::shared_ptr<class ::PicaAssetsPickerController>&)
{
    // Nothing changes; the picker closes itself.
}

std::shared_ptr<class ::PicaAssetsPickerController> RZFolioEditController::presentPhotoPicker(int64_t type, int64_t maximum)
{
    auto picker = ::PicaAssetsPickerController::create();
    picker->setType(type);
    picker->setMaximumNumberOfSelectionPhoto(maximum);
    picker->setDelegate(self<RZFolioEditController>());
    presentViewController(RZNavigationController::initWithRootViewController(picker), true);
    return picker;
}

void RZFolioEditController::chooseModelPage(const std::shared_ptr<RZPublishPageModel>& page, const std::optional<std::vector<std::string>>&, bool haveRichImage)
{
    if (!page)
        return;
    hideBootomSettingView();
    // The page gets its Provisional ID, a key on this device only, and every element is posted.
    m_layoutSwitch.chooseModelPage(*publishModel, *page, haveRichImage, [this](RZPublishPageModel& p) { pageSync->assignProvisionalID(p); });
    if (flowView)
        if (auto canvas = canvasAt(flowView->currentItemIndex()))
            canvas->btnMask->setAlpha(0);
    inertItem(page);
    precentRichImageVC = m_layoutSwitch.precentRichImageVC;
}

void RZFolioEditController::choosePageVc(RZEditChooseModelController&, const std::shared_ptr<RZModelLayout>& WithLayout)
{
    if (!WithLayout || !flowView)
        return;
    const int64_t at = flowView->currentItemIndex();
    if (at < 0 || at >= pageCount() || publishModel->Pages[size_t(at)]->LayoutID == WithLayout->ID)
        return;
    switchLayoutOfCurrentPage(WithLayout);
}

void RZFolioEditController::willChangeCellFromeIndex(const NSIndexPath& from, const NSIndexPath& to)
{
    if (pageSync)
        pageSync->willChangeCellFromeIndex(from.item(), to.item());
}

void RZFolioEditController::didChangeCellFromeIndex(const NSIndexPath& from, const NSIndexPath& to)
{
    if (pageSync)
        pageSync->didChangeCellFromeIndex(from.item(), to.item());
}

void RZFolioEditController::removeToIndex(const NSIndexPath& index)
{
    if (pageSync)
        pageSync->removeToIndex(index.item());
}

bool RZFolioEditController::changPageWithChangePageWith(std::function<void()> closingBlock)
{
    // Every page synced first; only then the closing block runs (it sends the page order when owed
    // and dismisses the sorter), and the sorter is forgotten. A failed sync runs neither: the sorter
    // stays open and single syncs stay off.
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    pageSync->changPageWithChangePageWith(std::move(closingBlock), [weak] {
        if (auto me = weak.lock()) {
            me->changePageVc.reset();
            me->workVer = me->pageSync->workVer();
        }
    });
    workVer = pageSync->workVer();
    return true;
}

void RZFolioEditController::preview()
{
    cleanBtnClick();
    photoArray.clear();
    m_layoutSwitch.clearPictureMemory();
    // The batch, the page order when it is owed, the publish when the work changed, then the preview.
    pageSync->preview();
    workVer = pageSync->workVer();
}

void RZFolioEditController::openPreviewWith(const RZPreviewArguments& a)
{
    workVer = pageSync->workVer();
    RZHUDToast::hideHUDForView(view());
    auto preview = RZPreviewController::create();
    preview->music = a.music;
    preview->selectedBgmID = a.selectedBgmID;
    preview->selectedCustomBgm = a.selectedCustomBgm;
    preview->delegate = std::static_pointer_cast<RZPreviewControllerDelegate>(self<RZFolioEditController>());
    preview->index = flowView ? flowView->currentItemIndex() : 0;
    preview->setList(a.list);
    preview->editVcisAppear = true;
    preview->workVer = a.workVer;
    preview->shareBackBlock = shareBackBlock;
    if (auto nav = navigationController())
        nav->pushViewController(preview, true);
}

void RZFolioEditController::previewControllerBackWithPageIndex(RZPreviewController& preview, int64_t index)
{
    previewController(preview.self<UIViewController>(), index);
}

void RZFolioEditController::previewController(const std::shared_ptr<UIViewController>&, int64_t backWithPageIndex)
{
    if (pageSync)
        pageSync->previewControllerBackWithPageIndex(backWithPageIndex);
}

// ---------------------------------------------------------------------------------------------
// Element tool relay
// ---------------------------------------------------------------------------------------------

void RZFolioEditController::precentImagePickerVcFromView(const std::shared_ptr<UIView>& view)
{
    auto picker = RZImagePickerController::imagePicker();
    imagePicker = picker;
    if (auto d = std::dynamic_pointer_cast<UIImagePickerControllerDelegate>(view))
        picker->delegate = d;
    if (!presentedScreenNow())
        presentViewController(picker, true);
}

void RZFolioEditController::precentImageCroperVcFromView(const std::shared_ptr<UIView>& view, CGRect andRect, const std::shared_ptr<UIImage>& andImage)
{
    auto picker = std::dynamic_pointer_cast<UINavigationController>(imagePicker.lock());
    if (!picker)
        return;
    // A new crop screen for each crop, pushed onto the picker; the element closes it.
    auto cropper = RZImageCropperViewController::imageCropper();
    cropper->setIsThumbImage(false);
    cropper->setDelegate(std::dynamic_pointer_cast<RZImageCropperDelegate>(view));
    cropper->setCropFrame(andRect);
    cropper->setOriginalImage(andImage);
    cropper->setCropFrame(andRect);
    picker->pushViewController(cropper, true);
}

void RZFolioEditController::precentRichImageEditerVcFromView(const std::shared_ptr<RZEditBasicView>& view, const MediaList& andMedias)
{
    auto editor = RZRichImageEditController::create();
    editor->delagate.reset();
    editor->delagate = std::dynamic_pointer_cast<RZRichImageVcDelegate>(view);
    if (presentedScreenNow())
        return;
    presentViewController(editor, true);
    // A new list of the element's own records: the editor changes the list, never the records.
    editor->setImageMedias(std::make_shared<MediaList>(andMedias));
}

void RZFolioEditController::precentVC(const std::shared_ptr<UIViewController>& vc)
{
    if (vc)
        presentViewController(vc, true);
}

void RZFolioEditController::mainViewChangeLyoutWithIndex(const std::shared_ptr<RZEditMainView>&, int64_t changeLyoutWithIndex)
{
    // A picture being edited is let go first: ending it later would unlock the carousel under
    // the strip.
    cleanBtnClick();
    maskView()->setHidden(false);
    changPageHiddenBool = false;
    if (flowView)
        flowView->setScrollEnabled(false);
    showSwitchLayoutWithIndex(changeLyoutWithIndex);
    addView()->setAlpha(0);
}

void RZFolioEditController::mainViewAddPageWithIndex(const std::shared_ptr<RZEditMainView>&, int64_t addPageWithIndex)
{
    // As for the strip: the add menu keeps the carousel locked, so editing ends before it shows.
    cleanBtnClick();
    maskView()->setHidden(false);
    if (flowView)
        flowView->setScrollEnabled(false);
    const bool allow = addPageWithIndex >= 0 && addPageWithIndex < pageCount() && publishModel->Pages[size_t(addPageWithIndex)]->AllowCustom;
    addView()->setAllowAddText(allow);
    addView()->setIndex(addPageWithIndex);
    showAddView();
    changPageHiddenBool = true;
}

void RZFolioEditController::selectAtIndex(int64_t index)
{
    if (flowView)
        carouselDidSelectItemAtIndex(*flowView, index);
}

void RZFolioEditController::editmainViewSavePage(const std::shared_ptr<RZEditMainView>&, const std::shared_ptr<RZPublishPageModel>&, int64_t)
{
    storeWork();
    followPictureEditing();
    if (scroll && flowView)
        flowView->setScrollEnabled(true);
}

std::shared_ptr<CMMotionManager> RZFolioEditController::motionManager()
{
    if (m_motionManager)
        return m_motionManager;
    m_motionManager = CMMotionManager::create();
    if (m_motionManager->isAccelerometerAvailable())
        m_motionManager->setAccelerometerUpdateInterval(double(1.0f / 60.0f));
    return m_motionManager;
}

void RZFolioEditController::mainViewWithEditBasicViewDidStartGravity(const std::shared_ptr<RZEditMainView>& mainView,
    const std::shared_ptr<RZEditBasicView>& withEditBasicView, bool)
{
    auto manager = motionManager();
    manager->stopAccelerometerUpdates();
    // The handler holds the editor, the canvas and the element weakly: the updates keep none of
    // them alive, and the manager stops them when the editor goes.
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    std::weak_ptr<RZEditMainView> weakCanvas = mainView;
    std::weak_ptr<RZEditBasicView> weakElement = withEditBasicView;
    manager->startAccelerometerUpdatesToQueue(NSOperationQueue::mainQueue(),
        [weak, weakCanvas, weakElement](const std::shared_ptr<CMAccelerometerData>& data, const std::optional<NSError>&) {
            auto me = weak.lock();
            if (!me || !data)
                return;
            me->accelerateWithX(data->acceleration.x, data->acceleration.y, data->acceleration.z, data->timestamp, weakCanvas.lock(), weakElement.lock());
        });
}

// ---------------------------------------------------------------------------------------------
// In-place picture editing: the canvases' picture callbacks go to pictureEditing
// ---------------------------------------------------------------------------------------------

void RZFolioEditController::changeImageViewDelegateTap(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withImageView,
    const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andTapGesture)
{
    if (!pictureEditing)
        return;
    pictureEditing->changeImageViewDelegateTap(surface, withImageView, withMainView, andTapGesture);
    followPictureEditing();
}

void RZFolioEditController::changeImageViewDelegateLongPress(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
    const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andLongPressGesture)
{
    if (!pictureEditing)
        return;
    pictureEditing->changeImageViewDelegateLongPress(surface, withBasicView, withMainView, andLongPressGesture);
    followPictureEditing();
}

void RZFolioEditController::changeImageViewDelegatePan(const std::shared_ptr<UIView>& surface, const std::shared_ptr<UIGestureRecognizer>& andTapGesture)
{
    if (!pictureEditing)
        return;
    pictureEditing->changeImageViewDelegatePan(surface, andTapGesture);
    followPictureEditing();
}

void RZFolioEditController::changeImageViewDelegatePinch(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
    const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andPinchGesture)
{
    if (!pictureEditing)
        return;
    pictureEditing->changeImageViewDelegatePinch(surface, withBasicView, withMainView, andPinchGesture);
    followPictureEditing();
}

void RZFolioEditController::changeImageViewDelegateRotation(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
    const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andRotationGesture)
{
    if (!pictureEditing)
        return;
    pictureEditing->changeImageViewDelegateRotation(surface, withBasicView, withMainView, andRotationGesture);
    followPictureEditing();
}

void RZFolioEditController::changImageEnd()
{
    if (!pictureEditing)
        return;
    // The pictures kept for a layout switch are the ones a new photo updates.
    pictureEditing->photoArray = m_layoutSwitch.photoArray;
    pictureEditing->changImageEnd();
    followPictureEditing();
}

void RZFolioEditController::textTap()
{
    if (!pictureEditing)
        return;
    pictureEditing->textTap();
    followPictureEditing();
}

// ---------------------------------------------------------------------------------------------
// Styled text panels
// ---------------------------------------------------------------------------------------------

void RZFolioEditController::precentTextToImageVcFromView(const std::shared_ptr<RZEditBasicView>& view, const std::shared_ptr<RZEditMainView>&,
    CGRect andRect, const std::shared_ptr<UIImage>& Image, int64_t mediaID, const std::optional<std::string>& Text, int64_t Maxlength,
    const std::string& Guid, int64_t Alignment, const MediaList& richMedias, const Json&, const std::optional<std::string>& andColor,
    const std::optional<std::string>& andFont, const std::shared_ptr<RZPublishMedias>& andMedia, int64_t, int64_t andlayoutID,
    const std::optional<std::string>& andTextType, const Json& andPrame)
{
    hideTextSettingView();
    const CGSize s = screenSize();
    auto panel = titleBackView();
    m_textBgBtn = UIButton::create(CGRectMake(0, 0, s.width, s.height - panel->frame().size.height));
    m_textBgBtn->setBackgroundColor(UIColor::clearColor());
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    m_textBgBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->textBack();
    }, UIControlEventTouchUpInside);
    this->view()->addSubview(m_textBgBtn);
    panel->setFrame(CGRectMake(0, s.height - 176, s.width, 176));
    panel->setDelegate(std::dynamic_pointer_cast<RZTitleClickViewDelegate>(view));
    panel->setMedia(andMedia);
    panel->setPreviewRect(andRect);
    panel->setTextToImageAlignment(Alignment);
    panel->setRichMeadis(richMedias);
    panel->setPreviewImage(Image);
    panel->setMaxlength(Maxlength);
    panel->setMediaID(mediaID);
    panel->setOldGuid(Guid);
    panel->setText(Text.value_or(""));
    panel->setAnimation(andMedia && andMedia->Animation.is_string() ? andMedia->Animation.get<std::string>() : std::string());
    panel->setColor(andColor.value_or(""));
    panel->setFontFamily(andFont.value_or(""));
    panel->setTextType(andTextType.value_or(""));
    panel->setLayoutID(andlayoutID);
    panel->setPrame(andPrame);
    this->view()->insertSubviewAboveSubview(panel, m_textBgBtn);
    panel->setTitleBlock([](const std::shared_ptr<NSObject>&) {});
    panel->setSureBtn([weak](const std::shared_ptr<NSObject>&) {
        auto me = weak.lock();
        if (!me)
            return;
        me->textBack();
        if (me->flowView)
            if (auto canvas = me->canvasAt(me->flowView->currentItemIndex()))
                canvas->superClick();
    });
    // The person types at once: the box takes the keyboard, which the panel then rides. The panel's
    // box may already hold the keyboard (it takes it when the panel is made): the panel then sits
    // on the keyboard that is up.
    if (auto box = panel->tipsTextView.lock(); box && box->textView && !box->textView->isFirstResponder())
        box->textView->becomeFirstResponder();
    else if (UIKeyboard::isVisible())
        panel->setTransform(CGAffineTransformMakeTranslation(0, -UIKeyboard::shownFrame().size.height));
}

void RZFolioEditController::textBack()
{
    if (m_textBgBtn) {
        m_textBgBtn->removeFromSuperview();
        m_textBgBtn.reset();
    }
    const CGSize s = screenSize();
    auto panel = titleBackView();
    std::weak_ptr<RZFolioEditController> weak = self<RZFolioEditController>();
    UIView::animateWithDuration(0.35, [panel, s] { panel->setFrame(CGRectMake(0, s.height, s.width, 176)); }, [weak](bool) {
        if (auto me = weak.lock())
            me->view()->endEditing(true);
    });
}

namespace {
struct KeyboardMotion {
    double duration = 0;
    long curve = 0;
    CGRect end {};
};
KeyboardMotion keyboardMotion(const NSNotification& n)
{
    KeyboardMotion k;
    k.end = UIKeyboardFrameFromUserInfo(n.userInfo, UIKeyboardFrameEndUserInfoKey);
    if (n.userInfo.is_object()) {
        if (auto it = n.userInfo.find(UIKeyboardAnimationDurationUserInfoKey); it != n.userInfo.end() && it->is_number())
            k.duration = it->get<double>();
        if (auto it = n.userInfo.find(UIKeyboardAnimationCurveUserInfoKey); it != n.userInfo.end() && it->is_number())
            k.curve = it->get<long>();
    }
    return k;
}
} // namespace

void RZFolioEditController::keyboardWillShow(const NSNotification& notification)
{
    // The panel is moved whether it shows or not; before it is made there is nothing to move.
    auto panel = m_titleBackView;
    if (!panel)
        return;
    const KeyboardMotion k = keyboardMotion(notification);
    UIView::animateWithDuration(k.duration, 0, UIViewAnimationOptions(k.curve) << 16, [panel, k] {
        panel->setTransform(CGAffineTransformMakeTranslation(0, -k.end.size.height));
    }, nullptr);
}

void RZFolioEditController::keyboardWillHide(const NSNotification& notification)
{
    auto panel = m_titleBackView;
    if (!panel)
        return;
    const KeyboardMotion k = keyboardMotion(notification);
    UIView::animateWithDuration(k.duration, 0, UIViewAnimationOptions(k.curve) << 16, [panel] { panel->setTransform(CGAffineTransformIdentity); }, nullptr);
}

void RZFolioEditController::showTextSettingView()
{
    auto panel = textSettingView();
    if (panel->alpha() == 1)
        return;
    panel->setAlpha(0);
    const double top = view()->bounds().size.height - panel->frame().size.height;
    UIView::animateWithDuration(kFade, 0, 0, [panel, top] {
        CGRect f = panel->frame();
        f.origin.y = top;
        panel->setFrame(f);
        panel->setAlpha(1);
    }, nullptr);
}

void RZFolioEditController::hideTextSettingView()
{
    auto panel = textSettingView();
    const double top = view()->bounds().size.height;
    UIView::animateWithDuration(kFade, 0, 0, [panel, top] {
        CGRect f = panel->frame();
        f.origin.y = top;
        panel->setFrame(f);
        panel->setAlpha(0);
    }, nullptr);
}

namespace {
// The style panel shows the element's own values: a styled text's font and colour as it draws
// them, else the media's.
void markPanelFrom(RZTextSettingView& panel, const RZEditBasicView& element, const std::shared_ptr<RZPublishMedias>& media)
{
    if (auto text = dynamic_cast<const RZEditTextView*>(&element)) {
        panel.setFontName(text->fontName);
        panel.setColorString(text->textColor.value_or(""));
    } else {
        panel.setFontName(media ? media->FontFamily : std::nullopt);
        panel.setColorString(media && media->Color ? *media->Color : std::string());
    }
    panel.setTextAlignment(media ? media->TextAlignment : 0);
    panel.setTextDirection(media ? media->FontDirection : 0);
}
} // namespace

void RZFolioEditController::editmainViewBasicViewAndLongPressGesture(const std::shared_ptr<RZEditMainView>&, const std::shared_ptr<RZEditBasicView>& basicView,
    const std::shared_ptr<UIGestureRecognizer>&)
{
    showTextSettingView();
    if (m_titleBackView) {
        m_titleBackView->removeFromSuperview();
        m_titleBackView->endEditing(true);
    }
    view()->endEditing(true);
    if (!basicView)
        return;
    m_styledElement = basicView;
    auto panel = textSettingView();
    panel->setDelegate(std::dynamic_pointer_cast<RZTextSettingViewDelegate>(basicView));
    markPanelFrom(*panel, *basicView, basicView->media());
}

void RZFolioEditController::editmainViewBasicViewEndSettingWith(const std::shared_ptr<RZEditMainView>&, const std::shared_ptr<RZEditBasicView>&, const Json&)
{
    if (textSettingView()->alpha() == 1)
        hideTextSettingView();
}

void RZFolioEditController::editmainViewBasicViewReloadPageWithMediaIndex(const std::shared_ptr<RZEditMainView>&, const std::shared_ptr<RZEditBasicView>&,
    int64_t reloadPageWithMediaIndex, int64_t andPageIndex)
{
    if (!flowView || andPageIndex < 0 || andPageIndex >= pageCount())
        return;
    flowView->reLoadViewAtIndex(andPageIndex);
    showPageBottomView();
    auto canvas = canvasAt(andPageIndex);
    if (!canvas || reloadPageWithMediaIndex < 0 || size_t(reloadPageWithMediaIndex) >= canvas->editViews.size())
        return;
    auto element = canvas->editViews[size_t(reloadPageWithMediaIndex)];
    if (!element)
        return;
    m_styledElement = element;
    auto panel = textSettingView();
    panel->setDelegate(std::dynamic_pointer_cast<RZTextSettingViewDelegate>(element));
    markPanelFrom(*panel, *element, element->media());
    // The same text stays selected for more choices.
    if (auto text = std::dynamic_pointer_cast<RZEditTextView>(element))
        text->textViewclick();
}

void RZFolioEditController::editmainViewBasicViewDeleteWithMediaIndex(const std::shared_ptr<RZEditMainView>& editmainView,
    const std::shared_ptr<RZEditBasicView>&, int64_t deleteWithMediaIndex, int64_t andPageIndex)
{
    if (!editmainView || !editmainView->oldPage)
        return;
    auto page = editmainView->oldPage;
    if (deleteWithMediaIndex < 0 || size_t(deleteWithMediaIndex) >= page->Medias.size())
        return;
    auto media = page->Medias[size_t(deleteWithMediaIndex)];
    // Only IDs the service issued are queued: a text never synced leaves nothing to remove there.
    if (media)
        RZPageSync::queueDeletedMedia(*page, *media);
    page->Medias.erase(page->Medias.begin() + deleteWithMediaIndex);
    if (flowView && andPageIndex >= 0 && andPageIndex < pageCount())
        flowView->reLoadViewAtIndex(andPageIndex);
    showPageBottomView();
    hideTextSettingView();
}
