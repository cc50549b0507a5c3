/*
 * Declares the search bar view and the delegate interface it reports to. The bar holds its
 * subviews strongly but its delegate weakly, so the caller has to keep the delegate alive. The
 * delegate's default methods permit editing or do nothing, which lets an implementation override
 * just the events it needs. The constructor is protected: instances come from create(), which also
 * builds the subviews.
 */
#pragma once
// A search field with an optional cancel button. The delegate hears begin, text changes, the
// search key and cancel.
#include <UIKit/UIView.h>

#include <optional>
#include <string>

class UIButton;
class UIColor;
class UIImage;
class UIImageView;
class UISearchBar;
class UITextField;

enum UISearchBarStyle { UISearchBarStyleDefault, UISearchBarStyleProminent, UISearchBarStyleMinimal };

class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(UISearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(UISearchBar&) {}
    // Asked whenever the bar would give up the keyboard; false keeps it.
    virtual bool searchBarShouldEndEditing(UISearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(UISearchBar&) {}
    // Sent on the field's editing-changed event, with the bar's text at that moment.
    virtual void textDidChange(UISearchBar&, const std::string&) {}
    virtual void searchBarSearchButtonClicked(UISearchBar&) {}
    virtual void searchBarCancelButtonClicked(UISearchBar&) {}
};

class UISearchBar : public UIView {
public:
    static std::shared_ptr<UISearchBar> create(CGRect frame = CGRectZero);

    std::string text() const;
    void setText(const std::optional<std::string>& text);
    std::optional<std::string> placeholder() const;
    void setPlaceholder(const std::optional<std::string>& p);
    UISearchBarStyle searchBarStyle = UISearchBarStyleDefault;
    // Stores the style and recolours the background; assigning searchBarStyle or barTintColor
    // directly leaves the screen as it was.
    void setSearchBarStyle(UISearchBarStyle s);
    std::shared_ptr<UIColor> barTintColor;
    void setBackgroundImage(const std::shared_ptr<UIImage>& image);
    bool showsCancelButton() const { return m_showsCancel; }
    void setShowsCancelButton(bool shows, bool animated = false);
    std::shared_ptr<UISearchBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<UISearchBarDelegate>& d) { m_delegate = d; }
    // The bar listens as this field's delegate, so giving the field another one cuts off the
    // begin, end and search-key calls.
    std::shared_ptr<UITextField> textField() const { return m_field; }
    std::shared_ptr<UIButton> cancelButton() const { return m_cancel; }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const;
    void layoutSubviews() override;
    // A width of zero or less falls back to 320; the height matches the default in create().
    CGSize sizeThatFits(CGSize size) override { return CGSizeMake(size.width > 0 ? size.width : 320, 44); }

protected:
    explicit UISearchBar(CGRect frame) : UIView(frame) {}
    void setup();

private:
    // Defined in the .cpp, which keeps the text field's header out of this one.
    class FieldDelegate;
    std::weak_ptr<UISearchBarDelegate> m_delegate;
    std::shared_ptr<UITextField> m_field;
    // Keeps the adapter alive as long as the bar, whatever kind of pointer the field holds to it.
    std::shared_ptr<FieldDelegate> m_fieldDelegate;
    std::shared_ptr<UIButton> m_cancel;
    std::shared_ptr<UIImageView> m_background;
    bool m_showsCancel = false;
};
