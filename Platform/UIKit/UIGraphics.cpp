/*
 * Keeps a stack of drawing contexts for each thread and hands out the one on top. Image contexts
 * begun here and contexts pushed by a caller share that stack, but each kind is removed only by
 * its own call, so a mismatched End or Pop leaves it unchanged. The screen scale is shared by all
 * threads.
 */
#include <UIKit/UIGraphics.h>
#include <UIKit/UIImage.h>

#include <atomic>
#include <functional>
#include <vector>

namespace {
std::atomic<double> g_screenScale { 2.0 };

struct Entry {
    CGContextRef context;
    bool imageContext;
    // A context made when first asked for (UIGraphicsPushContextOnDemand).
    std::function<CGContextRef()> make = {};
};
// Each thread draws into its own contexts (the blur runs on worker threads).
thread_local std::vector<Entry> t_stack;
}

CGFloat UIGraphicsMainScreenScale() { return g_screenScale.load(); }
void UIGraphicsSetMainScreenScale(CGFloat scale)
{
    if (scale > 0)
        g_screenScale.store(scale);
}

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale)
{
    // Zero or a negative scale selects the screen scale, 2 unless it has been set.
    if (scale <= 0)
        scale = UIGraphicsMainScreenScale();
    t_stack.push_back({ CGContext::createImageContext(size, opaque, scale), true });
}

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

CGContextRef UIGraphicsGetCurrentContext()
{
    if (t_stack.empty())
        return nullptr;
    // An index, not a reference: make() may push entries itself, and growing the vector would
    // leave a reference dangling.
    const size_t top = t_stack.size() - 1;
    if (!t_stack[top].context && t_stack[top].make) {
        // Cleared before the call, so the factory runs at most once; if it returns null, the entry
        // stays null.
        auto make = std::move(t_stack[top].make);
        t_stack[top].make = nullptr;
        CGContextRef made = make();
        t_stack[top].context = made;
    }
    return t_stack[top].context;
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext()
{
    if (t_stack.empty() || !t_stack.back().imageContext || !t_stack.back().context)
        return nullptr;
    auto& c = t_stack.back().context;
    auto cg = c->makeImage();
    return cg ? UIImage::imageWithCGImage(cg, c->scale(), UIImageOrientationUp) : nullptr;
}

void UIGraphicsEndImageContext()
{
    if (!t_stack.empty() && t_stack.back().imageContext)
        t_stack.pop_back();
}

void UIGraphicsPushContext(const CGContextRef& context) { t_stack.push_back({ context, false }); }

void UIGraphicsPushContextOnDemand(std::function<CGContextRef()> make) { t_stack.push_back({ nullptr, false, std::move(make) }); }

void UIGraphicsPopContext()
{
    if (!t_stack.empty() && !t_stack.back().imageContext)
        t_stack.pop_back();
}

void UIRectFill(CGRect rect) { CGContextFillRect(UIGraphicsGetCurrentContext(), rect); }

void UIRectFrame(CGRect rect)
{
    auto c = UIGraphicsGetCurrentContext();
    if (!c)
        return;
    // Makes negative sizes positive so the edges lie inside: x 20, width -10 becomes x 10, width
    // 10, with the right edge at x 19.
    CGRect r = CGRectStandardize(rect);
    CGRect edges[4] = {
        CGRectMake(r.origin.x, r.origin.y, r.size.width, 1),
        CGRectMake(r.origin.x, r.origin.y + r.size.height - 1, r.size.width, 1),
        CGRectMake(r.origin.x, r.origin.y, 1, r.size.height),
        CGRectMake(r.origin.x + r.size.width - 1, r.origin.y, 1, r.size.height),
    };
    CGContextFillRects(c, edges, 4);
}
