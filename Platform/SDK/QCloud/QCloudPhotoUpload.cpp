/*
 * Builds one multipart POST from a grant and hands it to HTTPClient, with uploadCompletion turning
 * the answer into success or failure.
 */
#include <SDK/QCloud/QCloudPhotoUpload.h>

#include <Foundation/NSString.h>
#include <SDK/UploadAnswer.h>

std::shared_ptr<HTTPTask> QCloudPhotoUpload::uploadPhoto(const QCloudGrant& grant, std::string data, const std::string& fileId,
    std::function<void(double)> progress, Success success, Failure failure, double timeout)
{
    HTTPRequest request;
    request.method = "POST";
    // The id is escaped for the URL only; the multipart file name below carries it as given.
    request.url = grant.photosURL + "/" + NSString::stringByAddingPercentEscapes(fileId);
    request.timeoutInterval = timeout;
    request.setValue(grant.sign, "Authorization");
    request.multipart.push_back({ "FileContent", std::move(data), fileId, "image/jpeg" });
    // Returns a pointer into the answer, valid only while that answer lives; null means there is
    // no usable "data".
    UploadAnswerRule rule { "QCloudErrorDomain", 0, [](const Json& answer) -> const Json* {
        const Json* data = JSON::dictionary(answer, "data");
        return data && JSON::string(*data, "download_url") ? data : nullptr;
    } };
    return HTTPClient::send(std::move(request), uploadCompletion(std::move(rule), std::move(success), std::move(failure)), std::move(progress));
}
