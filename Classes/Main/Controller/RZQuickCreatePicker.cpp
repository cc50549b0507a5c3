#include <Main/Controller/RZQuickCreatePicker.h>

#include <AssetsLibrary/ALAssetsLibrary.h>
#include <Edit/Controller/RZChooseThemeController.h>
#include <Foundation/Dispatch.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UINavigationController.h>

#include <algorithm>
#include <cmath>
#include <mutex>

std::shared_ptr<RZQuickCreatePicker> RZQuickCreatePicker::create(long maximumNumberOfSelectionPhoto)
{
    auto c = makeObject<RZQuickCreatePicker>();
    c->setScreenName("PicaAssetsPickerController");
    c->setTitle(std::string("选择照片"));
    c->m_maximum = std::max(1L, maximumNumberOfSelectionPhoto);
    c->arguments = Json { { "type", 0 }, { "isCreatWork", true }, { "maximumNumberOfSelectionPhoto", maximumNumberOfSelectionPhoto } };
    return c;
}

void RZQuickCreatePicker::viewDidLoad()
{
    RZPlaceholderController::viewDidLoad();
    const CGRect b = view()->bounds();
    m_makeButton = UIButton::buttonWithType(UIButtonTypeCustom);
    m_makeButton->setFrame(CGRectMake((b.size.width - 129) / 2, std::round(b.size.height * 0.86 - 17), 129, 34));
    m_makeButton->setTitle(std::string("开始制作"), UIControlStateNormal);
    m_makeButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    m_makeButton->titleLabel()->setFont(UIFont::fontWithName("FZLanTingHei-L-GBK", 15));
    m_makeButton->setBackgroundColor(UIColor::colorWithRed(254 / 255.0, 36 / 255.0, 84 / 255.0, 1));
    m_makeButton->layer()->setCornerRadius(4);
    m_makeButton->setAutoresizingMask(UIViewAutoresizing(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin | UIViewAutoresizingFlexibleTopMargin));
    std::weak_ptr<RZQuickCreatePicker> weak = self<RZQuickCreatePicker>();
    m_makeButton->addAction([weak](UIControl&) {
        if (auto me = weak.lock())
            me->pickNewestPhotos();
    }, UIControlEventTouchUpInside);
    view()->addSubview(m_makeButton);
}

std::shared_ptr<RZChooseThemeController> RZQuickCreatePicker::finishPickingAssets(std::vector<std::shared_ptr<ALAsset>> assets)
{
    assets.erase(std::remove(assets.begin(), assets.end(), nullptr), assets.end());
    if (assets.size() > size_t(m_maximum))
        assets.resize(size_t(m_maximum));
    auto nav = navigationController();
    // Once: a second confirmation while the step is already up pushes nothing.
    if (assets.empty() || !nav || nav->topViewController().get() != this)
        return nullptr;
    // As the picker does: the step gets its photos (their conversion starts now) and the picker,
    // then it is pushed.
    auto step = RZChooseThemeController::create();
    step->setAssets(std::move(assets));
    step->setPicker(self<RZQuickCreatePicker>());
    nav->pushViewController(step, true);
    return step;
}

void RZQuickCreatePicker::loadCameraRollPhotos(std::function<void(std::vector<std::shared_ptr<ALAsset>>)> done)
{
    struct Gather {
        std::mutex mutex;
        std::vector<std::shared_ptr<ALAsset>> photos;
        bool answered = false;
        bool sawRoll = false;
    };
    auto gather = std::make_shared<Gather>();
    // Answers once, on the main queue.
    auto answer = [gather, done] {
        std::vector<std::shared_ptr<ALAsset>> photos;
        {
            std::lock_guard<std::mutex> lock(gather->mutex);
            if (gather->answered)
                return;
            gather->answered = true;
            photos = gather->photos;
        }
        dispatch_async(dispatch_get_main_queue(), [done, photos] {
            if (done)
                done(photos);
        });
    };
    auto library = ALAssetsLibrary::shared();
    library->enumerateGroupsWithTypes(ALAssetsGroupSavedPhotos,
        [gather, answer](const std::shared_ptr<ALAssetsGroup>& group, bool*) {
            if (!group) {
                // The end of the albums: without a camera roll there is nothing to wait for.
                bool sawRoll = false;
                {
                    std::lock_guard<std::mutex> lock(gather->mutex);
                    sawRoll = gather->sawRoll;
                }
                if (!sawRoll)
                    answer();
                return;
            }
            {
                std::lock_guard<std::mutex> lock(gather->mutex);
                if (gather->sawRoll)
                    return;
                gather->sawRoll = true;
            }
            group->setAssetsFilter(ALAssetsFilter::allPhotos());
            group->enumerateAssetsWithOptions(NSEnumerationReverse, [gather, answer](const std::shared_ptr<ALAsset>& asset, size_t, bool*) {
                if (!asset) {
                    answer();
                    return;
                }
                std::lock_guard<std::mutex> lock(gather->mutex);
                gather->photos.push_back(asset);
            });
        },
        [answer](const NSError&) { answer(); });
}

void RZQuickCreatePicker::pickNewestPhotos(std::vector<size_t> places, std::function<void(std::shared_ptr<RZChooseThemeController>)> done)
{
    std::weak_ptr<RZQuickCreatePicker> weak = self<RZQuickCreatePicker>();
    loadCameraRollPhotos([weak, places, done](std::vector<std::shared_ptr<ALAsset>> photos) {
        auto me = weak.lock();
        std::vector<std::shared_ptr<ALAsset>> chosen;
        for (size_t place : places)
            if (place < photos.size())
                chosen.push_back(photos[place]);
        auto step = me ? me->finishPickingAssets(std::move(chosen)) : nullptr;
        if (done)
            done(step);
    });
}

void RZQuickCreatePicker::pickNewestPhotos(std::function<void(std::shared_ptr<RZChooseThemeController>)> done)
{
    std::vector<size_t> places;
    for (long i = 0; i < m_maximum; ++i)
        places.push_back(size_t(i));
    pickNewestPhotos(std::move(places), std::move(done));
}
