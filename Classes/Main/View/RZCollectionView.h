#pragma once
// A collection view that asks its custom delegate to show an item full screen when a long press on
// it ends, and that, as a web view's delegate, fades out the web view's cover (the last subview of the
// web view's superview) once the page has loaded. Its owner attaches the long-press recogniser.
#include <UIKit/UICollectionView.h>
#include <UIKit/UIWebView.h>

#include <memory>

class UILongPressGestureRecognizer;

class RZCollectionViewDelegate {
public:
    virtual ~RZCollectionViewDelegate() = default;
    virtual void showFullScreenWithIndex(long index) {}
};

class RZCollectionView : public UICollectionView, public UIWebViewDelegate {
public:
    static std::shared_ptr<RZCollectionView> create(CGRect frame, const std::shared_ptr<UICollectionViewLayout>& layout);

    std::weak_ptr<RZCollectionViewDelegate> customDelegate;

    void longPress(UILongPressGestureRecognizer& recognizer);
    void webViewDidFinishLoad(UIWebView& webView) override;

protected:
    RZCollectionView(CGRect frame, std::shared_ptr<UICollectionViewLayout> layout);
};
