#pragma once
// The text style panel: four pages side by side (nine fonts; direction and alignment buttons; two
// pages of ten colours) over a page indicator. It applies nothing: every choice goes straight to
// the delegate, the styled text element being styled; the editor sets the marks from that element
// before showing the panel. Sizes follow the screen's width W: unit s = 0.09375 W, whole unit
// n = trunc(s), gap g = 20 W / 320; the editor makes the panel 2s + 88 high.
#include <UIKit/UICollectionView.h>
#include <UIKit/UIView.h>

#include <memory>
#include <string>
#include <vector>

class RZTextSettingView;
class RZTextSettingViewCell;
class UIButton;
class UIPageControl;
class UIScrollView;

class RZTextSettingViewDelegate {
public:
    virtual ~RZTextSettingViewDelegate() = default;
    virtual void textSettingViewDidSelectedFontWhitFontName(RZTextSettingView&, const std::string& /*fontName*/) {}
    virtual void textSettingViewDidSelectedColorWhitColorString(RZTextSettingView&, const std::string& /*colorString*/) {}
    // 1 horizontal, 2 vertical, 3 left, 4 centre, 5 right.
    virtual void textSettingViewSettingTextWith(RZTextSettingView&, int64_t /*tag*/) {}
};

class RZTextSettingView : public UIView, public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    static std::shared_ptr<RZTextSettingView> initWithFrame(CGRect frame);

    // The panel's unit sizes for the main screen's width.
    static CGFloat unit();
    static CGFloat gap();
    static CGFloat panelHeight() { return 2 * unit() + 88; }

    std::shared_ptr<RZTextSettingViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<RZTextSettingViewDelegate>& d) { m_delegate = d; }

    // Marks the first font equal to the name, ignoring case; a name in no list marks no font swatch.
    void setFontName(const std::optional<std::string>& fontName);
    // Marks the colour swatch whose string equals it, ignoring case.
    void setColorString(const std::string& colorString);
    // 1 centre, 2 right, anything else left.
    void setTextAlignment(int64_t alignment);
    // 2 vertical, anything else horizontal.
    void setTextDirection(int64_t direction);
    // The direction and alignment buttons' action.
    void settingClick(const std::shared_ptr<UIButton>& sender);

    const std::string& colorString() const { return m_colorString; }
    // -1 when no font swatch is marked.
    int64_t fontIndex() const { return m_fontIndex; }
    int64_t itemWidth();
    const std::vector<std::string>& fonts();
    const std::vector<std::string>& colors();
    const std::vector<std::string>& colors2();

    std::shared_ptr<UIScrollView> scrollView;
    std::shared_ptr<UICollectionView> fontsCollectionView;
    std::shared_ptr<UICollectionView> colorsCollectionView;
    std::shared_ptr<UICollectionView> colorsCollectionView2;
    std::shared_ptr<UIPageControl> pageControl;
    std::weak_ptr<RZTextSettingViewCell> defultFontCell;
    std::weak_ptr<RZTextSettingViewCell> defultColorCell;
    std::weak_ptr<UIButton> defultDirectionBtn;
    std::weak_ptr<UIButton> defultAligentBtn;
    std::shared_ptr<UIButton> horizontalBtn, verticalBtn, textLeftBtn, textCenterBtn, textRightBtn;

    long numberOfItemsInSection(UICollectionView& view, long section) override;
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath) override;
    void willDisplayCell(UICollectionView& view, const std::shared_ptr<UICollectionViewCell>& cell, const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath) override;
    void scrollViewDidScroll(UIScrollView& view) override;

protected:
    explicit RZTextSettingView(CGRect frame);
    void stupSubViews();

private:
    void mark(const std::shared_ptr<UIButton>& button, std::weak_ptr<UIButton>& group);
    std::weak_ptr<RZTextSettingViewDelegate> m_delegate;
    std::string m_colorString;
    int64_t m_fontIndex = 0;
    int64_t m_itemWidth = 0;
    std::vector<std::string> m_fonts, m_colors, m_colors2;
};
