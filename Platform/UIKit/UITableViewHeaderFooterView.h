/*
 * Declares a section header or footer view that is made through create() and carries an optional
 * reuse identifier.
 */
#pragma once
// A reusable section header or footer: a content view and a text label for a section title.
#include <UIKit/UIView.h>

#include <optional>
#include <string>

class UILabel;

class UITableViewHeaderFooterView : public UIView {
public:
    static std::shared_ptr<UITableViewHeaderFooterView> create(const std::optional<std::string>& reuseIdentifier);

    const std::optional<std::string>& reuseIdentifier() const { return m_reuseIdentifier; }
    // Null until setup() has run, which create() and textLabel() both see to.
    std::shared_ptr<UIView> contentView() const { return m_contentView; }
    std::shared_ptr<UILabel> textLabel();
    std::shared_ptr<UIView> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(const std::shared_ptr<UIView>& view);
    // Resets nothing by itself: title and background stay from the last use unless an override
    // clears them or the caller sets them again.
    virtual void prepareForReuse() {}
    void layoutSubviews() override;

protected:
    explicit UITableViewHeaderFooterView(std::optional<std::string> reuseIdentifier);
    void setup();

private:
    std::optional<std::string> m_reuseIdentifier;
    std::shared_ptr<UIView> m_contentView;
    std::shared_ptr<UILabel> m_textLabel;
    std::shared_ptr<UIView> m_backgroundView;
};
