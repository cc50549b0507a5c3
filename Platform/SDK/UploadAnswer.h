#pragma once
// How the cloud storage clients finish an upload: a transfer failure or non-2xx status is handed on
// with the answer (if readable) in "body"; an answer that is not a JSON object is unreadable; an
// answer whose "code" is not the accepted one, or that lacks what the caller needs, is a refusal
// carrying the service's "message" and the answer in "body". Only then does success run.
#include <Foundation/Json.h>
#include <Network/HTTPClient.h>

#include <cstdint>
#include <functional>
#include <string>

struct UploadAnswerRule {
    std::string errorDomain;
    int64_t acceptedCode = 0;
    // What success is handed from an accepted answer; nullptr when the answer lacks it.
    std::function<const Json*(const Json& answer)> result;
};

HTTPClient::Completion uploadCompletion(UploadAnswerRule rule, std::function<void(const Json&)> success, std::function<void(const NSError&)> failure);
