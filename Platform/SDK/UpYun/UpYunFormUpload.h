#pragma once
// The UpYun form-upload client: one multipart POST to the bucket's form address carrying the
// service-issued "policy" and "signature" and the file. The signature is made by whoever holds the
// form secret (the service); the client only forwards it. Callbacks run on the main queue.
#include <Foundation/Json.h>
#include <Network/HTTPClient.h>

#include <functional>
#include <memory>
#include <string>

struct UpYunGrant {
    std::string formURL;    // "https://v0.api.upyun.com/<bucket>"
    std::string policy;     // Base64 of the policy JSON (bucket, expiration, save-key)
    std::string signature;  // as issued with the policy
};

class UpYunFormUpload {
public:
    using Success = std::function<void(const Json& answer)>;  // the answer, its "url" the saved path
    using Failure = std::function<void(const NSError&)>;

    // Uploads `data` as the form's "file" part. A non-2xx status, an answer that is not JSON or one
    // whose "code" is not 200 (or that lacks "url") is a failure.
    static std::shared_ptr<HTTPTask> uploadData(const UpYunGrant& grant, std::string data, const std::string& fileName,
        const std::string& contentType, std::function<void(double)> progress, Success success, Failure failure,
        double timeout = 60);
};
