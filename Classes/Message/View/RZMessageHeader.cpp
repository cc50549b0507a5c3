/*
 * Makes a header with a clear background; the rest comes from its base class.
 */
#include <Message/View/RZMessageHeader.h>

#include <UIKit/UIColor.h>

std::shared_ptr<RZMessageHeader> RZMessageHeader::initWithFrame(CGRect frame)
{
    auto header = makeObject<RZMessageHeader>(frame);
    header->setBackgroundColor(UIColor::clearColor());
    return header;
}
