#pragma once
// A failure as a value: domain, code, description and details, the shape the URL loading system
// reports transport failures in (NSURLErrorDomain codes below).
#include <Foundation/Json.h>

#include <cstdint>
#include <string>

struct NSError {
    std::string domain;
    int64_t code = 0;
    std::string localizedDescription;
    Json userInfo = Json::object();

    static NSError errorWithDomain(std::string domain, int64_t code, std::string description, Json info = Json::object())
    {
        return NSError { std::move(domain), code, std::move(description), std::move(info) };
    }
};

inline const char* const NSURLErrorDomain = "NSURLErrorDomain";
inline const char* const NSCocoaErrorDomain = "NSCocoaErrorDomain";

enum : int64_t {
    NSURLErrorUnknown = -1,
    NSURLErrorCancelled = -999,
    NSURLErrorBadURL = -1000,
    NSURLErrorTimedOut = -1001,
    NSURLErrorUnsupportedURL = -1002,
    NSURLErrorCannotFindHost = -1003,
    NSURLErrorCannotConnectToHost = -1004,
    NSURLErrorNetworkConnectionLost = -1005,
    NSURLErrorBadServerResponse = -1011,
    NSURLErrorZeroByteResource = -1014,
    NSURLErrorCannotDecodeContentData = -1016,
    NSURLErrorCannotParseResponse = -1017,
    NSURLErrorNotConnectedToInternet = -1009,
    NSURLErrorSecureConnectionFailed = -1200,
    NSURLErrorServerCertificateUntrusted = -1202,
    NSURLErrorFileDoesNotExist = -1100,
    NSURLErrorCannotOpenFile = -3000,
    // A body that is not the JSON it should be (the platform's JSON reader reports this code).
    NSPropertyListReadCorruptError = 3840,
};
