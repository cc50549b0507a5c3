#pragma once
// The Tencent Cloud photo-upload client: a multipart POST of the photo ("FileContent") to
// <photos address>/<file id>, authorised by the service-issued, time-limited sign. Callbacks run on
// the main queue.
#include <Foundation/Json.h>
#include <Network/HTTPClient.h>

#include <functional>
#include <memory>
#include <string>

struct QCloudGrant {
    std::string photosURL;  // ".../photos/v2/<appid>/<bucket>/0"
    std::string sign;       // the upload signature handed out by the service
};

class QCloudPhotoUpload {
public:
    using Success = std::function<void(const Json& data)>; // the answer's "data": "download_url", "fileid", "url"
    using Failure = std::function<void(const NSError&)>;

    // A non-2xx status, an unreadable answer, a "code" other than 0 or no "download_url" is a failure.
    static std::shared_ptr<HTTPTask> uploadPhoto(const QCloudGrant& grant, std::string data, const std::string& fileId,
        std::function<void(double)> progress, Success success, Failure failure, double timeout = 60);
};
