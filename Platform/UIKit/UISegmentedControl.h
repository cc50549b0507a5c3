/*
 * Declares a control that keeps its titles, the buttons made from them and the selected index in
 * step by rebuilding the buttons when titles change.
 */
#pragma once
// Side-by-side segments, one selected; a tap selects and sends value changed.
#include <UIKit/UIControl.h>

#include <string>
#include <vector>

class UIButton;

// Also what selectedSegmentIndex() returns until something is selected and after an out-of-range
// index was set.
inline constexpr long UISegmentedControlNoSegment = -1;

class UISegmentedControl : public UIControl {
public:
    static std::shared_ptr<UISegmentedControl> create(const std::vector<std::string>& items);
    long numberOfSegments() const { return long(m_titles.size()); }
    long selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(long index);
    std::string titleForSegmentAtIndex(long index) const;
    void insertSegmentWithTitle(const std::string& title, long index, bool animated = false);
    void removeAllSegments();
    std::shared_ptr<UIButton> segmentButtonAtIndex(long index) const;
    void layoutSubviews() override;

protected:
    explicit UISegmentedControl(CGRect frame) : UIControl(frame) {}

private:
    void rebuild();
    std::vector<std::string> m_titles;
    // After rebuild(), button i belongs to title i.
    std::vector<std::shared_ptr<UIButton>> m_buttons;
    long m_selected = UISegmentedControlNoSegment;
};
