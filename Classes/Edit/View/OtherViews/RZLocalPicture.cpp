/*
 * Decides whether a text from a record may be opened as a file, and decodes the picture if so.
 * read goes through isReadablePath, so a path outside the two folders never reaches the image
 * loader.
 */
#include <Edit/View/OtherViews/RZLocalPicture.h>

#include <Edit/View/EditCellViews/RZEditImageView.h>
#include <Foundation/Log.h>
#include <Foundation/Sandbox.h>
#include <UIKit/UIImage.h>

namespace RZLocalPicture {

bool isAddress(const std::optional<std::string>& text) { return RZEditImageView::isAddress(text); }

bool isReadablePath(const std::optional<std::string>& path)
{
    if (!path || path->empty() || isAddress(path))
        return false;
    return Sandbox::isPathInside(*path, Sandbox::cachesDirectory()) || Sandbox::isPathInside(*path, Sandbox::temporaryDirectory());
}

std::shared_ptr<UIImage> read(const std::optional<std::string>& path)
{
    if (!isReadablePath(path)) {
        // Empty texts and addresses are ordinary input and give nullptr without a log entry.
        if (path && !path->empty() && !isAddress(path))
            Log::warning("a picture path outside the caches and tmp folders is not read");
        return nullptr;
    }
    auto picture = UIImage::imageWithContentsOfFile(*path);
    // The negated comparison also turns away a NaN size.
    if (!picture || !(picture->size().width > 0) || !(picture->size().height > 0))
        return nullptr;
    return picture;
}

} // namespace RZLocalPicture
