/*
 * Builds a collection cell with a drawn background colour and stretches one picture view over it.
 * Cells share the draw function returned by reference from componentDraw, so assigning to it
 * changes the cells made afterwards.
 */
#include <Profile/View/RZControlbuteCell.h>

#include <Edit/Model/RZPublishMedias.h>
#include <UIKit/UIColor.h>

#include <algorithm>
#include <random>

RZControlbuteCell::RZControlbuteCell(CGRect frame)
    : UICollectionViewCell(frame)
{
}

std::shared_ptr<RZControlbuteCell> RZControlbuteCell::initWithFrame(CGRect frame)
{
    auto cell = makeObject<RZControlbuteCell>(frame);
    auto& draw = componentDraw();
    auto next = [&] { return std::clamp(draw ? draw() : 0, 0, 254) / 255.0; };
    // Declarators run left to right, so a fixed sequence lands as red, green, blue, alpha. A draw
    // of 51 gives 0.2.
    const double r = next(), g = next(), b = next(), a = next();
    cell->setBackgroundColor(UIColor::colorWithRed(r, g, b, a));
    return cell;
}

std::function<int()>& RZControlbuteCell::componentDraw()
{
    static std::function<int()> draw = [] {
        static std::mt19937 random { std::random_device {}() };
        return std::uniform_int_distribution<int>(0, 254)(random);
    };
    return draw;
}

void RZControlbuteCell::setImageView(const std::shared_ptr<UIView>& view)
{
    m_imageView = view;
    // Null only clears the pointer; no view is removed.
    if (!view)
        return;
    view->setFrame(bounds());
    addSubview(view);
}
