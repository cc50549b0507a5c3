/*
 * Turns the picked photos into files, lets the user choose a theme on a wheel, and hands both to
 * the picker's delegate to create a work. setAssets starts the conversion, whose callback leads
 * through photoDone to showWheel once all photos are done; the wheel's choice lands in
 * m_selfTopic, and the next button leads to editTitle. Photos may finish before the views are
 * built, so the progress is kept in members that stupSubViews and updateNextButton read. After
 * editTitle the step waits for quickCreateDidEnd, with m_creating and m_created blocking a second
 * creation.
 */
#include <Edit/Controller/RZChooseThemeController.h>

#include <AssetsLibrary/ALAssetsLibrary.h>
#include <Foundation/Dispatch.h>
#include <Foundation/Log.h>
#include <Foundation/NSData.h>
#include <Foundation/NSOperationQueue.h>
#include <Foundation/Sandbox.h>
#include <Main/Category/NSObjectGuid.h>
#include <Main/Category/UIBarButtonItem+Category.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Controller/PicaAssetsPickerControllerDelegate.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Tools/RZCleanCaches.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Main/Tools/RZSqliteTool.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UIImage.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScreen.h>

#include <algorithm>

namespace {

std::shared_ptr<UIColor> rgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

CGFloat screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

// Rule["FontFamilyRules"]["Title"]["Title"], or empty.
std::string titleFontName(const RZTopic& topic)
{
    const Json* rules = JSON::dictionary(topic.Rule, "FontFamilyRules");
    const Json* title = rules ? JSON::dictionary(*rules, "Title") : nullptr;
    return title ? JSON::string(*title, "Title").value_or("") : std::string();
}

} // namespace

std::shared_ptr<RZChooseThemeController> RZChooseThemeController::create() { return makeObject<RZChooseThemeController>(); }

// The photo files live exactly as long as the step: the conversion deletes them with itself.
RZChooseThemeController::~RZChooseThemeController() = default;

void RZChooseThemeController::setAssets(std::optional<std::vector<std::shared_ptr<ALAsset>>> assets)
{
    // A new set of photos replaces the earlier one whole: its waiting conversions and its files go.
    m_conversion->cancel();
    // The old files go after their conversions are cancelled and before the new ones start, so
    // that the two sets do not mix.
    m_conversion->deleteFiles();
    // Makes a showWheel still queued for the earlier photos void. If it was queued under
    // generation 3, this call makes it 4, and the block finds the difference and does nothing.
    ++m_generation;
    m_assets = assets ? std::move(*assets) : std::vector<std::shared_ptr<ALAsset>> {};
    m_wheelShown = false;
    if (m_pickView)
        m_pickView->setHidden(true);
    // No list at all is not the same as an empty one: it starts an empty conversion without a
    // callback, so the wheel stays hidden.
    if (assets)
        handleImage();
    else
        m_conversion->start({}, {});
    updateNextButton();
}

void RZChooseThemeController::handleImage()
{
    // The conversion is held by this controller, so a strong reference in its callback would keep
    // both alive.
    std::weak_ptr<RZChooseThemeController> weak = self<RZChooseThemeController>();
    m_conversion->start(m_assets, [weak] {
        if (auto me = weak.lock())
            me->photoDone();
    });
}

void RZChooseThemeController::photoDone()
{
    // The callback can come while other photos are still waiting; those calls end here.
    if (!allPhotosDone())
        return;
    // Queued, as the last write may come before the views exist; showWheel remembers it for them.
    std::weak_ptr<RZChooseThemeController> weak = self<RZChooseThemeController>();
    const uint64_t generation = m_generation;
    dispatch_async(dispatch_get_main_queue(), [weak, generation] {
        if (auto me = weak.lock(); me && me->m_generation == generation)
            me->showWheel();
    });
}

void RZChooseThemeController::showWheel()
{
    // The flag is set even without a wheel, and stupSubViews takes the wheel's first visibility
    // from it.
    m_wheelShown = true;
    if (m_pickView)
        m_pickView->setHidden(false);
    updateNextButton();
}

// Reads the cached themes on first use and keeps the result, an empty one too, so a wheel that
// asks again and again does not read the cache each time. An empty cache also starts a load. The
// returned reference is to the member whose content a finished load replaces, so do not keep it
// across one.
const std::vector<std::shared_ptr<RZTopic>>& RZChooseThemeController::topics()
{
    if (!m_topics) {
        m_topics = RZSqliteTool::cacheTopics();
        if (m_topics->empty())
            loadThemes();
    }
    return *m_topics;
}

