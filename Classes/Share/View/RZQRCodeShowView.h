#pragma once
// The QR code of a work's address on a black panel over its host's view, with a button that saves
// the code to the photo album and one that closes the panel. Hosts make the picture with
// qrImageForText (444 pixels at every host) and hand it in when the panel has grown in.
#include <Foundation/NSError.h>
#include <UIKit/UIView.h>

#include <memory>
#include <optional>
#include <string>

class UIButton;
class UIImage;
class UIImageView;

class RZQRCodeShowView : public UIView {
public:
    static std::shared_ptr<RZQRCodeShowView> init();

    // The code of `text` as an n x n picture at scale 1 (a three-module transparent quiet zone,
    // black modules); nullptr for an empty text or a text no QR version can hold.
    static std::shared_ptr<UIImage> qrImageForText(const std::string& text, size_t n = 444);

    std::shared_ptr<UIImageView> qrImageView;
    std::shared_ptr<UIButton> saveBtn;
    std::shared_ptr<UIButton> cancelBtn;

    void setQrImage(const std::shared_ptr<UIImage>& image);
    // Saves the shown picture to the photo album; without a picture it does nothing.
    void save();
    void cancel();
    // Shrinks to nothing in 0.25 s, then hides (it stays in its host's view).
    void closeAnimation();
    // The album's answer to save.
    void imageDidFinishSavingWithError(const std::shared_ptr<UIImage>& image, const std::optional<NSError>& error);

    // Host side: grows the panel in (0.25 s) and then shows the code of `text`.
    void showCodeFor(const std::string& text);

    void layoutSubviews() override;

protected:
    RZQRCodeShowView();
    void build();
};
