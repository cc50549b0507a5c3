#pragma once
// One editable page of a work. Given the work's page, it merges the page with its catalogue layout
// (or a layout rebuilt from the page), makes one element view per media by category, shares its
// media list with the page, writes every element commit back into the page and reports the page for
// saving; element requests go on to the editor with the canvas added.
//
// Media of a category that makes no element (4, 10, 59, unknown) stay in the page at their place
// with no view: `editViews` holds nullptr there, so entry p of `editViews` is always the element of
// entry p of the page's Medias, and every element's `index` is its media's place in the page.
#include <ChooseModel/Model/RZModelLayout.h>
#include <Edit/Model/RZPublishPageModel.h>
#include <Edit/View/EditCellViews/EditMainViewDelegate.h>
#include <Edit/View/EditCellViews/RZEditBasicView.h>
#include <Edit/View/EditCellViews/RZEditBasicViewDelegate.h>
#include <UIKit/UIView.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RZEditTextView;
class UIButton;
class UIImageView;
class UILabel;
struct RZTopic;

// The element factory's table: every category it knows, the element class that shows it and the
// creator that makes it. Until an element class is in the tree its category is built as a plain
// RZEditBasicView bound to its media, so the page's list, indexes, saves and commits are already
// right; each element class then only takes its row's place (its class name and its `make`).
struct RZElementKind {
    int64_t category;
    const char* className;
    const char* creator;
    // Makes the element view (a plain initialisation; the creator binds and configures it).
    std::shared_ptr<RZEditBasicView> (*make)();
};
const std::vector<RZElementKind>& RZElementKinds();
// The row of a category; nullptr for one that makes no element.
const RZElementKind* RZElementKindFor(int64_t category);

class RZEditMainView : public UIView, public RZEditBasicViewDelegate {
public:
    static std::shared_ptr<RZEditMainView> initWithFrame(CGRect frame);

    std::vector<std::shared_ptr<RZEditBasicView>> imageItems;
    std::vector<std::shared_ptr<RZEditBasicView>> textItems;
    std::shared_ptr<UIImageView> contentView;
    std::shared_ptr<RZModelLayout> layout;
    std::shared_ptr<RZPublishPageModel> oldPage;
    std::weak_ptr<UIView> inputView;
    std::vector<std::shared_ptr<UIView>> mvViews;
    std::vector<std::shared_ptr<RZEditBasicView>> editViews;
    int64_t themeId = 0;
    int64_t workID = 0;
    std::shared_ptr<UIView> backView;
    std::shared_ptr<UIButton> changeBtn, addBtn, btnMask;
    std::weak_ptr<EditMainViewDelegate> delegate;
    std::shared_ptr<UILabel> pageBtn;
    std::weak_ptr<RZEditBasicView> richImageView;
    std::vector<std::shared_ptr<RZEditBasicView>> maskArray;

    int64_t index() const { return m_index; }
    void setIndex(int64_t i);
    // The Page build.
    void setOldPage(const std::shared_ptr<RZPublishPageModel>& page);
    // The media list: the page's Medias itself once built.
    std::vector<std::shared_ptr<RZPublishMedias>>& medias();
    std::shared_ptr<RZTopic> theme();
    std::shared_ptr<UIView> borderView();
    void setBorderView(const std::shared_ptr<UIView>& view) { m_borderView = view; }
    // The mask picture attached to a picture element by its media group (nullopt: none).
    std::optional<std::string> maskUrlOf(const RZEditBasicView& picture) const;
    // The multi-picture element an arrow button belongs to.
    std::shared_ptr<RZEditBasicView> elementForArrow(const std::shared_ptr<UIButton>& button) const;
    const std::vector<std::shared_ptr<UIButton>>& arrowButtons() const { return m_arrows; }

