#pragma once
// A table row: a content view holding the text label, the detail label and the image view of its
// style, an accessory at the right, background views for the normal and the selected look.
#include <UIKit/UIView.h>

#include <memory>
#include <optional>
#include <string>

class CALayer;
class UIColor;
class UILabel;
class UIImageView;
class UITableView;

enum UITableViewCellStyle {
    UITableViewCellStyleDefault,
    UITableViewCellStyleValue1,
    UITableViewCellStyleValue2,
    UITableViewCellStyleSubtitle,
};

enum UITableViewCellSelectionStyle {
    UITableViewCellSelectionStyleNone,
    UITableViewCellSelectionStyleBlue,
    UITableViewCellSelectionStyleGray,
    UITableViewCellSelectionStyleDefault,
};

enum UITableViewCellAccessoryType {
    UITableViewCellAccessoryNone,
    UITableViewCellAccessoryDisclosureIndicator,
    UITableViewCellAccessoryDetailDisclosureButton,
    UITableViewCellAccessoryCheckmark,
    UITableViewCellAccessoryDetailButton,
};

enum UITableViewCellEditingStyle {
    UITableViewCellEditingStyleNone,
    UITableViewCellEditingStyleDelete,
    UITableViewCellEditingStyleInsert,
};

enum UITableViewCellSeparatorStyle {
    UITableViewCellSeparatorStyleNone,
    UITableViewCellSeparatorStyleSingleLine,
    UITableViewCellSeparatorStyleSingleLineEtched,
};

class UITableViewCell : public UIView {
public:
    static std::shared_ptr<UITableViewCell> create(UITableViewCellStyle style, const std::optional<std::string>& reuseIdentifier);

    UITableViewCellStyle style() const { return m_style; }
    const std::optional<std::string>& reuseIdentifier() const { return m_reuseIdentifier; }

    std::shared_ptr<UIView> contentView() const { return m_contentView; }
    // Made on first use (the default, value-1 and subtitle styles lay them out).
    std::shared_ptr<UILabel> textLabel();
    std::shared_ptr<UILabel> detailTextLabel();
    std::shared_ptr<UIImageView> imageView();

    UITableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    std::shared_ptr<UIView> accessoryView() const { return m_accessoryView; }
    void setAccessoryView(const std::shared_ptr<UIView>& view);

    UITableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(UITableViewCellSelectionStyle style) { m_selectionStyle = style; }
    std::shared_ptr<UIView> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(const std::shared_ptr<UIView>& view);
    std::shared_ptr<UIView> selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(const std::shared_ptr<UIView>& view);

    bool isSelected() const { return m_selected; }
    bool isHighlighted() const { return m_highlighted; }
    // Overridable: the table calls these when it selects, deselects or highlights the row.
    virtual void setSelected(bool selected, bool animated);
    void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setHighlighted(bool highlighted, bool animated);
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    // Called by the table before the cell is handed out again.
    virtual void prepareForReuse();

    // Where the line under the row starts (left) and stops (right): the table's separatorInset
    // unless the cell sets its own.
    UIEdgeInsets separatorInset() const;
    void setSeparatorInset(UIEdgeInsets inset);

    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated);
    // Whether the swipe's delete button is showing.
    bool showingDeleteConfirmation() const { return m_deleteButton != nullptr; }

    void layoutSubviews() override;

    // --- The table's side ---
    void setTableView(const std::weak_ptr<UITableView>& table) { m_table = table; }
    std::shared_ptr<UITableView> tableView() const { return m_table.lock(); }
    void showDeleteConfirmation(const std::string& title, std::function<void()> onDelete);
    void hideDeleteConfirmation();
    std::shared_ptr<UIView> deleteConfirmationButton() const { return m_deleteButton; }
    // The row's hairlines as the table wants them: `bottom` the inset line under the row,
    // `bottomFullWidth` a line across the whole width instead (the end of a grouped section), `top`
    // one across the top (its start). They hide while the selection background shows.
    struct SeparatorLook {
        bool bottom = false;
        bool bottomFullWidth = false;
        bool top = false;
        UIEdgeInsets tableInset { 0, 15, 0, 0 };
        std::shared_ptr<UIColor> color;
        bool operator==(const SeparatorLook&) const = default;
    };
    void setSeparatorLook(const SeparatorLook& look);

protected:
    UITableViewCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    void setup();
    void updateBackgrounds();
    void layoutSeparators();

private:
    UITableViewCellStyle m_style;
    std::optional<std::string> m_reuseIdentifier;
    std::shared_ptr<UIView> m_contentView;
    std::shared_ptr<UILabel> m_textLabel;
    std::shared_ptr<UILabel> m_detailTextLabel;
    std::shared_ptr<UIImageView> m_imageView;
    UITableViewCellAccessoryType m_accessoryType = UITableViewCellAccessoryNone;
    std::shared_ptr<UIView> m_accessoryView;
    std::shared_ptr<UIView> m_builtInAccessory;
    UITableViewCellSelectionStyle m_selectionStyle = UITableViewCellSelectionStyleDefault;
    std::shared_ptr<UIView> m_backgroundView;
    std::shared_ptr<UIView> m_selectedBackgroundView;
    std::shared_ptr<UIView> m_defaultSelectedBackground;
    std::shared_ptr<UIView> m_deleteButton;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_editing = false;
    std::weak_ptr<UITableView> m_table;
    std::optional<UIEdgeInsets> m_separatorInset;
    SeparatorLook m_separatorLook;
    // Plain layers above the subviews (so they never show in subviews()); they move, fade and are
    // reused with the cell.
    std::shared_ptr<CALayer> m_separator;
    std::shared_ptr<CALayer> m_topSeparator;
};