void RZChooseThemeController::loadThemes()
{
    // One load at a time; both callbacks clear the flag, so a later call can load again after a
    // failure too.
    if (m_loadingThemes)
        return;
    m_loadingThemes = true;
    std::weak_ptr<RZChooseThemeController> weak = self<RZChooseThemeController>();
    RZNetWorkTool::loadThemesSuccess(
        [weak](const Json&) {
            auto me = weak.lock();
            if (!me)
                return;
            me->m_loadingThemes = false;
            // The reply itself is not used: the list is read from the cache again, so this relies
            // on the themes being stored before the success callback runs.
            me->m_topics = RZSqliteTool::cacheTopics();
            // The row count has changed, for example from 1 to 13 with 12 themes, so the wheel
            // must ask for everything anew.
            if (me->m_pickView)
                me->m_pickView->reloadAllComponents();
        },
        // The wheel keeps its first row; Back is the way out.
        [weak](const RZFailure&) {
            if (auto me = weak.lock())
                me->m_loadingThemes = false;
        });
}

void RZChooseThemeController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    view()->setClipsToBounds(true);
    setTitle(std::string("选风格"));

    // The bar item belongs to this controller through its navigation item; a strong reference in
    // the action would form a cycle.
    std::weak_ptr<RZChooseThemeController> weak = self<RZChooseThemeController>();
    navigationItem()->setLeftBarButtonItem(UIBarButtonItemCategory::backItem([weak] {
        if (auto me = weak.lock())
            me->back();
    }));
    stupSubViews();
}

void RZChooseThemeController::stupSubViews()
{
    const CGFloat sw = screenWidth();
    const CGRect bounds = view()->bounds();
    std::weak_ptr<RZChooseThemeController> weak = self<RZChooseThemeController>();

    // Drawn at twice its size; the view clips it.
    m_pickView = UIPickerView::create(CGRectMake(0, 0, sw, sw / 320 * 300));
    m_pickView->setAutoresizingMask(UIViewAutoresizing(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight));
    // Centred before the scaling is set, which works around the centre: at a width of 320 the 320
    // by 300 frame is drawn as 640 by 600 about the same point.
    m_pickView->setCenter(CGPointMake(m_pickView->center().x, bounds.size.height / 2));
    m_pickView->setShowsSelectionIndicator(true);
    m_pickView->setTransform(CGAffineTransformMakeScale(2, 2));
    m_pickView->setDataSource(self<RZChooseThemeController>());
    m_pickView->setDelegate(self<RZChooseThemeController>());
    m_pickView->setHidden(!m_wheelShown);
    view()->addSubview(m_pickView);

    m_nextBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    m_nextBtn->setFrame(CGRectMake(0, bounds.size.height - 64, bounds.size.width, 64));
    m_nextBtn->setBackgroundColor(rgb(25, 26, 28));
    m_nextBtn->setTitle(std::string("下一步"), UIControlStateNormal);
    m_nextBtn->titleLabel()->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 17));
    m_nextBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    m_nextBtn->setTitleColor(rgb(82, 83, 85), UIControlStateDisabled);
    if (auto arrow = UIImage::imageNamed("previous_btn_right")) {
        m_nextBtn->setImage(arrow, UIControlStateNormal);
        // The disabled arrow is tinted with the same grey as the disabled title, so both fade
        // together.
        m_nextBtn->setImage(UIImageCategory::imageWithColor(*arrow, rgb(82, 83, 85)), UIControlStateDisabled);
    }
    // In a view as wide as the screen the width cancels out, and the inset is 0.42 * 320 = 134.4
    // points on any device.
    m_nextBtn->setImageEdgeInsets({ 0, bounds.size.width * 0.42 / (sw / 320), 0, 0 });
    m_nextBtn->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->nextStep();
    }, UIControlEventTouchUpInside);
    view()->addSubview(m_nextBtn);
    // The button starts enabled by default, so its state and colour are set from the members here.
    updateNextButton();
}

void RZChooseThemeController::viewDidDisappear(bool animated)
{
    UIViewController::viewDidDisappear(animated);
    // Popped: the conversions still waiting are of no use to anybody.
    if (isMovingFromParentViewController())
        m_conversion->cancel();
}

