#pragma once
// A URL request as the app describes one to a web view or a loader: the address, the method, header
// fields, a body and a time-out. A value; NSMutableURLRequest is the same type (every field is
// settable), since C++ has no need for the platform's mutable/immutable pair.
#include <Foundation/NSURL.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct NSURLRequest {
    std::shared_ptr<NSURL> URL;
    std::string HTTPMethod = "GET";
    std::vector<std::pair<std::string, std::string>> allHTTPHeaderFields;
    std::string HTTPBody;
    double timeoutInterval = 60;

    // A GET of `url` (which may be nil: loading such a request fails as a bad URL).
    static NSURLRequest requestWithURL(std::shared_ptr<NSURL> url, double timeoutInterval = 60)
    {
        NSURLRequest r;
        r.URL = std::move(url);
        r.timeoutInterval = timeoutInterval;
        return r;
    }

    // Sets a header field, replacing an earlier value of the same name (case-insensitive).
    void setValue(const std::string& value, const std::string& forHTTPHeaderField);
    std::optional<std::string> valueForHTTPHeaderField(const std::string& name) const;
};

using NSMutableURLRequest = NSURLRequest;
