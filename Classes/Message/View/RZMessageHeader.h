#pragma once
// The messages screen's two-tab header ("消息", "通知"), the navigation bar's title view (tag 101):
// the menu tab header as it is.
#include <HotWork/View/RZHotWorkHeaderView.h>

class RZMessageHeader : public RZHotWorkHeaderView {
public:
    static std::shared_ptr<RZMessageHeader> initWithFrame(CGRect frame);

protected:
    using RZHotWorkHeaderView::RZHotWorkHeaderView;
};
