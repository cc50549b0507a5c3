/*
 * Builds the entry screen for one address and hands the checked text to whoever opened it. The
 * `type` is read as the view loads, so it must be set before then; it picks the title, the
 * placeholder and the extra views, and later the way the text leaves and the screen closes. Both
 * exits, done and back, first end editing and then pass through checkedText, where a refused link
 * stops them before anything is handed over or closed. Type 1 builds no box and skips that check.
 */
#include <Edit/Controller/RZSignUpControllers/RZSignUpURLViewController.h>

#include <Edit/View/OtherViews/RZVideoTipImageView.h>
#include <Edit/View/OtherViews/RZpointIfoView.h>
#include <Main/Libs/LXFoundation/LXMutableDictionary.h>
#include <Main/Other/RZHUDToast.h>
#include <Main/Tools/RZServiceConfig.h>
#include <Main/Tools/RZSqliteTool.h>
#include <Profile/View/RZTipsTextView.h>
#include <SDK/Umeng/UMAnalytics.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIDevice.h>
#include <UIKit/UIFont.h>
#include <UIKit/UILabel.h>
#include <UIKit/UITextInput.h>

#include <cstdlib>

namespace {

// Gives nullopt for a null dictionary, an absent key and a value that is not a string alike, so a
// number stored under "URL" leaves the box empty instead of making get throw.
std::optional<std::string> textOf(const std::shared_ptr<LXMutableDictionary>& dict, const char* key)
{
    if (!dict)
        return std::nullopt;
    const Json* v = dict->objectForKey(key);
    return v && v->is_string() ? std::optional<std::string>(v->get<std::string>()) : std::nullopt;
}

const char* titleOf(long type)
{
    switch (type) {
    case 0: return "编辑链接地址";
    case 1: return "编辑地址信息";
    case 2: return "编辑视频地址";
    case 3: return "自定义音乐";
    default: return "";
    }
}

// A "web" setting that is absent or not a string falls back to the help host, so the music note
// has an address to show in either case.
std::string webSite()
{
    if (auto v = RZServiceConfig::setting("web"); v && v->is_string())
        return v->get<std::string>();
    return RZServiceConfig::helpHost();
}

} // namespace

std::shared_ptr<RZSignUpURLViewController> RZSignUpURLViewController::create() { return makeObject<RZSignUpURLViewController>(); }

void RZSignUpURLViewController::viewDidLoad()
{
    RZSignUpBaseViewController::viewDidLoad();
    setUpSubViews();
    // The buttons are members of this controller, so their actions hold it weakly; a strong
    // capture would keep the screen alive through its own buttons.
    std::weak_ptr<RZSignUpURLViewController> weak = self<RZSignUpURLViewController>();
    doneButton = makeDoneButton([weak] { if (auto me = weak.lock()) me->saveUserInfo(); }, false);
    backButton = makeBackButton([weak] { if (auto me = weak.lock()) me->back(); });
    setTitle(std::string(titleOf(type)));
}

void RZSignUpURLViewController::setUpSubViews()
{
    // Read ahead of the type 1 return, so the title is stored for that type as well. For type 0 it
    // goes out again as the first argument of SettingBackBlock.
    selfTitle = textOf(dict(), "Title");
    // A map address is not typed here: the screen only closes.
    if (type == 1)
        return;
    addressURLTextView = RZTipsTextView::initWithFrame(CGRectZero);
    addressURLTextView->setFont(UIFont::systemFontOfSize(14));
    addressURLTextView->setText(textOf(dict(), "URL").value_or(""));
    addressURLTextView->setKeyboardType(UIKeyboardTypeURL);
    // Handed on once, while the view loads; a block given to the controller after that does not
    // reach the box.
    addressURLTextView->editedBlock = editedBlock;
    addressURLTextView->setScrollEnabled(true);
    view()->addSubview(addressURLTextView);
    const double width = view()->bounds().size.width;
    // atoi stops at the first dot: "7.1.2" gives 7 and the box starts at 81, "6.1" gives 6 and it
    // starts at 61.
    const double y = std::atoi(UIDevice::currentDevice()->systemVersion().c_str()) >= 7 ? 81 : 61;
    addressURLTextView->setFrame(CGRectMake(17, y, width - 34, 94));
    const CGRect box = addressURLTextView->frame();
    // The extras hang from the lower edge of the box. With y = 81 it is 81 + 94 = 175, which puts
    // the tip label at 175, the tip picture at 183 and the music note at 185.
    const double bottom = box.origin.y + box.size.height;
    if (type == 0) {
        addressURLTextView->setPlaceholder("编写链接地址,可复制链接到此");
    } else if (type == 2) {
        tipLabel()->setFrame(CGRectMake(17, bottom, 170, 50));
        tipLabel()->setHidden(false);
        addressURLTextView->setPlaceholder("编写视频链接,可复制链接到此");
        auto tip = tipImageView();
        // On a view 320 wide the picture starts at 272.7 and ends at 310, ten points short of the
        // edge and clear of the label, which ends at 187.
        tip->setFrame(CGRectMake(width - 47.3, bottom + 8, 37.3, 36.1));
        tip->setHidden(false);
    } else if (type == 3) {
        addressURLTextView->setPlaceholder("编写音乐链接,可复制链接到此");
        musicNote = UILabel::create(CGRectMake(box.origin.x, bottom + 10, box.size.width, 40));
        musicNote->setFont(UIFont::systemFontOfSize(15));
        musicNote->setTextColor(UIColor::colorWithWhite(0.5, 1));
        musicNote->setBackgroundColor(UIColor::clearColor());
        musicNote->setNumberOfLines(0);
        musicNote->setText("您也可以访问" + webSite() + "关注web版本的Folio编辑自定义音乐");
        view()->addSubview(musicNote);
    }
    addressURLTextView->setContentInset(UIEdgeInsetsMake(0, 5, 0, 0));
}