    // Chrome and buttons.
    void setShowBottomView(bool show);
    void setShowTipColor(bool show);
    void changeLayout();
    void addFolioPage();
    void superClick();
    void leftBtnClick(const std::shared_ptr<UIButton>& sender);
    void rightBtnClick(const std::shared_ptr<UIButton>& sender);
    void touchesBegan(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;

    // The canvas that shows a page now (the last one built for it), if it is still alive.
    static std::shared_ptr<RZEditMainView> canvasShowingPage(const RZPublishPageModel& page);
    bool showsItsPage() const;

    // The layout made from the page itself, and the merge of a saved media into a slot.
    static std::shared_ptr<RZModelLayout> rebuiltLayout(const RZPublishPageModel& page, const std::shared_ptr<RZModelLayout>& catalogue);
    static void mergeMediaIntoSlot(const RZPublishMedias& media, RZModelMedia& slot);

    // --- RZEditBasicViewDelegate ---
    void precentImagePickerVcFromView(const std::shared_ptr<UIView>& view) override;
    void precentImageCroperVcFromView(const std::shared_ptr<UIView>& view, CGRect andRect, const std::shared_ptr<UIImage>& andImage) override;
    void precentRichImageEditerVcFromView(const std::shared_ptr<RZEditBasicView>& view, const MediaList& andMedias) override;
    void precentVC(const std::shared_ptr<UIViewController>& vc) override;
    void precentTextToImageVcFromView(const std::shared_ptr<RZEditBasicView>& view, CGRect andRect, const std::shared_ptr<UIImage>& Image,
        int64_t Maxlength, int64_t mediaID, const std::optional<std::string>& Text, const std::string& Guid, int64_t Alignment,
        const MediaList& richMedias, const Json& and_, const std::optional<std::string>& andColor, const std::optional<std::string>& andFont,
        const std::shared_ptr<RZPublishMedias>& andObject, int64_t andThemeID, int64_t andlayoutID, const std::optional<std::string>& andTextType,
        const Json& andPrame) override;
    void changImageEnd() override;
    void changeImageViewDelegateTap(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withImageView,
        const std::shared_ptr<UIGestureRecognizer>& andTapGesture) override;
    void changeImageViewDelegateLongPress(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<UIGestureRecognizer>& andLongPressGesture) override;
    void changeImageViewDelegatePinch(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<UIGestureRecognizer>& andLongGesture) override;
    void changeImageViewDelegateRotation(const std::shared_ptr<UIView>& surface, const std::shared_ptr<RZEditBasicView>& withBasicView,
        const std::shared_ptr<UIGestureRecognizer>& andLongGesture) override;
    void changeImageViewDelegatePan(const std::shared_ptr<UIView>& surface, const std::shared_ptr<UIGestureRecognizer>& andTapGesture) override;
    void textTap() override;
    void basicView(const std::shared_ptr<RZEditBasicView>& view, const std::shared_ptr<UIGestureRecognizer>& andLongPressGesture) override;
    void basicViewEndSettingWith(const std::shared_ptr<RZEditBasicView>& view, const Json& endSettingWith) override;
    void basicViewReloadPageWithMediaIndex(const std::shared_ptr<RZEditBasicView>& view, int64_t reloadPageWithMediaIndex) override;
    void basicViewDeleteWithMediaIndex(const std::shared_ptr<RZEditBasicView>& view, int64_t deleteWithMediaIndex) override;
    void changePublishMedia(const std::shared_ptr<RZPublishMedias>& media, int64_t andIndex) override;
    void changePublishMedia(const std::shared_ptr<RZPublishMedias>& media, int64_t andIndex, bool customEnable) override;
    // Upload notices stop here: nothing is passed on.
    void editBasicView(const std::shared_ptr<RZEditBasicView>&, const std::shared_ptr<RZPublishMedias>&) override {}
    void editBasicViewDidUploadedWith(const std::shared_ptr<RZEditBasicView>&, const std::shared_ptr<RZPublishMedias>&) override {}
    void editBasicViewUploadFailWith(const std::shared_ptr<RZEditBasicView>&, const std::shared_ptr<RZPublishMedias>&, const std::string&) override {}

protected:
    explicit RZEditMainView(CGRect frame);
    void stupSubViews();

private:
    void setLayout(const std::shared_ptr<RZModelLayout>& layout);
    void prepareStyledText(RZEditTextView& text, const std::shared_ptr<RZModelMedia>& slot);
    std::shared_ptr<RZEditBasicView> makeElement(const RZElementKind& kind, const std::shared_ptr<RZModelMedia>& slot);
    void addArrowButtons(const std::shared_ptr<RZEditBasicView>& element);
    void attachMasks();
    void commit(const std::shared_ptr<RZPublishMedias>& media, int64_t position, std::optional<bool> customEnable);
    void saveReport();

    int64_t m_index = 0;
    bool m_building = false;
    struct HeldCommit {
        std::shared_ptr<RZPublishMedias> media;
        int64_t position;
        std::optional<bool> customEnable;
    };
    std::vector<HeldCommit> m_held;
    std::vector<std::shared_ptr<RZPublishMedias>> m_medias; // until the build hands it to the page
    std::shared_ptr<RZTopic> m_theme;
    std::shared_ptr<UIView> m_borderView;
    std::map<const RZEditBasicView*, std::string> m_maskUrls;
    std::vector<std::shared_ptr<UIButton>> m_arrows;
    std::map<const UIButton*, std::weak_ptr<RZEditBasicView>> m_arrowElements;
};
