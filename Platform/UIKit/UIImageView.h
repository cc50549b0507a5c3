#pragma once
// Shows a picture by the view's content mode; a highlighted picture while highlighted; and a
// sequence of pictures cycled on the clock (spinners) between startAnimating and stopAnimating.
#include <UIKit/UIView.h>

#include <Foundation/RunLoop.h>

#include <memory>
#include <vector>

class UIImage;

class UIImageView : public UIView {
public:
    static std::shared_ptr<UIImageView> create(CGRect frame = CGRectZero);
    // Sized to the picture.
    static std::shared_ptr<UIImageView> createWithImage(const std::shared_ptr<UIImage>& image);
    ~UIImageView() override;

    std::shared_ptr<UIImage> image() const { return m_image; }
    void setImage(const std::shared_ptr<UIImage>& image);
    std::shared_ptr<UIImage> highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const std::shared_ptr<UIImage>& image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    const std::vector<std::shared_ptr<UIImage>>& animationImages() const { return m_animationImages; }
    void setAnimationImages(const std::vector<std::shared_ptr<UIImage>>& images);
    // Seconds for one cycle; 0 means 1/30 s per picture.
    double animationDuration = 0;
    // 0: for ever.
    long animationRepeatCount = 0;
    void setAnimationDuration(double d) { animationDuration = d; }
    void setAnimationRepeatCount(long c) { animationRepeatCount = c; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animationTimer != 0; }
    // The picture being shown now.
    std::shared_ptr<UIImage> displayedImage() const;

    CGSize sizeThatFits(CGSize size) override;
    void drawRect(CGRect rect) override;

protected:
    explicit UIImageView(CGRect frame);

private:
    void showFrame();
    std::shared_ptr<UIImage> m_image;
    std::shared_ptr<UIImage> m_highlightedImage;
    bool m_highlighted = false;
    std::vector<std::shared_ptr<UIImage>> m_animationImages;
    RunLoop::TimerID m_animationTimer = 0;
    double m_animationStart = 0;
    size_t m_frame = 0;
};

// The rectangle a picture of `imageSize` takes in `bounds` under `mode`.
CGRect UIViewContentModeRect(long mode, CGSize imageSize, CGRect bounds);
