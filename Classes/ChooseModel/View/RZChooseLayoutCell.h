#pragma once
// A thumbnail of the layout gallery with its download button, which installs the layout package
// among the app's resources ("258.zip") into the catalogue database.
#include <ChooseModel/Model/RZModelLayout.h>
#include <ChooseModel/Tools/RZLayoutPackage.h>
#include <UIKit/UICollectionViewCell.h>

#include <functional>
#include <memory>
#include <string>

class UIButton;
class UIImageView;
class UIProgressView;

class RZChooseLayoutCell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZChooseLayoutCell> create(CGRect frame = CGRectZero);
    static constexpr const char* reuseIdentifier = "RZChooseLayoutCell";

    std::shared_ptr<UIImageView> imageView;
    std::shared_ptr<UIButton> downLoadBtn;
    std::shared_ptr<UIProgressView> progressView;
    // Never kept: setLayout only loads the layout's picture.
    std::shared_ptr<RZModelLayout> layout;
    void setLayout(const std::shared_ptr<RZModelLayout>& layout);

    // The download button: shows the progress bar, hides the button and installs the package.
    void downLoadLayout();
    // What the last download did (tests and the log read it).
    const RZLayoutPackage::InstallResult& lastInstall() const { return m_lastInstall; }
    // The caches folder with `name` appended as a path component.
    static std::string createFileWithName(const std::string& name);

    void layoutSubviews() override;

protected:
    explicit RZChooseLayoutCell(CGRect frame) : UICollectionViewCell(frame) {}
    void build();

private:
    RZLayoutPackage::InstallResult m_lastInstall;
};
