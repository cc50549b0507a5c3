#pragma once
// The current drawing context of each thread and the image-context stack.
#include <CoreGraphics/CGContext.h>
#include <CoreGraphics/CGGeometry.h>

#include <functional>
#include <memory>

class UIImage;

// The main screen's scale: the scale of image contexts opened with scale 0 and the first @Nx
// variant imageNamed: looks for. 2 until the host sets it.
CGFloat UIGraphicsMainScreenScale();
void UIGraphicsSetMainScreenScale(CGFloat scale);

// Opens a flipped image context of `size` points at `scale` (0: the main screen's) and makes it
// current. An empty size pushes no context (the calls below then see nullptr) but still needs its
// UIGraphicsEndImageContext.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
void UIGraphicsBeginImageContext(CGSize size);
// The current context of this thread, or nullptr.
CGContextRef UIGraphicsGetCurrentContext();
// A picture of the current image context (its scale, orientation up), nullptr without one.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();
// Makes any context current (drawRect: of views) until the matching pop.
void UIGraphicsPushContext(const CGContextRef& context);
// The same for a context that `make` makes the first time UIGraphicsGetCurrentContext is called
// (drawRect: of a view that may draw nothing); popped with UIGraphicsPopContext.
void UIGraphicsPushContextOnDemand(std::function<CGContextRef()> make);
void UIGraphicsPopContext();
// UIRectFill / UIRectFrame: fill or frame (1 point) a rectangle with the current fill colour.
void UIRectFill(CGRect rect);
void UIRectFrame(CGRect rect);
