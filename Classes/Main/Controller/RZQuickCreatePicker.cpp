/*
 * Drives the photo picker through its own taps and can also read the camera roll without one.
 * pickNewestPhotos waits for the photos, taps the grid items and the finishing button, and tells
 * from the top of the navigation stack whether a style step was pushed. loadCameraRollPhotos
 * gathers photos from the library's callbacks into shared, locked state and answers one time on
 * the main queue.
 */
#include <Main/Controller/RZQuickCreatePicker.h>

#include <AssetsLibrary/ALAssetsLibrary.h>
#include <Edit/Controller/RZChooseThemeController.h>
#include <Foundation/Dispatch.h>
#include <UIKit/UIButton.h>
#include <UIKit/UINavigationController.h>

#include <mutex>

std::shared_ptr<RZQuickCreatePicker> RZQuickCreatePicker::create(int64_t maximumNumberOfSelectionPhoto)
{
    auto c = makeObject<RZQuickCreatePicker>();
    c->observeLibraryChanges();
    c->isCreatWork = true;
    c->type = 0;
    c->maximumNumberOfSelectionPhoto = maximumNumberOfSelectionPhoto;
    return c;
}

std::shared_ptr<RZChooseThemeController> RZQuickCreatePicker::styleStep() const
{
    auto nav = navigationController();
    // Only the top screen counts, so a step with another screen over it gives nullptr.
    return nav ? std::dynamic_pointer_cast<RZChooseThemeController>(nav->topViewController()) : nullptr;
}

void RZQuickCreatePicker::pickNewestPhotos(std::vector<size_t> places, std::function<void(std::shared_ptr<RZChooseThemeController>)> done)
{
    std::weak_ptr<RZQuickCreatePicker> weak = self<RZQuickCreatePicker>();
    whenPhotosLoaded([weak, places, done] {
        auto me = weak.lock();
        // Stays nullptr when the picker is gone by then; done is still called.
        std::shared_ptr<RZChooseThemeController> step;
        if (me) {
            auto before = me->styleStep();
            // Grid items are numbered one above places: place 0 taps item 1, place 8 taps item 9.
            for (size_t place : places)
                me->tapItem(long(place) + 1);
            if (me->btnDone()->isEnabled())
                me->btnAction(104);
            step = me->styleStep();
            // A step that was on top before the taps is not a new one.
            if (step == before)
                step = nullptr;
        }
        if (done)
            done(step);
    });
}

void RZQuickCreatePicker::pickNewestPhotos(std::function<void(std::shared_ptr<RZChooseThemeController>)> done)
{
    std::vector<size_t> places;
    for (int64_t i = 0; i < maximumNumberOfSelectionPhoto; ++i)
        places.push_back(size_t(i));
    pickNewestPhotos(std::move(places), std::move(done));
}

void RZQuickCreatePicker::loadCameraRollPhotos(std::function<void(std::vector<std::shared_ptr<ALAsset>>)> done)
{
    struct Gather {
        std::mutex mutex;
        std::vector<std::shared_ptr<ALAsset>> photos;
        bool answered = false;
        bool sawRoll = false;
    };
    // Shared by the callbacks, which can run after this function has returned.
    auto gather = std::make_shared<Gather>();
    auto answer = [gather, done] {
        std::vector<std::shared_ptr<ALAsset>> photos;
        {
            std::lock_guard<std::mutex> lock(gather->mutex);
            // The end of a list and an error can both get here; the first one wins.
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
    ALAssetsLibrary::shared()->enumerateGroupsWithTypes(ALAssetsGroupSavedPhotos,
        [gather, answer](const std::shared_ptr<ALAssetsGroup>& group, bool*) {
            if (!group) {
                bool sawRoll = false;
                {
                    std::lock_guard<std::mutex> lock(gather->mutex);
                    sawRoll = gather->sawRoll;
                }
                // answer() takes the same mutex, so the lock above has to be released first. When
                // a roll was seen, the end of its photos answers instead.
                if (!sawRoll)
                    answer();
                return;
            }
            {
                std::lock_guard<std::mutex> lock(gather->mutex);
                // Only the first group is read; later ones would mix their photos into the list.
                if (gather->sawRoll)
                    return;
                gather->sawRoll = true;
            }
            group->setAssetsFilter(ALAssetsFilter::allPhotos());
            group->enumerateAssetsWithOptions(NSEnumerationReverse, [gather, answer](const std::shared_ptr<ALAsset>& asset, size_t, bool*) {
                // A null asset marks the end of the group.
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
