#pragma once
// The grid's first item: one coloured button ("carema_btn" on red 250, 97, 67) filling the cell that
// asks its delegate to open the camera.
#include <UIKit/UICollectionViewCell.h>

#include <memory>

class UIButton;

class RZCameraCellDelegate {
public:
    virtual ~RZCameraCellDelegate() = default;
    virtual void cameraCellSelected() { }
};

class RZCameraCell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZCameraCell> create(CGRect frame);
    std::weak_ptr<RZCameraCellDelegate> delegate;
    void setDelegate(const std::shared_ptr<RZCameraCellDelegate>& d) { delegate = d; }
    std::shared_ptr<UIButton> cameraBtn() const { return m_cameraBtn; }
    // The button's action.
    void selectCamera();
    void initWithFrame(CGRect frame);
    void layoutSubviews() override;

protected:
    RZCameraCell() = default;

private:
    std::shared_ptr<UIButton> m_cameraBtn;
};
