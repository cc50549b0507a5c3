/*
 * Builds the completion handler that sorts an upload's outcome into one call to success or
 * failure. It checks the transfer and status first, then the shape of the answer, then the
 * service's own code and the caller's rule; the first check that fails ends the handling.
 */
#include <SDK/UploadAnswer.h>

HTTPClient::Completion uploadCompletion(UploadAnswerRule rule, std::function<void(const Json&)> success, std::function<void(const NSError&)> failure)
{
    return [rule = std::move(rule), success = std::move(success), failure = std::move(failure)](const HTTPResult& result) {
        auto fail = [&](const NSError& error) {
            if (failure)
                failure(error);
        };
        // Parsed before the status check so that a failed request can still carry the service's
        // explanation.
        auto answer = result.response ? JSON::parse(result.response->body) : std::nullopt;
        if (auto error = result.errorUnlessSuccessStatus()) {
            if (answer)
                error->userInfo["body"] = *answer;
            return fail(*error);
        }
        if (!answer || !answer->is_object())
            return fail(NSError::errorWithDomain(rule.errorDomain, NSPropertyListReadCorruptError, "The upload answer could not be read."));
        const auto code = JSON::integer(*answer, "code");
        // The rule's function runs only for the accepted code. Its pointer may lead into the local
        // answer, so success must not keep the address.
        const Json* value = code == rule.acceptedCode && rule.result ? rule.result(*answer) : nullptr;
        // A missing code is reported as -1. An accepted answer without the needed value also ends
        // here, keeping its accepted code, such as 200.
        if (!value)
            return fail(NSError::errorWithDomain(rule.errorDomain, code.value_or(-1), JSON::stringOr(*answer, "message", "The upload was refused."),
                Json { { "body", *answer } }));
        if (success)
            success(*value);
    };
}
