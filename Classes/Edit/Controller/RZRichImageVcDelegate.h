#pragma once
// What the multi-picture editor tells its delegate on "完成": the pictures in their new order,
// without the Add cell.
#include <memory>
#include <vector>

struct RZPublishMedias;
class UIViewController;

class RZRichImageVcDelegate {
public:
    virtual ~RZRichImageVcDelegate() = default;
    virtual void richImageVC(const std::shared_ptr<UIViewController>& vc, const std::vector<std::shared_ptr<RZPublishMedias>>& returnRichImageMedias) = 0;
};
