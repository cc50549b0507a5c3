#pragma once
// The upload provider rule. The service names the provider it prefers and hands out time-limited
// credentials for it (signed GET of the main service's "/Upload/Provider"); they are cached until
// they run out ("ExpiresIn" seconds, less a minute of margin). Each provider's request:
//   UpYun:  form POST of policy + signature + file; address = Host + the answer's "url".
//   QCloud: POST <photos address>/<object name> with the sign; address = the answer's "download_url";
//           its progress is reported as the transfer's fraction / 1.02, so it stays below 1.
//   Blob:   PUT <container>/<object name>.jpg?<SAS token>, "x-ms-blob-type: BlockBlob", status 201;
//           address = <container>/<object name>.jpg.
#include <Foundation/Json.h>
#include <Main/Tools/RZNetWorkTool.h>
#include <Network/HTTPClient.h>
#include <SDK/QCloud/QCloudPhotoUpload.h>
#include <SDK/UpYun/UpYunFormUpload.h>

#include <functional>
#include <optional>
#include <string>

class RZUploadProvider {
public:
    enum class Kind { UpYun, QCloud, Blob };

    struct Grant {
        Kind kind = Kind::QCloud;
        UpYunGrant upyun;
        std::string upyunHost;
        QCloudGrant qcloud;
        std::string blobContainer;
        std::string blobSas;
        double expiresAt = 0; // seconds since 1970

        // Reads the "/Upload/Provider" answer's "data"; nullopt when the preferred provider's part is missing.
        static std::optional<Grant> fromAnswer(const Json& data, double now);
    };

    // The cached grant while it is valid.
    static std::optional<Grant> current();
    static bool isValid();
    static void invalidate();
    // Asks the service for the preferred provider unless `onlyWhenExpired` and the cached one is still
    // valid. Concurrent callers share one request. completion(nullopt) on success, else the failure.
    static void refresh(bool onlyWhenExpired, std::function<void(const std::optional<RZFailure>&)> completion);

    // Uploads `data` under `objectName` with the grant's provider. Callbacks on the main queue;
    // progress never after success or failure.
    static void upload(const Grant& grant, std::string data, const std::string& objectName,
        std::function<void(double)> progress, std::function<void(const std::string& url)> success,
        std::function<void(const NSError&)> failure);

    // The blob PUT of `data` under `blobName` with the grant's SAS token (nullopt for another provider).
    static std::optional<HTTPRequest> blobRequest(const Grant& grant, std::string data, const std::string& blobName);
};
