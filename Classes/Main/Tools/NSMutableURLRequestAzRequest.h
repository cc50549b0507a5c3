#pragma once
// NSMutableURLRequest(AzRequest): the blob-storage PUT of a picture, signed with the service's
// time-limited SAS token (the blob provider's grant) rather than a storage key kept in the app.
#include <Network/HTTPClient.h>

#include <memory>
#include <optional>
#include <string>

class UIImage;

namespace NSMutableURLRequestAzRequest {

// The PUT request of `AndImage` as JPEG at quality 0.9, its blob named by the MD5 of the file at
// `filePath` (the previous URL's blob name is reused when it is that same name). The request's
// success status is 201. nullopt when no valid blob grant is cached, the file cannot be read or the
// picture cannot be encoded.
std::optional<HTTPRequest> getAzRequestWithFilePath(const std::string& filePath, const std::shared_ptr<UIImage>& AndImage,
    const std::optional<std::string>& andOldURL);

} // namespace NSMutableURLRequestAzRequest
