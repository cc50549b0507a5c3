#pragma once
// One onboarding page: a picture in the lower part of the screen and a one-line title that slides
// in from the left whenever the page comes to rest (`animationed` YES) and waits at the left edge,
// hidden, otherwise.
#include <UIKit/UIView.h>

#include <memory>
#include <string>

class UIImageView;
class UILabel;

class RZNewfeatureView : public UIView {
public:
    static std::shared_ptr<RZNewfeatureView> initWithFrame(CGRect frame);

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title);
    const std::string& imageName() const { return m_imageName; }
    void setImageName(const std::string& name);
    bool animationed() const { return m_animationed; }
    // YES plays the slide-in (show), NO puts the title back at its start (hide).
    void setAnimationed(bool animationed);

    // The title to alpha 1 and the screen's centre in 0.3 s.
    void show();
    // The title at once to alpha 0 and the screen's left edge.
    void hide();

    std::shared_ptr<UIImageView> imageView;
    std::shared_ptr<UILabel> titleLabel;

protected:
    explicit RZNewfeatureView(CGRect frame);

private:
    void stupSubViews();
    std::string m_title, m_imageName;
    bool m_animationed = false;
};
