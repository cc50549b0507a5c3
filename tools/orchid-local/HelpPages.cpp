// The static page host's help pages: the frequently asked questions (with the sign-in help under the
// fragment "#aboutlogin"), two pages they link to, each linking on to the other, and the thanks page.
// Every page has a <title>, which the app shows as the page's name. Any other path of the host is
// served as the picture host serves it.
#include "Service.h"

#include <string>

namespace orchid {
namespace {

std::string page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" + title + "</title>\n"
           "<style>body{font-family:sans-serif;margin:16px;color:#3d4245;line-height:1.6}"
           "h1{font-size:20px;color:#fe2454}a{color:#fe2454}li{margin:6px 0}</style>\n"
           "</head>\n<body>\n<h1>" + title + "</h1>\n" + body + "</body>\n</html>\n";
}

Answer html(const std::string& text) { return plainStatus(200, text, "text/html; charset=utf-8"); }

Answer questions(Call&)
{
    return html(page("常见问题",
        "<ul>\n"
        "<li><a href=\"account.html\">账号与登录</a></li>\n"
        "<li><a href=\"works.html\">作品与分享</a></li>\n"
        "</ul>\n"
        "<h2 id=\"aboutlogin\">登录遇到问题？</h2>\n"
        "<p>没有安装微信时，可以用新浪微博或 Folio 账号登录。</p>\n"));
}

Answer accountHelp(Call&)
{
    return html(page("账号与登录",
        "<p>微信、新浪微博和 Folio 账号都可以登录；登录七天后需要重新登录。</p>\n"
        "<p>修改密码：设置 → 修改密码。</p>\n"
        "<p><a href=\"works.html\">作品与分享</a> · <a href=\"index.html\">常见问题</a></p>\n"));
}

Answer worksHelp(Call&)
{
    return html(page("作品与分享",
        "<p>未发布的作品保存在草稿里；发布后可以分享到微信、QQ 和新浪微博，或复制链接。</p>\n"
        "<p><a href=\"account.html\">账号与登录</a> · <a href=\"index.html\">常见问题</a></p>\n"));
}

Answer thanks(Call&)
{
    return html(page("感谢",
        "<p>感谢每一位用 Folio 记录生活、提出意见的朋友。</p>\n"));
}

} // namespace

const RouteTable& helpRoutes()
{
    static const RouteTable routes = [] {
        RouteTable r {
            { "GET", "/qa/index.html", questions, Access::Open },
            { "GET", "/qa/account.html", accountHelp, Access::Open },
            { "GET", "/qa/works.html", worksHelp, Access::Open },
            { "GET", "/thanks/100.html", thanks, Access::Open },
        };
        for (const Route& picture : pictureRoutes())
            r.push_back(picture);
        return r;
    }();
    return routes;
}

} // namespace orchid
