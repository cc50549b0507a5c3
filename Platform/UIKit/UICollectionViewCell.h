/*
 * Declares a cell whose two state flags decide whether the selected background is in the view
 * tree, with the views held by shared pointers so a detached one survives until it is shown again.
 */
#pragma once
// A collection item: a content view over background views, selected and highlighted states.
#include <UIKit/UICollectionReusableView.h>

class UICollectionViewCell : public UICollectionReusableView {
public:
    static std::shared_ptr<UICollectionViewCell> create(CGRect frame = CGRectZero);

    std::shared_ptr<UIView> contentView();
    std::shared_ptr<UIView> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(const std::shared_ptr<UIView>& view);
    std::shared_ptr<UIView> selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(const std::shared_ptr<UIView>& view);

    bool isSelected() const { return m_selected; }
    // An override has to call this version, or the flag and the background stay as they were.
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    void prepareForReuse() override;
    void layoutSubviews() override;

protected:
    explicit UICollectionViewCell(CGRect frame) : UICollectionReusableView(frame) {}
    void updateBackgrounds();

private:
    // Null until contentView() is first called, so internal code tests it instead of calling the
    // getter, which would create it.
    std::shared_ptr<UIView> m_contentView;
    std::shared_ptr<UIView> m_backgroundView;
    std::shared_ptr<UIView> m_selectedBackgroundView;
    bool m_selected = false;
    bool m_highlighted = false;
};
