#include <Main/View/RZImageView.h>

#include <Foundation/NSData.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSString.h>
#include <Foundation/Sandbox.h>
#include <Main/Category/NSObjectGuid.h>
#include <Main/Category/UIImage+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <Main/Tools/NSMutableURLRequestAzRequest.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Foundation/RunLoop.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UIViewController.h>

RZImageView::RZImageView(CGRect frame)
    : UIImageView(frame)
{
}

void RZImageView::setUp()
{
    setUserInteractionEnabled(true);
    std::weak_ptr<RZImageView> weak = self<RZImageView>();
    UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*this, [weak](UIGestureRecognizer&) {
        if (auto view = weak.lock())
            view->click();
    }, 1);
}

std::shared_ptr<RZImageView> RZImageView::initWithFrame(CGRect frame)
{
    auto view = makeObject<RZImageView>(frame);
    view->setUp();
    return view;
}

std::shared_ptr<RZImageView> RZImageView::initWithBLock(std::function<void(int64_t)> block)
{
    auto view = initWithFrame(CGRectZero);
    view->block = std::move(block);
    return view;
}

const std::string& RZImageView::anewGuid()
{
    if (!m_guid)
        m_guid = NSObjectGuid::guid();
    return *m_guid;
}

void RZImageView::click()
{
    if (auto d = delegate.lock())
        d->precentImagePickerVcFromView(self<RZImageView>());
}

void RZImageView::imagePickerController(UIImagePickerController&, const UIImagePickerInfo& info)
{
    auto photo = UIImageCategory::fixOrientation(info.UIImagePickerControllerOriginalImage);
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGRect crop = CGRectMake((screen.width - 159) / 2, (screen.height - 159) / 2, 159, 159);
    if (auto d = delegate.lock())
        d->precentImageCroperVcFromView(self<RZImageView>(), crop, photo);
}

void RZImageView::imageCropperDidCancel(UIViewController& cropper)
{
    cropper.dismissViewControllerAnimated(true, nullptr);
}

void RZImageView::imageCropper(UIViewController& cropper, const std::shared_ptr<UIImage>& didFinished)
{
    if (!didFinished)
        return;
    auto picture = UIImageCategory::scaledToSize(*didFinished, CGSizeMake(300, 300));
    setImage(picture);
    cropper.dismissViewControllerAnimated(true, nullptr);
    if (errorView)
        errorView->setHidden(true);

    const std::string path = NSString::stringByAppendingPathComponent(Sandbox::cachesDirectory(), anewGuid());
    countent = path;
    if (block)
        block(0);

    // Only the latest accepted picture may set `url` or report: an earlier upload that finishes later
    // is stale, since every pick of this view shares one GUID and one file.
    const uint64_t generation = ++m_generation;
    auto self = this->self<RZImageView>();
    auto fail = failureFor(generation);

    auto jpeg = UIImageJPEGRepresentation(picture, 0.9);
    std::optional<std::string> data;
    if (jpeg && NSData::writeToFile(*jpeg, path, true))
        data = NSData::dataWithContentsOfFile(path);
    if (!data) {
        // Nothing usable was written: report the failure rather than upload a missing file.
        RunLoop::main().post(fail);
        return;
    }
    RZNetWorkTool::uploadImageJudgeToFolioWithImageData(*data, anewGuid(), path, 0, [](double) {},
        [self, generation](const std::string& address, int64_t) {
            if (generation != self->m_generation)
                return;
            self->url = address;
            if (self->block)
                self->block(1);
        },
        [fail](const RZFailure&, const std::string&, int64_t) { fail(); });
}

// What a failed upload of `generation` does: nothing once a later picture was taken; else the
// error mark shows and the owner hears status 3.
std::function<void()> RZImageView::failureFor(uint64_t generation)
{
    auto self = this->self<RZImageView>();
    return [self, generation] {
        if (generation != self->m_generation)
            return;
        if (self->errorView)
            self->errorView->setHidden(false);
        if (self->block)
            self->block(3);
    };
}

void RZImageView::UPloadImageWithImage(const std::shared_ptr<UIImage>& image, const std::string& andPath)
{
    if (block)
        block(0);
    const uint64_t generation = ++m_generation;
    auto self = this->self<RZImageView>();
    auto fail = failureFor(generation);
    request = NSMutableURLRequestAzRequest::getAzRequestWithFilePath(andPath, image, url);
    if (!request) {
        // No grant, an unreadable file or a picture that cannot be encoded: nothing can be sent.
        RunLoop::main().post(fail);
        return;
    }
    std::weak_ptr<RZImageView> weak = self;
    const std::string target = request->url;
    ce = HTTPClient::send(*request, [weak, generation, target, fail](const HTTPResult& result) {
        auto view = weak.lock();
        if (!view || generation != view->m_generation)
            return;
        view->ce.reset();
        if (!result.response) {
            fail();
            return;
        }
        view->statusCode = result.response->statusCode;
        if (view->statusCode != 201) {
            // Any other answer (a redirect included) is a failure, and the owner is told so.
            fail();
            return;
        }
        // The address without its query: the query is the storage's time-limited write grant, which
        // must not travel on in the work.
        view->url = target.substr(0, target.find('?'));
        if (view->block)
            view->block(1);
    });
}
