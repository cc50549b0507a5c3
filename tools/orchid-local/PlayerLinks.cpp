// The work player's commands on a work page: the links a page sends when the reader switches
// works, enters or leaves full screen, or opens an outside page. Tests click them to play the page.
#include "Service.h"

namespace orchid {

std::string playerLinks(Call& c, int64_t workId)
{
    const std::string viewer = c.s.base() + "/main/" + std::to_string(workId);
    return "<nav class=\"player\">"
           "<a href=\"folioapp:switchWorkStart\">上一个/下一个</a>"
           "<a href=\"folioapp:switchWorkEnd:2\">第3个作品</a>"
           "<a href=\"folioapp:enterFullScreen\">全屏</a>"
           "<a href=\"folioapp:leaveFullScreen\">退出全屏</a>"
           "<a href=\"folioapp:open:" + viewer + "\">打开</a>"
           "</nav>\n";
}

} // namespace orchid
