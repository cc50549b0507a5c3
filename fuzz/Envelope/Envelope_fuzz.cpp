// Arbitrary bytes as the service's HTTP answer, with any status (or none: a transport failure): the
// envelope reader must never crash, must fail exactly when the status or the body is unusable, and
// must sort a signed call's answer by its code the way the callers rely on.
#include "support/FuzzCheck.h"

#include <Foundation/Json.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Network/HTTPClient.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The statuses that mean something to the reader, then any other number.
long statusOf(uint8_t selector, uint8_t low)
{
    static const long known[] = { 200, 201, 204, 299, 300, 301, 302, 304, 400, 401, 403, 404, 500, 502, 503, 199, 0, -1 };
    constexpr size_t n = sizeof known / sizeof known[0];
    return selector < n ? known[selector] : long(selector) << 8 | low;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const std::string url = "http://127.0.0.1:47800/main/WorkV2/List?device=iOS&version=1.0";
    HTTPResult result;
    const bool transportFailure = data[0] == 0xFF;
    if (transportFailure) {
        result.error = NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorTimedOut, "The request timed out.");
    } else {
        HTTPResponse response;
        response.statusCode = statusOf(data[0], data[1]);
        response.body.assign(reinterpret_cast<const char*>(data) + 2, size - 2);
        response.URL = url;
        response.headers = { { "Content-Type", "application/json; charset=utf-8" } };
        result.response = std::move(response);
    }

    using Kind = RZNetWorkTool::Reading::Kind;
    const auto plain = RZNetWorkTool::readPlainAnswer(result, url);
    const auto signedReading = RZNetWorkTool::readSignedAnswer(result, url);
    const bool usableStatus = !transportFailure && result.response->isSuccessStatus();
    const auto parsed = usableStatus ? JSON::parse(result.response->body) : std::nullopt;

    // A plain call: any JSON value of a 2xx answer, else the error.
    FUZZ_CHECK((plain.kind == Kind::Failed) == !parsed);
    FUZZ_CHECK(plain.kind == Kind::Failed || plain.kind == Kind::Answered);
    FUZZ_CHECK((plain.kind == Kind::Failed) == plain.error.has_value());
    FUZZ_CHECK(plain.kind == Kind::Failed ? plain.answer.is_null() : plain.answer == *parsed);

    // A signed call: only a dictionary is an answer, sorted by its code.
    const bool dictionary = parsed && parsed->is_object();
    FUZZ_CHECK((signedReading.kind == Kind::Failed) == !dictionary);
    FUZZ_CHECK((signedReading.kind == Kind::Failed) == signedReading.error.has_value());
    if (dictionary) {
        FUZZ_CHECK(signedReading.answer == *parsed);
        const auto code = JSON::integer(*parsed, "code");
        const Kind expected = code && *code == 200 ? Kind::Success
            : code && (*code == 302 || *code == 401) ? Kind::SignInEnded
                                                     : Kind::Refused;
        FUZZ_CHECK(signedReading.kind == expected);
        // What an error callback would show.
        const RZFailure failure = RZFailure::withAnswer(signedReading.answer);
        FUZZ_CHECK(failure.isAnswer());
        FUZZ_CHECK(failure.code() == JSON::integerOr(*parsed, "code", 0));
        (void)failure.description();
    } else {
        const RZFailure failure = RZFailure::withError(*signedReading.error);
        FUZZ_CHECK(!failure.isAnswer() && failure.code() == signedReading.error->code);
        (void)failure.description();
    }
    return 0;
}
