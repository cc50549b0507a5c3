#pragma once
// "选择按钮图片": the five pictures a sign-up form's button may show, in a grid; a tap marks one and
// tells the delegate at once (picture, number, address). Each picture is a bundle image
// "signup_btn_0N" and a file at the root of the configured image host.
#include <UIKit/UICollectionViewController.h>

#include <memory>
#include <string>
#include <vector>

class RZEditNavBar;
class RZSignUpImageCell;
class UIImage;

class RZSignupIconControllerDelegate {
public:
    virtual ~RZSignupIconControllerDelegate() = default;
    virtual void changeImage(const std::shared_ptr<UIImage>& image, long andImageIndex, const std::string& andURL) = 0;
};

class RZSignupIconController : public UICollectionViewController {
public:
    static std::shared_ptr<RZSignupIconController> init();

    long selectedIndex = 0;
    std::weak_ptr<RZSignupIconControllerDelegate> delegate;
    const std::vector<std::shared_ptr<UIImage>>& items();
    const std::vector<std::string>& urls();
    std::weak_ptr<RZSignUpImageCell> selectedCell;
    std::shared_ptr<RZEditNavBar> navBar;

    // The file names on the image host, in number order.
    static const std::vector<std::string>& fileNames();
    // The address of picture `number` under the configured image host (empty outside 0 to 4).
    static std::string addressOf(long number);
    static std::shared_ptr<UIImage> imageOf(long number);

    void viewDidLoad() override;
    // Dark ink over these light screens.
    UIStatusBarStyle preferredStatusBarStyle() override { return UIStatusBarStyleDefault; }
    void viewWillAppear(bool animated) override;
    long numberOfItemsInSection(UICollectionView&, long) override { return 5; }
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath) override;
    void didSelectItemAtIndexPath(UICollectionView& view, const NSIndexPath& indexPath) override;
    // The grid applies its own selection to a cell it shows; the mark follows `selectedIndex`.
    void willDisplayCell(UICollectionView& view, const std::shared_ptr<UICollectionViewCell>& cell, const NSIndexPath& indexPath) override;

protected:
    explicit RZSignupIconController(std::shared_ptr<UICollectionViewLayout> layout);

private:
    std::vector<std::shared_ptr<UIImage>> m_items;
    std::vector<std::string> m_urls;
};
