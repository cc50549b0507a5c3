#pragma once
// One item of the multi-picture editor's grid: a picture record of the element, or the Add cell
// (`Type` 9), with a delete button on its top-left corner. A record that still waits for its upload
// (a non-empty `originalImagePath`) is uploaded at once; a dark mask over the picture shrinks upward
// as the upload advances, and a failed upload shows the error view "上传出错,请检查网络".
//
// An upload belongs to its record, not to the cell: a record has at most one upload in flight and
// its own GUID, the result is written into that record, and its progress and error show on a cell
// only while the cell shows that record. So a reused cell never shows another record's mask, one
// picture cannot overwrite another's object, and a record given again joins its running upload.
#include <UIKit/UICollectionViewCell.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <functional>
#include <string>
#include <vector>

struct RZPublishMedias;
class RZRichImageCell;
class UIButton;
class UIImage;
class UIImageView;
class UILabel;

class RZRichImageCellDelegate {
public:
    virtual ~RZRichImageCellDelegate() = default;
    virtual void richImageCellDeleteCellAtIndax(RZRichImageCell& cell, int64_t deleteCellAtIndax) = 0;
    virtual void precentImagePickerWithRichImageCEll(RZRichImageCell& cell) = 0;
    virtual void precentImageCroperWithRichImageCEll(RZRichImageCell& cell, const std::shared_ptr<UIImage>& WithImage) = 0;
    virtual void richImageCellInsertCellAtIndax(RZRichImageCell& cell, int64_t insertCellAtIndax) = 0;
    virtual void richImageCellUpLoadCompleted(RZRichImageCell& cell, bool upLoadCompleted) = 0;
};

class RZRichImageCell : public UICollectionViewCell {
public:
    static std::shared_ptr<RZRichImageCell> create(CGRect frame = CGRectZero);

    int64_t index = 0;
    std::shared_ptr<UIImageView> coruntImageView;
    std::weak_ptr<RZRichImageCellDelegate> delegate;
    std::shared_ptr<UIButton> deleteBtn;

    const std::shared_ptr<RZPublishMedias>& media() const { return m_media; }
    // Shows the record and starts (or joins) its upload when it waits for one.
    void setMedia(const std::shared_ptr<RZPublishMedias>& media);
    // Hides the mask and the error view; the mask takes the picture's height.
    void initialCell();
    void deleteCell();
    std::shared_ptr<UIView> downLoadMask();
    std::shared_ptr<UIView> errorView();
    bool hasDownLoadMask() const { return m_downLoadMask != nullptr; }
    bool hasErrorView() const { return m_errorView != nullptr; }
    // The GUID the shown record is uploaded under: a new one kept for a template record (`Type` 1),
    // else the record's own `Guid`.
    std::string anewGuid() const;

    void prepareForReuse() override;
    void layoutSubviews() override;

    // --- uploads, by record ---
    // True while an upload of the record is in flight.
    static bool isUploading(const RZPublishMedias& record);
    // The last fraction reported for the record's running upload (0 when none runs).
    static double uploadFraction(const RZPublishMedias& record);
    // Runs `done` once no upload of any of the records is in flight (at once when none is).
    static void whenUploadsEnd(const std::vector<std::shared_ptr<RZPublishMedias>>& records, std::function<void()> done);
    // The mask's height for a picture `height` high at `fraction` of the upload.
    static double maskHeight(double height, double fraction);

    // Shows the state of the shown record's upload; `succeeded` when it has just been uploaded.
    void uploadChanged(bool succeeded = false);

protected:
    explicit RZRichImageCell(CGRect frame);
    void stupSubViews();
    void placeSubviews();
    // Where the picture lies: 9 points in from the top and left, to the cell's edges.
    CGRect pictureFrame() const;
    void placeErrorLabel();

private:
    void showPicture(const std::optional<std::string>& path);
    void loadAddress(const std::optional<std::string>& url);
    std::shared_ptr<RZPublishMedias> m_media;
    std::shared_ptr<UIView> m_downLoadMask;
    std::shared_ptr<UIView> m_errorView;
    std::shared_ptr<UILabel> m_errorLabel;
};
