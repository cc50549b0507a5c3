#include <Profile/View/RZControlbuteCell.h>

#include <Edit/Model/RZPublishMedias.h>
#include <UIKit/UIColor.h>

#include <random>

RZControlbuteCell::RZControlbuteCell(CGRect frame)
    : UICollectionViewCell(frame)
{
}

std::shared_ptr<RZControlbuteCell> RZControlbuteCell::initWithFrame(CGRect frame)
{
    auto cell = makeObject<RZControlbuteCell>(frame);
    static std::mt19937 random { std::random_device {}() };
    std::uniform_int_distribution<int> component(0, 254);
    auto next = [&] { return component(random) / 255.0; };
    const double r = next(), g = next(), b = next(), a = next();
    cell->setBackgroundColor(UIColor::colorWithRed(r, g, b, a));
    return cell;
}

void RZControlbuteCell::setImageView(const std::shared_ptr<UIView>& view)
{
    m_imageView = view;
    if (!view)
        return;
    view->setFrame(bounds());
    addSubview(view);
}
