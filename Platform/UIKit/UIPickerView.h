#pragma once
// A spinning wheel of rows in one or more components. Each component is a vertical scroll of rows
// that comes to rest with a row centred on the selection band; the delegate hears of a row chosen by
// the user (not of rows selected in code), as on the platform.
#include <UIKit/UIScrollView.h>
#include <UIKit/UIView.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIPickerView;
class UILabel;

class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual long numberOfComponentsInPickerView(UIPickerView&) = 0;
    virtual long numberOfRowsInComponent(UIPickerView&, long component) = 0;
};

class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    // A width or height <= 0 means the default (the components share the width; rows are 32 high).
    virtual CGFloat widthForComponent(UIPickerView&, long /*component*/) { return 0; }
    virtual CGFloat rowHeightForComponent(UIPickerView&, long /*component*/) { return 0; }
    // The row's text, drawn in a centred label when viewForRow gives no view.
    virtual std::optional<std::string> titleForRow(UIPickerView&, long /*row*/, long /*forComponent*/) { return std::nullopt; }
    // The row's view; `reusingView` is the view this row had before a reload, or nil.
    virtual std::shared_ptr<UIView> viewForRow(UIPickerView&, long /*row*/, long /*forComponent*/, const std::shared_ptr<UIView>& /*reusingView*/) { return nullptr; }
    virtual void didSelectRow(UIPickerView&, long /*row*/, long /*inComponent*/) {}
};

class UIPickerView : public UIView, public UIScrollViewDelegate {
public:
    static std::shared_ptr<UIPickerView> create(CGRect frame = CGRectZero);

    std::shared_ptr<UIPickerViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<UIPickerViewDataSource>& d);
    std::shared_ptr<UIPickerViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<UIPickerViewDelegate>& d);

    bool showsSelectionIndicator = false;
    void setShowsSelectionIndicator(bool v);

    long numberOfComponents() const { return long(m_columns.size()); }
    long numberOfRowsInComponent(long component) const;
    // Asks the data source and delegate again; selections are kept where the rows still exist.
    void reloadAllComponents();
    void reloadComponent(long component);
    // Moves `row` of `inComponent` onto the selection band. The delegate is not told.
    void selectRow(long row, long inComponent, bool animated);
    // The selected row, or -1 when the component has no rows.
    long selectedRowInComponent(long component) const;
    // The view shown for a row, or nil.
    std::shared_ptr<UIView> viewForRow(long row, long forComponent) const;
    // The scroll view of a component (hosts and tests drag it).
    std::shared_ptr<UIScrollView> scrollViewForComponent(long component) const;

    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) override;

    void scrollViewWillEndDragging(UIScrollView&, CGPoint velocity, CGPoint& targetContentOffset) override;
    void scrollViewDidEndDragging(UIScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(UIScrollView&) override;

protected:
    explicit UIPickerView(CGRect frame);

private:
    struct Column {
        std::shared_ptr<UIScrollView> scroll;
        std::vector<std::shared_ptr<UIView>> rows;
        long selected = 0;
        CGFloat rowHeight = 32;
    };
    void rebuild(long component);
    void placeColumns();
    long columnOf(const UIScrollView&) const;
    long rowAtRest(long component) const;
    void settle(UIScrollView& scroll);

    std::weak_ptr<UIPickerViewDataSource> m_dataSource;
    std::weak_ptr<UIPickerViewDelegate> m_delegate;
    std::vector<Column> m_columns;
    std::shared_ptr<UIView> m_band;
    bool m_loaded = false;
};
