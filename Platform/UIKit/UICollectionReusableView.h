#pragma once
// A view a collection view hands out and takes back for reuse: headers, footers and, as the base of
// UICollectionViewCell, the cells.
#include <UIKit/UIView.h>

#include <optional>
#include <string>

class UICollectionReusableView : public UIView {
public:
    static std::shared_ptr<UICollectionReusableView> create(CGRect frame = CGRectZero);

    const std::optional<std::string>& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(const std::optional<std::string>& id) { m_reuseIdentifier = id; }
    // Called before the view is handed out again.
    virtual void prepareForReuse() {}

protected:
    explicit UICollectionReusableView(CGRect frame) : UIView(frame) {}

private:
    std::optional<std::string> m_reuseIdentifier;
};
