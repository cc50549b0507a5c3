/*
 * Builds a multipart form from an issued grant and a file, then sends it through the HTTP client.
 * The policy and signature go in unchanged as plain fields ahead of the file, and the shared
 * upload completion judges the answer.
 */
#include <SDK/UpYun/UpYunFormUpload.h>

#include <SDK/UploadAnswer.h>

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
    // The rule returns the whole answer, not just its "url", so success receives the full object;
    // the "url" only has to be present as a string.
    UploadAnswerRule rule { "UpYunErrorDomain", 200, [](const Json& answer) { return JSON::string(answer, "url") ? &answer : nullptr; } };
    return HTTPClient::send(std::move(request), uploadCompletion(std::move(rule), std::move(success), std::move(failure)), std::move(progress));
}
