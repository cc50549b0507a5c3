#include <SDK/UpYun/UpYunFormUpload.h>

std::shared_ptr<HTTPTask> UpYunFormUpload::uploadData(const UpYunGrant& grant, std::string data, const std::string& fileName,
    const std::string& contentType, std::function<void(double)> progress, Success success, Failure failure, double timeout)
{
    HTTPRequest request;
    request.method = "POST";
    request.url = grant.formURL;
    request.timeoutInterval = timeout;
    request.multipart.push_back({ "policy", grant.policy, std::nullopt, std::nullopt });
    request.multipart.push_back({ "signature", grant.signature, std::nullopt, std::nullopt });
    request.multipart.push_back({ "file", std::move(data), fileName, contentType });
    return HTTPClient::send(std::move(request), [success = std::move(success), failure = std::move(failure)](const HTTPResult& result) {
        auto answer = result.response ? JSON::parse(result.response->body) : std::nullopt;
        if (auto error = result.errorUnlessSuccessStatus()) {
            if (answer)
                error->userInfo["body"] = *answer;
            if (failure)
                failure(*error);
            return;
        }
        if (!answer || !answer->is_object()) {
            if (failure)
                failure(NSError::errorWithDomain("UpYunErrorDomain", NSPropertyListReadCorruptError, "The upload answer could not be read."));
            return;
        }
        if (JSON::integerOr(*answer, "code", 0) != 200 || !JSON::string(*answer, "url")) {
            if (failure)
                failure(NSError::errorWithDomain("UpYunErrorDomain", JSON::integerOr(*answer, "code", -1),
                    JSON::stringOr(*answer, "message", "The upload was refused."), Json { { "body", *answer } }));
            return;
        }
        if (success)
            success(*answer);
    }, std::move(progress));
}
