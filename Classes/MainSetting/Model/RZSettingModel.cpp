/*
 * Supplies a settings row with its readable subtitle and with the text heights of the work being
 * edited. The heights start from the work number in the user defaults, look the work up in the
 * database and measure its text, so they follow a change of that number at the next read.
 */
#include <MainSetting/Model/RZSettingModel.h>

#include <Foundation/NSUserDefaults.h>
#include <Main/Tools/RZSqliteTool.h>
#include <UIKit/NSAttributedString.h>
#include <UIKit/NSStringDrawing.h>
#include <UIKit/UIFont.h>

#include <limits>
#include <utility>

std::optional<std::string> RZSettingModel::labelOfKey(const std::string& key)
{
    static const std::pair<const char*, const char*> labels[] = {
        { "push", "推进" }, { "fade", "淡入" }, { "tease", "梳理" }, { "switch", "切换" }, { "overturn", "翻转" },
        { "cube", "立方体" }, { "chessboard", "棋盘" }, { "random", "随机" }, { "shoushiclick", "点击" }, { "shoushipush", "上翻" },
    };
    for (const auto& [k, label] : labels)
        if (key == k)
            return std::string(label);
    return std::nullopt;
}

// Gives 0 when the default was never set.
int64_t RZSettingModel::settingWorkID() { return NSUserDefaults::standardUserDefaults()->integerForKey("SettingWorkID"); }

const std::string& RZSettingModel::subttile()
{
    if (!m_subttile) {
        m_read.clear();
        return m_read;
    }
    // "fade" becomes "淡入" and is kept that way; since no label is itself a key, later reads leave
    // it unchanged.
    if (auto label = labelOfKey(*m_subttile))
        m_subttile = *label;
    // The returned reference points at m_read, so the next read of this row may change the text
    // behind it.
    m_read = *m_subttile;
    return m_read;
}

std::shared_ptr<RZWorkList> RZSettingModel::list()
{
    m_list = RZSqliteTool::searchListWithID(settingWorkID());
    return m_list;
}

namespace {

double measured(const std::optional<std::string>& text)
{
    // Must match the font and width the text is drawn with, or the height will not fit.
    const NSAttributes attributes { { NSFontAttributeName, UIFont::systemFontOfSize(15) } };
    const unsigned options = NSStringDrawingUsesLineFragmentOrigin | NSStringDrawingUsesFontLeading | NSStringDrawingTruncatesLastVisibleLine;
    return NSStringDrawing::boundingRectWithSize(text.value_or(""), CGSizeMake(166, std::numeric_limits<double>::max()), options, attributes)
        .size.height;
}

} // namespace

double RZSettingModel::titltHeight()
{
    // Each height read runs its own database search; a work that is not found is measured as empty
    // text.
    auto work = list();
    return measured(work ? work->Title : std::nullopt);
}

double RZSettingModel::descriptionHeight()
{
    auto work = list();
    return measured(work ? work->Description : std::nullopt);
}
