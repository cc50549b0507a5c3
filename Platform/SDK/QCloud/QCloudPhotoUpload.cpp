#include <SDK/QCloud/QCloudPhotoUpload.h>

#include <Foundation/NSString.h>

std::shared_ptr<HTTPTask> QCloudPhotoUpload::uploadPhoto(const QCloudGrant& grant, std::string data, const std::string& fileId,
    std::function<void(double)> progress, Success success, Failure failure, double timeout)
{
    HTTPRequest request;
    request.method = "POST";
    request.url = grant.photosURL + "/" + NSString::stringByAddingPercentEscapes(fileId);
    request.timeoutInterval = timeout;
    request.setValue(grant.sign, "Authorization");
    request.multipart.push_back({ "FileContent", std::move(data), fileId, "image/jpeg" });
    return HTTPClient::send(std::move(request), [success = std::move(success), failure = std::move(failure)](const HTTPResult& result) {
        auto answer = result.response ? JSON::parse(result.response->body) : std::nullopt;
        if (auto error = result.errorUnlessSuccessStatus()) {
            if (answer)
                error->userInfo["body"] = *answer;
            if (failure)
                failure(*error);
            return;
        }
        const Json* data = answer ? JSON::dictionary(*answer, "data") : nullptr;
        if (!answer || JSON::integerOr(*answer, "code", -1) != 0 || !data || !JSON::string(*data, "download_url")) {
            if (failure)
                failure(NSError::errorWithDomain("QCloudErrorDomain", answer ? JSON::integerOr(*answer, "code", -1) : NSPropertyListReadCorruptError,
                    answer ? JSON::stringOr(*answer, "message", "The upload was refused.") : "The upload answer could not be read."));
            return;
        }
        if (success)
            success(*data);
    }, std::move(progress));
}