void RZChooseThemeController::back()
{
    if (auto nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void RZChooseThemeController::nextStep() { editTitle(); }

void RZChooseThemeController::editTitle()
{
    // A repeated tap during a creation or after a successful one does nothing, and neither does a
    // tap without a chosen theme.
    if (m_creating || m_created || !m_selfTopic)
        return;
    auto paths = writtenPaths();
    if (paths.empty())
        return;
    // The picker is held weakly and reaches its delegate through a second interface. If the
    // picker, that interface or the delegate is absent, the step stays as it is and the button
    // remains usable.
    auto picker = m_picker.lock();
    auto source = std::dynamic_pointer_cast<PicaAssetsPickerDelegating>(picker);
    auto delegate = source ? source->pickerDelegate() : nullptr;
    if (!delegate)
        return;
    auto options = LXMutableDictionary::dictionary();
    // A theme without music sends no "url" (an empty address is none).
    if (m_selfTopic->BgMusic && !m_selfTopic->BgMusic->empty())
        options->setObject(Json(*m_selfTopic->BgMusic), "url");
    options->setObject(Json(true), "goToEdit");
    // Disabled first: the delegate may report the end at once.
    m_creating = true;
    updateNextButton();
    // A refusal means that no end will be awaited, so the button is given back at once.
    if (!delegate->PicaAssetsPickerController(picker, paths, std::nullopt, m_selfTopic->SerialNumber, options->json())) {
        m_creating = false;
        updateNextButton();
    }
}

void RZChooseThemeController::quickCreateDidEnd(bool created)
{
    // Reports outside a running creation are ignored, so a stray one can neither mark the step as
    // created nor change the button.
    if (!m_creating)
        return;
    m_creating = false;
    // Created: the tab bar closes the picker with the step; the button stays off for good.
    m_created = m_created || created;
    updateNextButton();
}

void RZChooseThemeController::updateNextButton()
{
    // Called from setAssets and showWheel too, which may run before the button exists;
    // stupSubViews then catches up.
    if (!m_nextBtn)
        return;
    // One written photo is enough, as the failed ones are left out of the paths handed over.
    const bool enabled = m_selfTopic && m_conversion->writtenCount() > 0 && !m_creating && !m_created;
    m_nextBtn->setEnabled(enabled);
    m_nextBtn->setBackgroundColor(enabled ? rgb(254, 36, 84) : rgb(25, 26, 28));
}

void RZChooseThemeController::chooseRow(long row)
{
    if (!m_pickView)
        return;
    m_pickView->selectRow(row, 0, false);
    // Selecting a row by code does not notify the delegate, so the choice is passed on by hand.
    didSelectRow(*m_pickView, row, 0);
}

// The additional row is the prompt in front of the themes, so row 3 stands for the theme at index
// 2.
long RZChooseThemeController::numberOfRowsInComponent(UIPickerView&, long) { return long(topics().size()) + 1; }

CGFloat RZChooseThemeController::widthForComponent(UIPickerView&, long) { return screenWidth(); }

std::shared_ptr<UIView> RZChooseThemeController::viewForRow(UIPickerView&, long row, long, const std::shared_ptr<UIView>& reusingView)
{
    auto label = std::dynamic_pointer_cast<UILabel>(reusingView);
    if (!label) {
        label = UILabel::create(CGRectMake(0, 0, screenWidth(), 35));
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setBackgroundColor(UIColor::whiteColor());
    }
    // A reused label may come from the prompt row with its grey text, so the colour is reset
    // before the rows part ways.
    label->setTextColor(UIColor::blackColor());
    if (row == 0) {
        label->setText(std::string("请选择"));
        label->setFont(UIFont::systemFontOfSize(14));
        label->setTextColor(rgb(96, 96, 96));
        return label;
    }
    const auto& list = topics();
    // A row beyond the list can be asked for when the list has changed since the rows were
    // counted; the label is then returned without a theme's text being set.
    if (row - 1 >= long(list.size()))
        return label;
    const auto& topic = list[size_t(row - 1)];
    label->setText(topic->ThemeName.value_or(""));
    const std::string fontName = titleFontName(*topic);
    // A missing or unknown font name keeps the label's default font.
    if (auto font = fontName.empty() ? nullptr : UIFont::fontWithName(fontName, 16))
        label->setFont(font);
    else
        label->setFont(UILabel::create()->font());
    return label;
}

void RZChooseThemeController::didSelectRow(UIPickerView&, long row, long)
{
    const auto& list = topics();
    // The prompt row and rows beyond the list clear the choice, which switches the next button
    // off.
    if (row <= 0 || row - 1 >= long(list.size()))
        m_selfTopic = nullptr;
    else
        m_selfTopic = list[size_t(row - 1)];
    updateNextButton();
}
