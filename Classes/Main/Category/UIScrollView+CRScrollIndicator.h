#pragma once
// Replaces a scroll view's horizontal indicator by a thin white track and thumb 21 points above its
// bottom edge, following the content offset and size. Enable once per scroll view and disable
// before it goes away.
#include <memory>

class UIScrollView;
class UIView;

namespace UIScrollViewCRScrollIndicator {

void cr_enableScrollIndicator(UIScrollView& scrollView);
// Removes the observations (a second call does nothing); the track and thumb stay in place.
void cr_disableScrollIndicator(UIScrollView& scrollView);
// Moves track and thumb to the current offset (nothing while the content width is 0).
void cr_refreshScrollIndicator(UIScrollView& scrollView);
void cr_setViewForScrollIndicator(UIScrollView& scrollView, const std::shared_ptr<UIView>& thumb);
std::shared_ptr<UIView> cr_getViewForScrollIndicator(const UIScrollView& scrollView);
void cr_setBackgroundViewForScrollIndicator(UIScrollView& scrollView, const std::shared_ptr<UIView>& track);
std::shared_ptr<UIView> cr_getBackgroundViewForScrollIndicator(const UIScrollView& scrollView);
void cr_setupObservers(UIScrollView& scrollView);
void cr_unsetObservers(UIScrollView& scrollView);
// The observation callback: any change of the offset or the size refreshes.
void observeValueForKeyPath(UIScrollView& scrollView);

} // namespace UIScrollViewCRScrollIndicator
