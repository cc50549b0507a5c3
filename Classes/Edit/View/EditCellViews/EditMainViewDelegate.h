#pragma once
// What a page canvas tells the editor: the element requests it relays (with itself and, where it
// matters, the page position added), the Save report, the end of editing and its two buttons. Every
// method has an empty default; the five presentations are the ones an editor must answer.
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
class RZEditMainView;
struct RZPublishMedias;
struct RZPublishPageModel;

class EditMainViewDelegate {
public:
    using MediaList = std::vector<std::shared_ptr<RZPublishMedias>>;
    virtual ~EditMainViewDelegate() = default;

    // Presentations.
    virtual void precentImagePickerVcFromView(const std::shared_ptr<UIView>& view) {}
    virtual void precentImageCroperVcFromView(const std::shared_ptr<UIView>& view, CGRect andRect, const std::shared_ptr<UIImage>& andImage) {}
    virtual void precentTextToImageVcFromView(const std::shared_ptr<RZEditBasicView>& view, const std::shared_ptr<RZEditMainView>& andEditMainView,
        CGRect andRect, const std::shared_ptr<UIImage>& Image, int64_t mediaID, const std::optional<std::string>& Text, int64_t Maxlength,
        const std::string& Guid, int64_t Alignment, const MediaList& richMedias, const Json& and_, const std::optional<std::string>& andColor,
        const std::optional<std::string>& andFont, const std::shared_ptr<RZPublishMedias>& andMedia, int64_t andThemeID, int64_t andlayoutID,
        const std::optional<std::string>& andTextType, const Json& andPrame) {}
    virtual void precentRichImageEditerVcFromView(const std::shared_ptr<RZEditBasicView>& view, const MediaList& andMedias) {}
    virtual void precentVC(const std::shared_ptr<UIViewController>& vc) {}

    // Picture gestures (surface, element, canvas, recogniser).
    virtual void changeImageViewDelegateLongPress(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andLongPressGesture) {}
    virtual void changeImageViewDelegatePinch(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andPinchGesture) {}
    virtual void changeImageViewDelegateRotation(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andRotationGesture) {}
    virtual void changeImageViewDelegatePan(const std::shared_ptr<UIView>& surface, const std::shared_ptr<UIGestureRecognizer>& andTapGesture) {}
    virtual void textTap() {}
    virtual void editmainViewBasicViewAndLongPressGesture(const std::shared_ptr<RZEditMainView>& editmainView,
        const std::shared_ptr<RZEditBasicView>& basicView, const std::shared_ptr<UIGestureRecognizer>& andLongPressGesture) {}
    virtual void editmainViewBasicViewEndSettingWith(const std::shared_ptr<RZEditMainView>& editmainView,
        const std::shared_ptr<RZEditBasicView>& basicView, const Json& endSettingWith) {}
    virtual void editmainViewBasicViewReloadPageWithMediaIndex(const std::shared_ptr<RZEditMainView>& editmainView,
        const std::shared_ptr<RZEditBasicView>& basicView, int64_t reloadPageWithMediaIndex, int64_t andPageIndex) {}
    virtual void editmainViewBasicViewDeleteWithMediaIndex(const std::shared_ptr<RZEditMainView>& editmainView,
        const std::shared_ptr<RZEditBasicView>& basicView, int64_t deleteWithMediaIndex, int64_t andPageIndex) {}
    // Save report: after the build and after every element commit.
    virtual void editmainViewSavePage(const std::shared_ptr<RZEditMainView>& editmainView, const std::shared_ptr<RZPublishPageModel>& savePage,
        int64_t adIndex) {}
    // End of superClick.
    virtual void selectAtIndex(int64_t index) {}
    virtual void changeImageViewDelegateTap(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withImageView,
        const std::shared_ptr<RZEditMainView>& withMainView, const std::shared_ptr<UIGestureRecognizer>& andTapGesture) {}
    virtual void changImageEnd() {}
    // The panorama's start report (element, start flag); declared for the editor's accelerometer,
    // no element sends it.
    virtual void mainViewWithEditBasicViewDidStartGravity(const std::shared_ptr<RZEditMainView>& mainView,
        const std::shared_ptr<RZEditBasicView>& withEditBasicView, bool DidStartGravity) {}
    // The layout and add-page buttons.
    virtual void mainViewChangeLyoutWithIndex(const std::shared_ptr<RZEditMainView>& mainView, int64_t changeLyoutWithIndex) {}
    virtual void mainViewAddPageWithIndex(const std::shared_ptr<RZEditMainView>& mainView, int64_t addPageWithIndex) {}
};
