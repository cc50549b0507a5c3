#pragma once
// Callbacks from an element view (or the picture view) to its owner, the page canvas. Every method
// is optional (an empty default). Elements never present a screen or store anything themselves:
// they ask through here, relay their gestures and hand back their edited media. The picture surface
// an element relays is its in-place picture view (a panorama passes itself).
#include <CoreGraphics/CGGeometry.h>
#include <Foundation/Json.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIView;
class UIImage;
class UIViewController;
class UIGestureRecognizer;
class RZEditBasicView;
struct RZPublishMedias;

class RZEditBasicViewDelegate {
public:
    using MediaList = std::vector<std::shared_ptr<RZPublishMedias>>;
    virtual ~RZEditBasicViewDelegate() = default;

    // 1. Present a system image picker whose delegate is `view`.
    virtual void precentImagePickerVcFromView(const std::shared_ptr<UIView>& view) {}
    // 2. Show the crop screen for `andImage` with the crop frame `andRect` (screen points) inside the
    // presented picker, with `view` as the crop screen's delegate.
    virtual void precentImageCroperVcFromView(const std::shared_ptr<UIView>& view, CGRect andRect, const std::shared_ptr<UIImage>& andImage) {}
    // 3. The multi-picture editor for the element's items.
    virtual void precentRichImageEditerVcFromView(const std::shared_ptr<RZEditBasicView>& view, const MediaList& andMedias) {}
    // 4. Present a settings screen (already wrapped in its navigation controller).
    virtual void precentVC(const std::shared_ptr<UIViewController>& vc) {}
    // 5. The text editing panel for a styled text: its frame, a picture (none), the length limit, the
    // media's ID, text, picture GUID, alignment, items (none), animation (`and_`), colour, font, the
    // media itself (`andObject`), a theme ID (0), the layout ID, the text type and the style values.
    virtual void precentTextToImageVcFromView(const std::shared_ptr<RZEditBasicView>& view, CGRect andRect,
        const std::shared_ptr<UIImage>& Image, int64_t Maxlength, int64_t mediaID, const std::optional<std::string>& Text,
        const std::string& Guid, int64_t Alignment, const MediaList& richMedias, const Json& and_,
        const std::optional<std::string>& andColor, const std::optional<std::string>& andFont,
        const std::shared_ptr<RZPublishMedias>& andObject, int64_t andThemeID, int64_t andlayoutID,
        const std::optional<std::string>& andTextType, const Json& andPrame) {}
    // 6. A picture change ended.
    virtual void changImageEnd() {}
    // 7-11. Gestures on an element's picture surface.
    virtual void changeImageViewDelegateTap(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withImageView,
        const std::shared_ptr<UIGestureRecognizer>& andTapGesture) {}
    virtual void changeImageViewDelegateLongPress(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<UIGestureRecognizer>& andLongPressGesture) {}
    virtual void changeImageViewDelegatePinch(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<UIGestureRecognizer>& andLongGesture) {}
    virtual void changeImageViewDelegateRotation(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<UIGestureRecognizer>& andLongGesture) {}
    virtual void changeImageViewDelegatePan(const std::shared_ptr<UIView>& surface, const std::shared_ptr<UIGestureRecognizer>& andTapGesture) {}
    // 12. A tap on a styled text.
    virtual void textTap() {}
    // 13-16. Styled text requests: style panel (long press), end of styling, rebuild the page after a
    // direction or alignment change, delete the element.
    virtual void basicView(const std::shared_ptr<RZEditBasicView>& view, const std::shared_ptr<UIGestureRecognizer>& andLongPressGesture) {}
    virtual void basicViewEndSettingWith(const std::shared_ptr<RZEditBasicView>& view, const Json& endSettingWith) {}
    virtual void basicViewReloadPageWithMediaIndex(const std::shared_ptr<RZEditBasicView>& view, int64_t reloadPageWithMediaIndex) {}
    virtual void basicViewDeleteWithMediaIndex(const std::shared_ptr<RZEditBasicView>& view, int64_t deleteWithMediaIndex) {}
    // 17. Element commit: the edited media for position `andIndex` of the page.
    virtual void changePublishMedia(const std::shared_ptr<RZPublishMedias>& media, int64_t andIndex) {}
    // 18. The same, and the page's CustomEnable becomes `customEnable`.
    virtual void changePublishMedia(const std::shared_ptr<RZPublishMedias>& media, int64_t andIndex, bool customEnable) {}
    // 19-21. Upload notices: before an upload or commit, inside a commit, on a failure.
    virtual void editBasicView(const std::shared_ptr<RZEditBasicView>& view, const std::shared_ptr<RZPublishMedias>& willUploadWith) {}
    virtual void editBasicViewDidUploadedWith(const std::shared_ptr<RZEditBasicView>& view, const std::shared_ptr<RZPublishMedias>& didUploadedWith) {}
    virtual void editBasicViewUploadFailWith(const std::shared_ptr<RZEditBasicView>& view, const std::shared_ptr<RZPublishMedias>& uploadFailWith,
        const std::string& Error) {}
};
