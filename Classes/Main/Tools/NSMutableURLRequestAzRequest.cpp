/*
 * One blob upload request is put together from three sources: the cached grant says where it may
 * go, the file's MD5 says what the blob is called, and the UIImage supplies the bytes.
 */
#include <Main/Tools/NSMutableURLRequestAzRequest.h>

#include <Foundation/Digest.h>
#include <Foundation/NSURL.h>
#include <Main/Tools/RZUploadProvider.h>
#include <UIKit/UIImage.h>

std::optional<HTTPRequest> NSMutableURLRequestAzRequest::getAzRequestWithFilePath(const std::string& filePath,
    const std::shared_ptr<UIImage>& AndImage, const std::optional<std::string>& andOldURL)
{
    auto grant = RZUploadProvider::current();
    if (!grant || grant->kind != RZUploadProvider::Kind::Blob || !AndImage)
        return std::nullopt;
    auto md5 = Digest::md5HexOfFile(filePath);
    if (!md5)
        return std::nullopt;
    auto jpeg = UIImageJPEGRepresentation(AndImage, 0.9);
    if (!jpeg)
        return std::nullopt;
    std::string name = *md5 + ".jpg";
    if (andOldURL) {
        if (auto old = NSURL::URLWithString(*andOldURL)) {
            std::string last = old->lastPathComponent();
            // A prefix test: an old blob named by the same MD5 keeps its whole name, whatever
            // follows the digest, while an old URL for other content is ignored.
            if (last.rfind(*md5, 0) == 0)
                name = last;
        }
    }
    return RZUploadProvider::blobRequest(*grant, std::move(*jpeg), name);
}
