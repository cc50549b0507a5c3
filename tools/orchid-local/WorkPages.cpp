// The work's own address, "<main base>/<ID>": the web page a published work becomes. The stand-in
// serves a substitute page, unsigned: the work's title, description and cover, one section per page,
// links that send the bridge's commands, the nickname of the "_token" cookie it received, and the
// answers it gives to the scripts the app runs in it (a JSON block the scriptable web engine reads).
#include "Service.h"

namespace orchid {

namespace {

std::string escapeHTML(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// A text as a page's share data link carries it: what an address cannot hold percent-escaped
// (UTF-8), the rest, "$" included, as it is (the hook script joins the texts unescaped).
std::string escapeURI(const std::string& s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~' || c == '$')
            out += char(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The value of one cookie of the request's Cookie header.
std::string cookieValue(const SeenRequest& r, const std::string& name)
{
    auto header = r.header("cookie");
    if (!header)
        return {};
    const std::string& h = *header;
    size_t pos = 0;
    while (pos < h.size()) {
        while (pos < h.size() && (h[pos] == ' ' || h[pos] == ';'))
            ++pos;
        size_t eq = h.find('=', pos);
        size_t end = h.find(';', pos);
        if (end == std::string::npos)
            end = h.size();
        if (eq != std::string::npos && eq < end && h.compare(pos, eq - pos, name) == 0)
            return h.substr(eq + 1, end - eq - 1);
        pos = end + 1;
    }
    return {};
}

Answer workPage(Call& c)
{
    const std::string id = c.r.route.size() > 1 ? c.r.route.substr(1) : std::string();
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
        return notServed("endpoint");
    Json* w = c.s.findWork(std::stoll(id));
    if (!w)
        return plainStatus(404, "no such work", "text/plain; charset=utf-8");
    const std::string title = w->value("Name", "");
    const std::string description = w->value("Description", "");
    const std::string cover = w->value("Thumbnail", "");
    std::string nickname;
    const std::string token = cookieValue(c.r, "_token");
    if (auto t = c.s.tokens.find(token); !token.empty() && t != c.s.tokens.end())
        nickname = c.s.users.value(std::to_string(t->second), Json::object()).value("Nickname", "");
    const Json& pages = (*w)["Pages"];

    Json answers = Json::object();
    answers["showAlert(window.curPageIndex)"] = Json { { "navigate", "folioapp://page/0" } };
    answers["click()"] = Json { { "navigate", "folioiosapp:comeback:$" + escapeURI(title) + "$" + escapeURI(description) + "$" + cover } };
    answers["window.curPageIndex"] = Json { { "result", "0" } };

    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>" + escapeHTML(title) + "</title>\n";
    html += "<meta name=\"description\" content=\"" + escapeHTML(description) + "\">\n";
    html += "<script type=\"application/x-script-answers\">" + answers.dump() + "</script>\n</head>\n<body>\n";
    html += "<header><h1>" + escapeHTML(title) + "</h1><p class=\"description\">" + escapeHTML(description) + "</p>";
    if (!cover.empty())
        html += "<img class=\"cover\" src=\"" + escapeHTML(cover) + "\">";
    html += "<p class=\"viewer\">" + escapeHTML(nickname) + "</p></header>\n";
    for (size_t i = 0; pages.is_array() && i < pages.size(); ++i) {
        const Json& p = pages[i];
        html += "<section id=\"page-" + std::to_string(i) + "\" data-page-id=\"" + std::to_string(p.value("ID", int64_t(0))) + "\">";
        html += "<a href=\"folioapp://page/" + std::to_string(i) + "\">第" + std::to_string(i + 1) + "页</a>";
        html += "<a href=\"folioapp:selectAnimation:" + std::to_string(p.value("ID", int64_t(0))) + "$5\">动画</a>";
        html += "</section>\n";
    }
    html += "<nav><a href=\"folioapp:startAnimationEdit\">设置动画</a><a href=\"folioapp:selectAnimation:12$5\">12$5</a>"
            "<a href=\"folioapp://page/2\">page 2</a></nav>\n";
    html += playerLinks(c, std::stoll(id));
    html += "</body></html>\n";
    return plainStatus(200, html, "text/html; charset=utf-8");
}

} // namespace

Route workPageRoute() { return { "GET", "/", workPage, Access::Open, nullptr, true }; }

} // namespace orchid
