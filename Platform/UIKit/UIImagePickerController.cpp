/*
 * Lets the user pick a photo from a folder or take one from a supplied camera source, and hands
 * the result to the delegate. The picker is a navigation controller that starts with a grid of
 * thumbnails; viewWillAppear swaps in the camera's screen when the source type asks for it, so
 * that type must be set before the picker appears. Buttons on both screens call back into the
 * picker, which builds the info and calls the delegate. The library path and the camera source
 * belong to the whole process, not to one picker, and share one mutex.
 */
#include <UIKit/UIImagePickerController.h>

#include <Foundation/NSData.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSString.h>
#include <Foundation/Sandbox.h>
#include <UIKit/UIBarButtonItem.h>
#include <UIKit/UIButton.h>
#include <UIKit/UIColor.h>
#include <QuartzCore/CALayer.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UINavigationItem.h>
#include <UIKit/UIScrollView.h>
#include <UIKit/UIViewController.h>

#include <algorithm>
#include <mutex>

namespace {

// Guards the two values below. It is not recursive, so it is held only to read or write them and
// not while a camera source runs.
std::mutex gLibraryMutex;
std::string gLibraryPath;
// An empty function means there is no camera, which is what isSourceTypeAvailable tests.
UIImagePickerController::CameraSource gCameraSource;

// The upright frame as the sensor stores it: turned a quarter counter-clockwise, shown with
// orientation "right" (a quarter clockwise) it is upright again.
std::shared_ptr<UIImage> asSensorStoresIt(const std::shared_ptr<UIImage>& upright)
{
    if (!upright || !upright->CGImage())
        return nullptr;
    const CGImageRef& src = upright->CGImage();
    const size_t w = src->width(), h = src->height();
    // Width and height trade places, as for any quarter turn.
    auto out = CGImage::create(h, w, true);
    for (size_t y = 0; y < w; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out->mutableData() + y * out->bytesPerRow());
        for (size_t x = 0; x < h; ++x)
            row[x] = reinterpret_cast<const uint32_t*>(src->data() + x * src->bytesPerRow())[w - 1 - y];
    }
    return UIImage::imageWithCGImage(out, 1, UIImageOrientationRight);
}

// The camera's screen: the frame full screen, a round shutter and "取消" on a dark bar.
class CameraController : public UIViewController {
public:
    // Weak because the picker holds this screen as one of its view controllers; a strong pointer
    // would keep both alive forever. It must be set before the view loads, since viewDidLoad
    // copies it into the button actions.
    std::weak_ptr<UIImagePickerController> picker;
    std::shared_ptr<UIButton> shutter, cancelButton;

    void viewDidLoad() override
    {
        UIViewController::viewDidLoad();
        view()->setBackgroundColor(UIColor::blackColor());
        const CGRect b = view()->bounds();
        const double bar = 96;
        auto preview = UIImageView::create(CGRectMake(0, 0, b.size.width, b.size.height - bar));
        preview->setContentMode(UIViewContentModeScaleAspectFill);
        preview->setClipsToBounds(true);
        // The preview asks for a frame once, at load. takePicture asks the source again, so a
        // source that changes can deliver a newer frame than the one on screen.
        preview->setImage(UIImagePickerController::cameraFrame());
        view()->addSubview(preview);
        auto strip = UIView::create(CGRectMake(0, b.size.height - bar, b.size.width, bar));
        strip->setBackgroundColor(UIColor::colorWithWhite(0.08, 1));
        view()->addSubview(strip);
        std::weak_ptr<UIImagePickerController> weakPicker = picker;
        shutter = UIButton::buttonWithType(UIButtonTypeCustom);
        shutter->setFrame(CGRectMake((b.size.width - 66) / 2, (bar - 66) / 2, 66, 66));
        shutter->setBackgroundColor(UIColor::whiteColor());
        // Half of the 66 point side, which makes the square button a circle. Centred in the 96
        // point bar, it sits 15 points from the top.
        shutter->layer()->setCornerRadius(33);
        shutter->layer()->setBorderWidth(5);
        shutter->layer()->setBorderColor(UIColor::colorWithWhite(0.6, 1)->CGColor());
        // The action holds the picker weakly and does nothing once it is gone. While it runs, the
        // locked pointer keeps the picker alive, even if the delegate lets go of it.
        shutter->addAction([weakPicker](UIControl&) {
            if (auto p = weakPicker.lock())
                p->takePicture();
        }, UIControlEventTouchUpInside);
        strip->addSubview(shutter);
        cancelButton = UIButton::buttonWithType(UIButtonTypeCustom);
        cancelButton->setFrame(CGRectMake(12, (bar - 44) / 2, 64, 44));
        cancelButton->setTitle(std::string("取消"), UIControlStateNormal);
        cancelButton->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        cancelButton->addAction([weakPicker](UIControl&) {
            if (auto p = weakPicker.lock())
                p->cancel();
        }, UIControlEventTouchUpInside);
        strip->addSubview(cancelButton);
    }

