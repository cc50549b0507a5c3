/*
 * Makes a signed request to the local server, blocking until the answer comes, and renders a
 * drawing callback into encoded image bytes. Both are stateless helpers: a client or a bitmap
 * context is opened for one call and given up at its end.
 */
#include "DemoCalls.h"

#include <Main/Tools/RZNetWorkTool.h>
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>

#include <httplib.h>

namespace DemoService {

Json call(orchid::OrchidLocal& server, const std::string& method, const std::string& target, const std::string& token, const Json& body)
{
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(5);
    // Serialised once, so that the signature and a POST cover the same bytes. `date` is likewise
    // shared by the header and the signature.
    const std::string bodyText = body.is_null() ? std::string() : JSON::write(body);
    const std::string date = RZNetWorkTool::httpDate();
    httplib::Headers headers {
        { "Date", date },
        { "Authorization", RZNetWorkTool::authorization(method, server.baseURL() + target, date, token, bodyText) },
    };
    auto res = method == "GET" ? client.Get(target, headers) : client.Post(target, headers, bodyText, "application/json; charset=utf-8");
    if (!res)
        return nullptr;
    return JSON::parse(res->body).value_or(Json());
}

std::string drawPicture(double w, double h, bool png, const std::function<void(const CGContextRef&)>& draw)
{
    // The second argument makes the context opaque for JPEG, which has no alpha channel.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(w, h), !png, 1);
    if (auto c = UIGraphicsGetCurrentContext())
        draw(c);
    auto picture = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto bytes = png ? UIImagePNGRepresentation(picture) : UIImageJPEGRepresentation(picture, 0.85);
    return bytes.value_or("");
}

} // namespace DemoService
