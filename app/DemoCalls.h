#pragma once
// What every part of the demo data uses to fill the stand-in: a signed call as the app makes it, and
// a picture drawn and encoded.
#include <OrchidLocal.h>

#include <CoreGraphics/CGContext.h>
#include <Foundation/Json.h>

#include <functional>
#include <string>

namespace DemoService {

// A call signed with `token` ("" for none) straight to the stand-in; the answer's JSON, null when
// there was none.
Json call(orchid::OrchidLocal& server, const std::string& method, const std::string& target, const std::string& token, const Json& body);

// A picture of w × h points drawn at one pixel per point, as PNG (with alpha) or JPEG at 0.85.
std::string drawPicture(double w, double h, bool png, const std::function<void(const CGContextRef&)>& draw);

} // namespace DemoService