    static std::shared_ptr<CameraController> create() { return makeObject<CameraController>(); }

protected:
    CameraController() = default;
};

// Goes by the extension alone, in either case, so "IMG_1.JPG" counts. The content is not looked
// at, so a listed file may still fail to decode.
bool isPicture(const std::string& name)
{
    const std::string ext = NSString::lowercaseString(NSString::pathExtension(name));
    return ext == "jpg" || ext == "jpeg" || ext == "png";
}

// The picker's only screen: the library as a grid of thumbnails, four to a row.
class PhotoGridController : public UIViewController {
public:
    // Weak for the same reason as in the camera's screen. Here it must also be alive when the view
    // loads, because the list of photos comes from it; without it the screen stays empty.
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
        // Four cells need five gaps, counting both margins: a width of 320 gives (320 - 10) / 4 =
        // 77.5. Cell 5 is then in column 1, row 1, at 2 + 79.5 = 81.5 both ways.
        const double gap = 2, side = (bounds.size.width - 5 * gap) / 4;
        const auto paths = owner->photoPaths();
        for (size_t i = 0; i < paths.size(); ++i) {
            auto cell = UIButton::buttonWithType(UIButtonTypeCustom);
            cell->setFrame(CGRectMake(gap + double(i % 4) * (side + gap), gap + double(i / 4) * (side + gap), side, side));
            // A file that does not decode still gets its cell, so the cell numbers keep matching
            // the positions in photoPaths.
            cell->setBackgroundImage(UIImage::imageWithContentsOfFile(paths[i]), UIControlStateNormal);
            cell->setClipsToBounds(true);
            cell->setTag(long(i));
            cell->addAction([weakPicker, i](UIControl&) {
                if (auto p = weakPicker.lock())
                    p->pickPhotoAtIndex(i);
            }, UIControlEventTouchUpInside);
            grid->addSubview(cell);
        }
        // Adding 3 before dividing rounds the rows up: 9 photos make 3 rows and a height of 2 + 3
        // * 79.5 = 240.5.
        grid->setContentSize(CGSizeMake(bounds.size.width, gap + double((paths.size() + 3) / 4) * (side + gap)));
    }

    static std::shared_ptr<PhotoGridController> create() { return makeObject<PhotoGridController>(); }

protected:
    PhotoGridController() = default;
};

} // namespace

// The default closes the picker. A delegate that overrides this takes over the closing, because
// cancel() does not dismiss when a delegate exists.
void UIImagePickerControllerDelegate::imagePickerControllerDidCancel(UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

// The grid needs a pointer to the finished picker, so the wiring happens after makeObject and not
// in the constructor.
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

// Sources other than the camera always count as available, even when the library folder is missing
// or empty; the grid then shows no photos.
bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type)
{
    if (type != UIImagePickerControllerSourceTypeCamera)
        return true;
    std::lock_guard<std::mutex> lock(gLibraryMutex);
    return bool(gCameraSource);
}

void UIImagePickerController::setCameraSource(CameraSource source)
{
    std::lock_guard<std::mutex> lock(gLibraryMutex);
    gCameraSource = std::move(source);
}

