/*
 * Lays out avatars for a list of likers and routes a tap back to the record behind the avatar.
 * setUsers works out how many fit, drops the old image views and builds new ones, giving each its
 * index in the list as a tag. click reads that tag to find the record, so the stored list and the
 * views on screen have to change together. Positions come from the width at the time of the call,
 * so the row needs its frame before it is filled.
 */
#include <Relationship/View/RZCommentHeader.h>

#include <Main/Category/UIView+Category.h>
#include <Main/Category/UIView+GestureRecognizer.h>
#include <UIKit/UIColor.h>
#include <UIKit/UIImage.h>
#include <UIKit/UIImageView.h>
#include <UIKit/UIScreen.h>
#include <UIKit/UITapGestureRecognizer.h>
#include <WebImage/UIImageViewWebCache.h>

#include <cmath>

namespace {
constexpr double kSide = 24, kStep = 31, kReserve = 7;
}

std::shared_ptr<RZCommentHeader> RZCommentHeader::initWithFrame(CGRect frame) { return makeObject<RZCommentHeader>(frame); }

RZCommentHeader::RZCommentHeader(CGRect frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::clearColor());
}

size_t RZCommentHeader::fittingCount(CGFloat rowWidth, size_t count, CGFloat screenWidth)
{
    const double s = screenWidth / 320;
    // The reserve at the right end is not scaled.
    const double fit = (rowWidth - kReserve) / (kStep * s);
    // On a 320-point screen a row 200 wide gives (200 - 7) / 31 = 6.2, so ten records show 6
    // avatars and three records show 3. A row narrower than 7 gives a negative value, which must
    // become 0 before the cast, since converting a negative double to size_t is undefined.
    const double n = double(count) < fit ? double(count) : fit;
    return n > 0 ? size_t(std::floor(n)) : 0;
}

void RZCommentHeader::setUsers(const std::vector<std::shared_ptr<RZFans>>& users)
{
    // The same records at the same width show the same avatars: nothing to rebuild (the overlay
    // refreshes on every return to the player and every work switch).
    if (!m_icons.empty() && users == m_users && bounds().size.width == m_builtWidth)
        return;
    m_users = users;
    m_builtWidth = bounds().size.width;
    for (const auto& icon : m_icons)
        icon->removeFromSuperview();
    m_icons.clear();

    const double s = UIScreen::mainScreen()->bounds().size.width / 320;
    const CGFloat width = bounds().size.width;
    const size_t n = fittingCount(width, m_users.size(), UIScreen::mainScreen()->bounds().size.width);
    // With 6 avatars in 200 points this is 200 - 186 = 14; the last one starts at 169 and ends at
    // 193.
    const double left = width - double(n) * kStep * s;
    auto placeholder = UIImage::imageNamed("head_pic");
    auto me = self<RZCommentHeader>();
    for (size_t i = 0; i < n; ++i) {
        auto icon = UIImageView::create(CGRectMake(left + double(i) * kStep * s, 0, kSide * s, kSide * s));
        UIViewCategory::setCenterY(*icon, bounds().size.height / 2);
        icon->layer()->setCornerRadius(UIViewCategory::height(*icon) / 2);
        icon->setClipsToBounds(true);
        icon->setTag(long(i));
        icon->setUserInteractionEnabled(true);
        UIViewGestureRecognizer::addTapGestureRecognizerAddTarg(*icon, me, &RZCommentHeader::click, 1);
        // A null record, or one without a user, still takes a slot and shows the placeholder,
        // which keeps tags equal to list indexes.
        const auto& user = m_users[i] ? m_users[i]->User : nullptr;
        UIImageViewWebCache::setImageWithURL(icon, user ? user->HeadPhoto : std::nullopt, placeholder);
        addSubview(icon);
        m_icons.push_back(icon);
    }
}

void RZCommentHeader::click(UITapGestureRecognizer& tap)
{
    auto view = tap.view();
    if (!view)
        return;
    const long i = view->tag();
    if (i < 0 || size_t(i) >= m_users.size() || !m_users[size_t(i)])
        return;
    if (auto d = delegate.lock())
        d->commentHeader(*this, m_users[size_t(i)]->User);
}
