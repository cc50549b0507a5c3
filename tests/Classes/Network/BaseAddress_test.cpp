// Base addresses as a configuration may write them: normalised once when read, so that the signed
// text is the URL the service rebuilds from the request line and the Host header.
#include "ServiceTest.h"

#include <Foundation/Digest.h>
#include <Foundation/NSString.h>

namespace {

struct BaseCase {
    const char* written;
    const char* normalised;
};

class BaseAddressTest : public ServiceTest {};

TEST_F(BaseAddressTest, EveryBaseIsNormalisedWhenTheConfigurationIsRead)
{
    const BaseCase cases[] = {
        { "http://127.0.0.1:80/main/", "http://127.0.0.1/main" },
        { "http://127.0.0.1:80", "http://127.0.0.1" },
        { "http://host:8080/main/", "http://host:8080/main" },
        { "https://host:443/x", "https://host/x" },
        { "https://host:443/", "https://host" },
        { "https://host:8443/x//", "https://host:8443/x" },
        { "http://host:443/x", "http://host:443/x" },   // not the default port of http
        { "https://host:80/x", "https://host:80/x" },   // nor 80 of https
        { "HTTPS://Orchid.Example.COM:443/Main/", "https://orchid.example.com/Main" }, // the path keeps its case
        { "HTTP://LOCALHOST/", "http://localhost" },
        { "http://[::1]:80/main", "http://[::1]/main" },
        { "http://[::1]:9000/main", "http://[::1]:9000/main" },
        { "http://user@Host:80/a", "http://user@host/a" },
        { "http://host/a?b=C", "http://host/a?b=C" },
        { "", "" },
    };
    for (const char* key : { "main", "social", "signin", "message", "log", "image", "music", "help" }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(key) + " " + c.written);
            RZServiceConfig::reset();
            RZServiceConfig::overrideConfiguration(Json { { key, c.written } });
            EXPECT_EQ(RZServiceConfig::normalisedBase(c.written), c.normalised);
            EXPECT_EQ(RZServiceConfig::setting(key).value_or(Json()), Json(c.normalised)) << "stored normalised, not at each use";
        }
    }
    RZServiceConfig::reset();
    RZServiceConfig::overrideConfiguration(Json { { "main", "HTTP://127.0.0.1:80/main/" }, { "social", "https://S:443/" } });
    EXPECT_EQ(RZServiceConfig::mainBase(), "http://127.0.0.1/main");
    EXPECT_EQ(RZServiceConfig::socialBase(), "https://s");
}

// A signed call against the stand-in, which checks the signature over the URL it rebuilt, with the
// base written in ways that all mean the same address.
TEST_F(BaseAddressTest, SignedCallsHoldForEveryWayOfWritingTheBase)
{
    signIn();
    const std::string main = server.serviceConfiguration()["main"].get<std::string>();
    ASSERT_EQ(main.rfind("http://127.0.0.1:", 0), 0u);
    const std::string upper = "HTTP://127.0.0.1:" + main.substr(std::string("http://127.0.0.1:").size());
    for (const std::string& written : { main, main + "/", main + "///", upper, upper + "/" }) {
        SCOPED_TRACE(written);
        RZServiceConfig::overrideConfiguration(Json { { "main", written } });
        server.clearRequests();
        std::optional<bool> ok;
        RZNetWorkTool::rzGetWithURL(RZServiceConfig::mainBase() + "/boot/start", Json { { "a", "b" } }, [&](const Json&) { ok = true; },
            [&](const RZFailure&) { ok = false; });
        ASSERT_TRUE(runUntil([&] { return ok.has_value(); }));
        EXPECT_TRUE(*ok);
        auto seen = server.lastRequestTo("/boot/start");
        ASSERT_TRUE(seen);
        EXPECT_TRUE(seen->signatureValid);
        EXPECT_EQ(seen->target.find("//"), std::string::npos) << seen->target;
    }
}

// No server listens on the default ports here: the text the app signs is checked against the text
// the service would rebuild from the request (the Host header names no default port).
TEST_F(BaseAddressTest, DefaultPortsAreSignedAsTheServiceRebuildsThem)
{
    signIn();
    struct PortCase {
        const char* written;
        const char* hostHeader; // what the HTTP library sends for that address
        const char* scheme;
    };
    for (const PortCase& c : { PortCase { "http://127.0.0.1:80/main/", "127.0.0.1", "http" }, PortCase { "https://Orchid.example:443/main", "orchid.example", "https" },
             PortCase { "http://orchid.example:80", "orchid.example", "http" } }) {
        SCOPED_TRACE(c.written);
        RZServiceConfig::overrideConfiguration(Json { { "main", c.written } });
        // The URL a signed GET sends, as the client writes it.
        const std::string sent = NSString::stringByAddingPercentEscapesForURL(RZNetWorkTool::urlWithDeviceQuery(RZServiceConfig::mainBase() + "/boot/start"));
        const std::string authority = std::string(c.scheme) + "://" + c.hostHeader;
        ASSERT_EQ(sent.rfind(authority, 0), 0u) << sent;
        const std::string target = sent.substr(authority.size());
        ASSERT_TRUE(target.empty() || target.front() == '/') << sent;
        const std::string rebuilt = authority + target;
        const std::string date = RZNetWorkTool::httpDate();
        EXPECT_EQ(RZNetWorkTool::authorization("GET", sent, date, token, ""),
            "_token " + token + Digest::md5Hex(orchid::signatureText("GET", rebuilt, date, token, "")));
    }
}

} // namespace
