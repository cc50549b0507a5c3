// Moving a subview inside its own superview: the layers, which the renderer paints in order, must
// follow the subviews' new order for every kind of move.
#include "support/FolioTest.h"

#include <UIKit/UIView.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Needs nothing beyond the base fixture, because the test builds a new parent with four subviews
// for every kind of move and compares both orders with the expected one.
class SubviewOrderTest : public FolioTest {};

TEST_F(SubviewOrderTest, LayersFollowSubviewsWhenAViewMovesInsideItsSuperview)
{
    // `move` gets the parent and the views in their starting order, and `order` lists the tags
    // from back to front afterwards. An index is counted while the moved view is still in the
    // list: view 0 inserted at 2 lands before view 2, which gives 1 0 2 3.
    struct Case {
        const char* name;
        std::function<void(const std::shared_ptr<UIView>& parent, const std::vector<std::shared_ptr<UIView>>& v)> move;
        std::vector<int> order;
    } cases[] = {
        { "addSubview of the first", [](auto& p, auto& v) { p->addSubview(v[0]); }, { 1, 2, 3, 0 } },
        { "addSubview of the middle", [](auto& p, auto& v) { p->addSubview(v[2]); }, { 0, 1, 3, 2 } },
        { "addSubview of the last", [](auto& p, auto& v) { p->addSubview(v[3]); }, { 0, 1, 2, 3 } },
        { "bringSubviewToFront", [](auto& p, auto& v) { p->bringSubviewToFront(v[1]); }, { 0, 2, 3, 1 } },
        { "sendSubviewToBack", [](auto& p, auto& v) { p->sendSubviewToBack(v[2]); }, { 2, 0, 1, 3 } },
        { "insertSubviewAtIndex forward", [](auto& p, auto& v) { p->insertSubviewAtIndex(v[0], 2); }, { 1, 0, 2, 3 } },
        { "insertSubviewAboveSubview", [](auto& p, auto& v) { p->insertSubviewAboveSubview(v[0], v[2]); }, { 1, 2, 0, 3 } },
        { "insertSubviewBelowSubview", [](auto& p, auto& v) { p->insertSubviewBelowSubview(v[3], v[1]); }, { 0, 3, 1, 2 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = UIView::create(CGRectMake(0, 0, 100, 100));
        std::vector<std::shared_ptr<UIView>> views;
        for (int i = 0; i < 4; ++i) {
            views.push_back(UIView::create(CGRectMake(0, 0, 10, 10)));
            // The tag is the starting position, so a list of tags reads directly as an order.
            views.back()->setTag(i);
            parent->addSubview(views.back());
        }
        c.move(parent, views);
        std::vector<int> subviews, layers;
        for (auto& v : parent->subviews())
            subviews.push_back(int(v->tag()));
        // Layers carry no tag, so each is traced back to its view by pointer. A layer that belongs
        // to none of the four views would be left out of the list.
        for (auto& l : parent->layer()->sublayers())
            for (auto& v : views)
                if (v->layer() == l)
                    layers.push_back(int(v->tag()));
        EXPECT_EQ(subviews, c.order);
        EXPECT_EQ(layers, c.order);
    }
}

} // namespace
