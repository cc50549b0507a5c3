/*
 * Sends one signed request to a server on this machine and turns the outcome into a Reply. call()
 * builds the date, the URL and the body text once each, because the MD5 signature covers those
 * strings and the request has to carry the same ones. Text that is not JSON leaves the parsed
 * value null and stays readable as the raw body.
 */
#pragma once
// Calls to a running stand-in straight over HTTP, signed as the app signs them.
#include <Foundation/Digest.h>
#include <Foundation/Json.h>

#include <OrchidLocal.h>

#include <httplib.h>

#include <ctime>
#include <string>

namespace standin {

inline std::string httpDate(std::time_t t = std::time(nullptr))
{
    std::tm tm {};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return buf;
}

struct Reply {
    int status = 0;   // 0: no answer (connection refused, reset, cut)
    std::string body;
    Json json;
};

inline Reply call(int port, const std::string& method, const std::string& target, const std::string& token, const Json& body = nullptr,
    int timeoutSeconds = 10)
{
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2);
    client.set_read_timeout(timeoutSeconds);
    const std::string text = body.is_null() ? std::string() : JSON::write(body);
    const std::string date = httpDate();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + target;
    httplib::Headers headers { { "Date", date },
        { "Authorization", "_token " + token + Digest::md5Hex(orchid::signatureText(method, url, date, token, text)) } };
    auto res = method == "GET" ? client.Get(target, headers) : client.Post(target, headers, text, "application/json; charset=utf-8");
    Reply r;
    if (!res)
        return r;
    r.status = res->status;
    r.body = res->body;
    r.json = JSON::parse(res->body).value_or(Json());
    return r;
}

// 0 also comes back for no answer, a non-object body or a missing "code", so check the status as
// well.
inline int code(const Reply& r) { return r.json.is_object() ? static_cast<int>(r.json.value("code", 0)) : 0; }

} // namespace standin