bool UIImagePickerController::setCameraSourceFile(const std::string& path)
{
    auto data = NSData::dataWithContentsOfFile(path);
    auto image = data ? UIImage::imageWithData(*data) : nullptr;
    if (!image || !image->CGImage()) {
        // A file that cannot be used also removes the camera source set earlier, so after false
        // there is no camera.
        removeCameraSource();
        return false;
    }
    // The file's own orientation applied once, so the frame is what the lens sees.
    if (image->imageOrientation() != UIImageOrientationUp) {
        // At scale 1 a point is a pixel, so nothing is lost: a 4000 x 3000 file shown with a
        // quarter turn is redrawn as 3000 x 4000.
        UIGraphicsBeginImageContextWithOptions(image->size(), true, 1);
        image->drawInRect(CGRectMake(0, 0, image->size().width, image->size().height));
        auto upright = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        if (upright)
            image = upright;
    }
    // The function owns the picture and returns the same one on each call, until another source
    // replaces it.
    setCameraSource([image] { return image; });
    return true;
}

void UIImagePickerController::removeCameraSource() { setCameraSource({}); }

std::shared_ptr<UIImage> UIImagePickerController::cameraFrame()
{
    CameraSource source;
    {
        // The source is copied under the lock and called after its release. It may be slow or may
        // itself set the camera source, which would deadlock if the lock were still held.
        std::lock_guard<std::mutex> lock(gLibraryMutex);
        source = gCameraSource;
    }
    return source ? source() : nullptr;
}

void UIImagePickerController::viewWillAppear(bool animated)
{
    // The source type is set after creation: the camera's screen replaces the grid before showing.
    if (sourceType == UIImagePickerControllerSourceTypeCamera && !std::dynamic_pointer_cast<CameraController>(topViewController())) {
        auto camera = CameraController::create();
        camera->picker = self<UIImagePickerController>();
        setViewControllers({ camera }, false);
        // The camera's screen has its own cancel button, so the navigation bar is not needed.
        setNavigationBarHidden(true, false);
    }
    UINavigationController::viewWillAppear(animated);
}

// True means a picture was made, whether or not a delegate was there to receive it. The picker
// stays open; closing it is left to the delegate.
bool UIImagePickerController::takePicture()
{
    if (sourceType != UIImagePickerControllerSourceTypeCamera)
        return false;
    auto picture = asSensorStoresIt(cameraFrame());
    if (!picture)
        return false;
    UIImagePickerInfo info;
    info.UIImagePickerControllerOriginalImage = picture;
    if (auto d = delegate.lock())
        d->imagePickerController(*this, info);
    return true;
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
    // Used while no path has been set: the DCIM folder inside Media in the sandbox's home.
    return NSString::stringByAppendingPathComponent(NSString::stringByAppendingPathComponent(Sandbox::homeDirectory(), "Media"), "DCIM");
}

std::vector<std::string> UIImagePickerController::photoPaths() const
{
    std::vector<std::string> paths;
    const std::string folder = photoLibraryPath();
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder);
    if (!names)
        return paths;
    // Sorting gives a fixed order, which the grid and pickPhotoAtIndex both depend on. It compares
    // characters, not numbers, so "IMG_10.jpg" comes before "IMG_2.jpg".
    std::sort(names->begin(), names->end());
    for (const auto& name : *names) {
        if (isPicture(name))
            paths.push_back(NSString::stringByAppendingPathComponent(folder, name));
    }
    return paths;
}

// Lists the folder again and applies the index to that list, the same way the grid numbered its
// cells. An index past the end or a file that cannot be decoded gives false, and the delegate is
// not called.
bool UIImagePickerController::pickPhotoAtIndex(size_t index)
{
    const auto paths = photoPaths();
    if (index >= paths.size())
        return false;
    auto data = NSData::dataWithContentsOfFile(paths[index]);
    // Loaded from bytes at scale 1 whatever the file name says, so its size in points equals its
    // pixels.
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

// Either the delegate or the picker does the closing, not both. Without a living delegate the
// picker dismisses itself, so the cancel button still works.
void UIImagePickerController::cancel()
{
    if (auto d = delegate.lock())
        d->imagePickerControllerDidCancel(*this);
    else
        dismissViewControllerAnimated(true);
}
