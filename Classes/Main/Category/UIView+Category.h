#pragma once
// Frame accessors, copies of views as views or pictures, shape clips and one-colour pictures for
// every view. Nothing here keeps state; main thread only.
#include <CoreGraphics/CGGeometry.h>

#include <cstdint>
#include <memory>

class UIView;
class UIImage;
class UIColor;

namespace UIViewCategory {

// --- frame accessors (read from / written to frame or center at the moment of the call) ----------
CGFloat x(const UIView& view);
void setX(UIView& view, CGFloat x);
CGFloat y(const UIView& view);
void setY(UIView& view, CGFloat y);
CGFloat width(const UIView& view);
void setWidth(UIView& view, CGFloat width);   // origin kept
CGFloat height(const UIView& view);
void setHeight(UIView& view, CGFloat height); // origin kept
CGSize size(const UIView& view);
void setSize(UIView& view, CGSize size);      // origin kept
CGFloat centerX(const UIView& view);
void setCenterX(UIView& view, CGFloat centerX); // size kept, origin moves
CGFloat centerY(const UIView& view);
void setCenterY(UIView& view, CGFloat centerY);

// --- copies of views (the receiver plays no part) -------------------------------------------------
// A snapshot view of `view` without waiting for pending screen updates (a picture at scale 0.3 in an
// image view before system version 7).
std::shared_ptr<UIView> customSnapshotFromView(const std::shared_ptr<UIView>& view);
// The same, waiting for pending screen updates (scale 1.0 before version 7).
std::shared_ptr<UIView> resizeSnapshotFromView(const std::shared_ptr<UIView>& view);
// The view's layer rendered into a non-opaque picture of its bounds size at scale 0.4.
std::shared_ptr<UIImage> getImageFromView(const UIView& view);
// The same at scale 3.0 (element pictures saved as files stay sharp).
std::shared_ptr<UIImage> getBoderImageFromView(const UIView& view);
// The receiver's own layer, opaque, at scale 0.4.
std::shared_ptr<UIImage> cutOffViewImage(const UIView& view);

// --- pictures ------------------------------------------------------------------------------------
// A picture of the receiver's frame size at scale 1 filled with `color`.
std::shared_ptr<UIImage> buttonImageFromColor(const UIView& view, const std::shared_ptr<UIColor>& color);
// `image` clipped to a shape at one pixel per point: 0 none (the picture itself), 1 circle,
// 2 hexagon, 3 triangle, 4 star, 5 the "lines.data" outline; any other value keeps nothing. A nil
// picture is replaced by the receiver's background colour at its frame size (except for shape 0).
std::shared_ptr<UIImage> shapeWith(const UIView& view, const std::shared_ptr<UIImage>& image, int64_t andViewShapeType);

} // namespace UIViewCategory
