#pragma once
// One page of a work: its layout and its elements in order.
#include <Edit/Model/RZPublishMedias.h>

struct RZPublishPageModel {
    int64_t ID = 0;                                      // 0 until the service stored the page
    std::optional<std::string> Guid;
    std::optional<std::string> LayoutGuid;
    int64_t LayoutID = 0;
    std::vector<std::shared_ptr<RZPublishMedias>> Medias; // element order; shared with the canvas
    std::optional<std::vector<int64_t>> deletaMediaIds;  // elements deleted since the last sync
    bool AllowCustom = false;
    bool CustomEnable = false;
    bool upDating = false;                               // a request is in flight (sent in viewModel)
    bool upDateSuccess = false;
    // Device only (stored, never sent): YES while `ID` is a Provisional ID, a key of this device that
    // the service has never seen. Such a page is posted as new (`ID` 0) and takes the answer's `ID`.
    bool provisionalID = false;

    bool isCustomEnable() const { return CustomEnable; }

    static const BNXFieldTable<RZPublishPageModel>& fieldTable();
};
