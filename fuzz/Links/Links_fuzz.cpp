// Arbitrary bytes as a link: the URL parser (absolute, relative to the service's addresses, query
// items, path pieces), the query reader, the app's profile links, and the links the WeChat, QQ and
// Weibo apps open to answer, with the Weibo web sign-in's redirect check. Nothing may crash, a link
// that parses must keep its text, and each answer link reaches its delegate exactly when it is taken.
#include "support/FuzzCheck.h"

#include <Foundation/NSURL.h>
#include <Main/Other/RZAppDelegate.h>
#include <Main/Other/RZAppKeys.h>
#include <SDK/QQ/QQApiInterface.h>
#include <SDK/WeChat/WXApi.h>
#include <SDK/Weibo/WeiboSDK.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct Answers : WXApiDelegate, QQApiInterfaceDelegate, WeiboSDKDelegate {
    int calls = 0;
    void onResp(const std::shared_ptr<BaseResp>& resp) override { calls += resp ? 1 : 100; }
    void onResp(const std::shared_ptr<QQBaseResp>& resp) override { calls += resp ? 1 : 100; }
    void didReceiveWeiboResponse(const std::shared_ptr<WBBaseResponse>& response) override { calls += response ? 1 : 100; }
};

std::shared_ptr<NSURL> g_bases[3];

bool validUTF8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        const unsigned char d = n > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F))
            return false; // overlong, surrogate or past U+10FFFF
        i += n;
    }
    return true;
}

void readURL(const std::shared_ptr<NSURL>& url)
{
    (void)url->path();
    (void)url->lastPathComponent();
    (void)url->pathExtension();
    (void)url->pathComponents();
    (void)url->queryItems();
    if (auto longer = url->URLByAppendingPathComponent("a b/c?#"))
        FUZZ_CHECK(longer->query() == url->query() && longer->fragment() == url->fragment()); // the component is escaped
    // What a link's text reads as must not change when it is read again.
    auto again = NSURL::URLWithString(url->absoluteString());
    FUZZ_CHECK(again && again->scheme() == url->scheme() && again->host() == url->host() && again->port() == url->port()
        && again->percentEncodedPath() == url->percentEncodedPath() && again->query() == url->query() && again->fragment() == url->fragment());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The app's own keys, so the answer links in the corpus are this app's.
    WXApi::registerApp(RZAppKeys::weChatAppId());
    (void)QQSignIn::initWithAppId(RZAppKeys::qqAppId());
    WeiboSDK::registerApp(RZAppKeys::weiboAppKey());
    g_bases[0] = NSURL::URLWithString("http://127.0.0.1:47800/main/WorkV2/Create?device=iOS");
    g_bases[1] = NSURL::URLWithString("https://folio.orchid.example/works/12/index.html#p2");
    g_bases[2] = NSURL::URLWithString("file:///var/mobile/Works/12/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (auto url = NSURL::URLWithString(text)) {
        FUZZ_CHECK(url->absoluteString() == text);
        readURL(url);
    }
    for (const auto& base : g_bases)
        if (auto resolved = NSURL::URLWithStringRelativeToURL(text, base)) {
            readURL(resolved);
            if (NSURL::URLWithString(text)->scheme().empty())
                FUZZ_CHECK(resolved->scheme() == base->scheme()); // a relative link keeps the page's scheme
        }
    if (size < 256)
        if (auto file = NSURL::fileURLWithPath(text))
            FUZZ_CHECK(file->isFileURL());

    // The query reader: what it reads, written again, reads the same (an item that is not UTF-8
    // once decoded keeps its raw text, so only decodable ones can come back as they were).
    const auto items = NSURLQuery::parse(text);
    if (std::all_of(items.begin(), items.end(), [](const auto& item) { return validUTF8(item.first) && validUTF8(item.second); }))
        FUZZ_CHECK(NSURLQuery::parse(NSURLQuery::build(items)) == items);

    // The app's profile links.
    if (auto id = RZAppDelegate::profileUserIDFromURL(text)) {
        FUZZ_CHECK(*id > 0);
        auto url = NSURL::URLWithString(text);
        FUZZ_CHECK(url && url->scheme() == "orchidfolio");
    }

    // The social apps' answers: taken (true) exactly when the delegate heard once.
    Answers wx, qq, wb;
    FUZZ_CHECK(WXApi::handleOpenURL(text, &wx) == (wx.calls == 1) && wx.calls <= 1);
    FUZZ_CHECK(QQApiInterface::handleOpenURL(text, &qq) == (qq.calls == 1) && qq.calls <= 1);
    FUZZ_CHECK(WeiboSDK::handleOpenURL(text, &wb) == (wb.calls == 1) && wb.calls <= 1);
    FUZZ_CHECK(!WXApi::handleOpenURL(text, nullptr) || wx.calls == 1);

    // The web sign-in: a code only from the registered redirect address itself.
    const std::string redirect = RZAppKeys::weiboRedirectURI();
    if (auto code = WeiboSDK::authorizationCodeFromRedirect(text, redirect)) {
        FUZZ_CHECK(!code->empty());
        auto page = NSURL::URLWithString(text);
        auto expected = NSURL::URLWithString(redirect);
        FUZZ_CHECK(page && expected && page->scheme() == expected->scheme() && page->user().empty());
    }
    return 0;
}