// Made on the first call, hidden and without a size; the caller sets the frame and shows it. Later
// calls return the same label, so it is added to the view once.
std::shared_ptr<UILabel> RZSignUpURLViewController::tipLabel()
{
    if (!m_tipLabel) {
        m_tipLabel = UILabel::create(CGRectZero);
        m_tipLabel->setFont(UIFont::systemFontOfSize(16));
        m_tipLabel->setTextColor(UIColor::colorWithWhite(0.5, 1));
        m_tipLabel->setBackgroundColor(UIColor::clearColor());
        m_tipLabel->setNumberOfLines(0);
        m_tipLabel->setText(std::string("只支持优酷的视频链接点击右侧图片查看提示!"));
        m_tipLabel->setHidden(true);
        view()->addSubview(m_tipLabel);
    }
    return m_tipLabel;
}

std::shared_ptr<RZVideoTipImageView> RZSignUpURLViewController::tipImageView()
{
    if (!m_tipImageView) {
        m_tipImageView = RZVideoTipImageView::init();
        // Weak for the same reason as the button actions: the picture belongs to this controller
        // and keeps the block.
        std::weak_ptr<RZSignUpURLViewController> weak = self<RZSignUpURLViewController>();
        m_tipImageView->setBlock([weak] {
            if (auto me = weak.lock())
                me->view()->endEditing(true);
        });
        m_tipImageView->setHidden(true);
        view()->addSubview(m_tipImageView);
    }
    return m_tipImageView;
}

std::shared_ptr<RZpointIfoView> RZSignUpURLViewController::pointInfoView()
{
    if (!m_pointInfoView) {
        m_pointInfoView = RZpointIfoView::init();
        m_pointInfoView->setHidden(true);
        view()->addSubview(m_pointInfoView);
    }
    return m_pointInfoView;
}

void RZSignUpURLViewController::viewWillAppear(bool animated)
{
    RZSignUpBaseViewController::viewWillAppear(animated);
    UMAnalytics::beginLogPageView("设置外链地址");
}

void RZSignUpURLViewController::viewWillDisappear(bool animated)
{
    RZSignUpBaseViewController::viewWillDisappear(animated);
    UMAnalytics::endLogPageView("设置外链地址");
}

std::string RZSignUpURLViewController::musicName()
{
    // The entries are counted at each call: with two stored the name is "我的音乐3", with none it is
    // "我的音乐1".
    return "我的音乐" + std::to_string(RZSqliteTool::searchBgmWith("自定义").size() + 1);
}

std::optional<std::string> RZSignUpURLViewController::checkedText()
{
    // A missing box is passed as nullopt rather than dereferenced. Callers must hand on the
    // returned value and not the text of the box, since the two can differ after trimming.
    auto link = acceptableLink(addressURLTextView ? std::optional<std::string>(addressURLTextView->text()) : std::nullopt);
    if (!link)
        RZHUDToast::showError(refusedLinkMessage(), view());
    return link;
}

void RZSignUpURLViewController::saveUserInfo()
{
    view()->endEditing(true);
    // Must come before checkedText, as this type has no box to read.
    if (type == 1) {
        closeByDismissing();
        return;
    }
    auto text = checkedText();
    // Leaving here skips the closing calls below, so the user can correct the text.
    if (!text)
        return;
    if (type == 0) {
        if (SettingBackBlock)
            SettingBackBlock(selfTitle, text, true);
        closeByDismissing();
    } else if (type == 2) {
        // The delegate is held weakly. If it is gone the text goes nowhere, but the screen still
        // closes.
        if (auto d = delegate.lock())
            d->backURL(text);
        closeByDismissing();
    } else if (type == 3) {
        if (auto d = delegate.lock())
            d->backName(musicName(), text);
        // Done pops the music screen, while the other types are dismissed.
        closeByPopping();
    }
}

void RZSignUpURLViewController::back()
{
    view()->endEditing(true);
    if (type != 1) {
        auto text = checkedText();
        if (!text)
            return;
        // Back reports through the delegate for type 0 too, whereas done uses SettingBackBlock for
        // it.
        if (auto d = delegate.lock()) {
            if (type == 3)
                d->backName(musicName(), text);
            else
                d->backURL(text);
        }
    }
    // Here isNotSignUp decides how to close, not the type as in saveUserInfo.
    if (isNotSignUp)
        closeByDismissing();
    else
        closeByPopping();
}
