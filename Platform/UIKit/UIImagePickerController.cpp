#include <UIKit/UIImagePickerController.h>

#include <Foundation/NSData.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSString.h>
#include <Foundation/Sandbox.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScrollView.h>
#include <UIKit/UIViewController.h>

#include <algorithm>
#include <mutex>

namespace {

std::mutex gLibraryMutex;
std::string gLibraryPath;

bool isPicture(const std::string& name)
{
    const std::string ext = NSString::lowercaseString(NSString::pathExtension(name));
    return ext == "jpg" || ext == "jpeg" || ext == "png";
}

// The picker's only screen: the library as a grid of thumbnails, four to a row.
class PhotoGridController : public UIViewController {
public:
    std::weak_ptr<UIImagePickerController> picker;

    void viewDidLoad() override
    {
        UIViewController::viewDidLoad();
        setTitle(std::string("照片"));
        view()->setBackgroundColor(UIColor::whiteColor());
        std::weak_ptr<UIImagePickerController> weakPicker = picker;
        navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithTitle(std::string("取消"), UIBarButtonItemStylePlain, [weakPicker] {
            if (auto p = weakPicker.lock())
                p->cancel();
        }));
        auto owner = picker.lock();
        if (!owner)
            return;
        const CGRect bounds = view()->bounds();
        auto grid = UIScrollView::create(bounds);
        grid->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        view()->addSubview(grid);
        const double gap = 2, side = (bounds.size.width - 5 * gap) / 4;
        const auto paths = owner->photoPaths();
        for (size_t i = 0; i < paths.size(); ++i) {
            auto cell = UIButton::buttonWithType(UIButtonTypeCustom);
            cell->setFrame(CGRectMake(gap + double(i % 4) * (side + gap), gap + double(i / 4) * (side + gap), side, side));
            cell->setBackgroundImage(UIImage::imageWithContentsOfFile(paths[i]), UIControlStateNormal);
            cell->setClipsToBounds(true);
            cell->setTag(long(i));
            cell->addAction([weakPicker, i](UIControl&) {
                if (auto p = weakPicker.lock())
                    p->pickPhotoAtIndex(i);
            }, UIControlEventTouchUpInside);
            grid->addSubview(cell);
        }
        grid->setContentSize(CGSizeMake(bounds.size.width, gap + double((paths.size() + 3) / 4) * (side + gap)));
    }

    static std::shared_ptr<PhotoGridController> create() { return makeObject<PhotoGridController>(); }

protected:
    PhotoGridController() = default;
};

} // namespace

void UIImagePickerControllerDelegate::imagePickerControllerDidCancel(UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

std::shared_ptr<UIImagePickerController> UIImagePickerController::create()
{
    auto picker = makeObject<UIImagePickerController>();
    picker->setUpPicker();
    return picker;
}

void UIImagePickerController::setUpPicker()
{
    auto grid = PhotoGridController::create();
    grid->picker = self<UIImagePickerController>();
    setViewControllers({ grid }, false);
}

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type)
{
    return type != UIImagePickerControllerSourceTypeCamera;
}

void UIImagePickerController::setPhotoLibraryPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gLibraryMutex);
    gLibraryPath = path;
}

std::string UIImagePickerController::photoLibraryPath()
{
    {
        std::lock_guard<std::mutex> lock(gLibraryMutex);
        if (!gLibraryPath.empty())
            return gLibraryPath;
    }
    return NSString::stringByAppendingPathComponent(NSString::stringByAppendingPathComponent(Sandbox::homeDirectory(), "Media"), "DCIM");
}

std::vector<std::string> UIImagePickerController::photoPaths() const
{
    std::vector<std::string> paths;
    const std::string folder = photoLibraryPath();
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder);
    if (!names)
        return paths;
    std::sort(names->begin(), names->end());
    for (const auto& name : *names) {
        if (isPicture(name))
            paths.push_back(NSString::stringByAppendingPathComponent(folder, name));
    }
    return paths;
}

bool UIImagePickerController::pickPhotoAtIndex(size_t index)
{
    const auto paths = photoPaths();
    if (index >= paths.size())
        return false;
    auto data = NSData::dataWithContentsOfFile(paths[index]);
    auto image = data ? UIImage::imageWithData(*data) : nullptr;
    if (!image)
        return false;
    UIImagePickerInfo info;
    info.UIImagePickerControllerOriginalImage = image;
    info.UIImagePickerControllerReferenceURL = "file://" + paths[index];
    if (auto d = delegate.lock())
        d->imagePickerController(*this, info);
    return true;
}

void UIImagePickerController::cancel()
{
    if (auto d = delegate.lock())
        d->imagePickerControllerDidCancel(*this);
    else
        dismissViewControllerAnimated(true);
}
