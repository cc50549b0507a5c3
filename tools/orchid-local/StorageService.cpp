// Storage: the three upload providers as the app's SDKs meet them (UpYun's form API, QCloud's photo
// upload, a blob container with shared-access grants) and the pictures the stand-in serves.
#include "Service.h"

#include <Foundation/Digest.h>

#include <ctime>

namespace orchid {

namespace {

// Kept as base64 text and decoded by picture() on each request that falls back to it.
const char* const kHeadPicturePNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// UpYun form API: policy + signature (made by the service with its form secret) + file.
Answer upYunUpload(Call& c)
{
    // A missing part becomes an empty string, so it ends in one of the refusals below and not in a
    // null pointer.
    const BodyPart* policyPart = c.part("policy");
    const BodyPart* signaturePart = c.part("signature");
    std::string policy = policyPart ? policyPart->content : "";
    std::string signature = signaturePart ? signaturePart->content : "";
    // The signature covers the policy in its encoded form, so it is compared before the policy is
    // decoded or parsed.
    if (Digest::md5Hex(policy + "&" + kUpYunFormSecret) != signature)
        return providerRefusal(403, 401, "Signature error");
    auto decoded = Digest::base64Decode(policy);
    auto policyJson = decoded ? JSON::parse(*decoded) : std::nullopt;
    // A policy without an expiration reads as 0 and counts as expired; one that expires in this
    // very second still passes.
    if (!policyJson || toInt(policyJson->value("expiration", Json(0))) < nowSeconds())
        return providerRefusal(403, 403, "Policy expired");
    const BodyPart* file = c.part("file");
    if (!file || file->content.empty())
        return providerRefusal(400, 400, "File required");
    // The suffix starts at the last dot: a.b.png gives .png, and a name without a dot gets .jpg.
    std::string suffix = file->fileName.find('.') != std::string::npos ? file->fileName.substr(file->fileName.rfind('.')) : ".jpg";
    std::time_t tt = std::time(nullptr);
    std::tm tm {};
    // The day in the key is the UTC day. gmtime_r fills the local tm, where gmtime would use a
    // buffer shared between threads.
    gmtime_r(&tt, &tm);
    char day[32];
    std::strftime(day, sizeof day, "/%Y/%m/%d/", &tm);
    // The same bytes with the same suffix on the same UTC day give the same key, so a repeated
    // upload lands on the same path.
    std::string key = day + Digest::md5Hex(file->content) + suffix;
    // The file is stored under /img/upyun plus the key, but the answer carries the key alone, so
    // whoever builds the full address must add the front part.
    c.s.storeUpload("/img/upyun" + key, file->content, file->contentType.empty() ? "image/jpeg" : file->contentType);
    Answer a;
    a.json = Json { { "code", 200 }, { "message", "ok" }, { "url", key } };
    return a;
}

// Photo upload: POST <Url>/<fileid>, Authorization = the service's time-limited sign.
Answer qCloudUpload(Call& c)
{
    // rfind from position 0 tests whether the route starts with the prefix. A route equal to the
    // prefix has no file id and is refused as well.
    const std::string prefix = "/photos/v2/10001/folio/0/";
    if (c.r.route.rfind(prefix, 0) != 0 || c.r.route.size() == prefix.size())
        return providerRefusal(404, -1, "bad path");
    std::string fileid = c.r.route.substr(prefix.size());
    // An absent Authorization header is checked as an empty sign. The grant is settled before the
    // file part is looked at.
    if (!c.s.checkGrant("qcloud:10001/folio", c.r.header("authorization").value_or("")))
        return providerRefusal(401, -96, "check sign fail");
    const BodyPart* file = c.part("FileContent");
    if (!file || file->content.empty())
        return providerRefusal(400, -5, "FileContent required");
    std::string url = c.s.storeUpload("/img/qcloud/" + fileid, file->content, "image/jpeg");
    Answer a;
    a.json = Json { { "code", 0 }, { "message", "SUCCESS" }, { "data", Json { { "fileid", fileid }, { "url", url }, { "download_url", url } } } };
    return a;
}

// The blob's path below the container, or nullopt for a path outside it.
std::optional<std::string> blobPath(const Call& c)
{
    const std::string prefix = "/folio/";
    if (c.r.route.rfind(prefix, 0) != 0 || c.r.route.size() == prefix.size())
        return std::nullopt;
    // The container stays in the path: /folio/a.jpg becomes /blob/folio/a.jpg. blobRead and
    // blobWrite both come through here, which is how a read finds what a write stored.
    return "/blob" + c.r.route;
}

// A path outside the container and a blob that was never stored both answer 404.
Answer blobRead(Call& c)
{
    auto path = blobPath(c);
    if (!path)
        return plainStatus(404);
    auto it = c.s.uploads.find(*path);
    if (it == c.s.uploads.end())
        return plainStatus(404);
    return plainStatus(200, it->second.bytes, it->second.type);
}

// The checks run from the path (404) to the grant (403) to the header and body (400), so nothing
// is stored until all have passed.
Answer blobWrite(Call& c)
{
    auto path = blobPath(c);
    if (!path)
        return plainStatus(404);
    std::string se, sig;
    // If a parameter is repeated, its last value counts.
    for (const auto& [k, v] : c.r.query) {
        if (k == "se") se = v;
        if (k == "sig") sig = v;
    }
    if (sig.empty() || se.empty() || !c.s.checkGrant("blob:folio", sig))
        return plainStatus(403, "AuthenticationFailed");
    if (c.r.header("x-ms-blob-type").value_or("") != "BlockBlob" || c.r.body.empty())
        return plainStatus(400, "InvalidHeaderValue");
    c.s.storeUpload(*path, c.r.body, c.r.header("content-type").value_or("application/octet-stream"));
    return plainStatus(201);
}

// Uploads are searched first, by the full path, so a picture stored as /img/head_pic.png would
// take the place of the built-in one.
Answer picture(Call& c)
{
    auto it = c.s.uploads.find(c.r.path);
    if (it != c.s.uploads.end())
        return plainStatus(200, it->second.bytes, it->second.type);
    if (c.r.path == "/img/head_pic.png")
        return plainStatus(200, Digest::base64Decode(kHeadPicturePNG).value_or(""), "image/png");
    return plainStatus(404, "not found");
}

} // namespace

const RouteTable& upYunRoutes()
{
    static const RouteTable routes { { "POST", "/", upYunUpload, Access::Open, nullptr, true } };
    return routes;
}

const RouteTable& qCloudRoutes()
{
    static const RouteTable routes { { "POST", "/", qCloudUpload, Access::Open, nullptr, true } };
    return routes;
}

// Both entries have the same path, so the method alone decides between reading and writing.
const RouteTable& blobRoutes()
{
    static const RouteTable routes {
        { "GET", "/", blobRead, Access::Open, nullptr, true },
        { "PUT", "/", blobWrite, Access::Open, nullptr, true },
    };
    return routes;
}

// The five names must match kButtons, since signUpButtonPicture compares the route again and
// answers 404 for a name it does not hold.
const RouteTable& pictureRoutes()
{
    static const RouteTable routes {
        { "GET", "/09af374940fbfe480b6cbfe872527a19.png", signUpButtonPicture, Access::Open },
        { "GET", "/62a2aa38945459663f2167b1f7f12a49.png", signUpButtonPicture, Access::Open },
        { "GET", "/0afd78c6c9d725f9837b62f141b1d74e.png", signUpButtonPicture, Access::Open },
        { "GET", "/7381fa2e75171c8dc4fa82ceec1ab2e6.png", signUpButtonPicture, Access::Open },
        { "GET", "/b5a498121520b01f0cbebcb2d8303fd7.png", signUpButtonPicture, Access::Open },
        { nullptr, "/", picture, Access::Open, nullptr, true },
    };
    return routes;
}

} // namespace orchid
