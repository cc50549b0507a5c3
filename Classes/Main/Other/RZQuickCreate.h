#pragma once
// The tab bar's side of quick create, without its screens: the photos (and the title and
// description pictures listed under "PNGs") are uploaded, then "/WorkV2/Create" makes the work, and
// the new work is stored (its settings, its draft-list entry, the work itself, all or none of them)
// and counted among the user's drafts. One creation at a time: the style step sends its answer again on every tap of its
// next button, and a second answer while one is under way must not make a second work.
#include <Foundation/Json.h>
#include <Foundation/NSObject.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RZQuickCreate : public NSObject {
public:
    static std::shared_ptr<RZQuickCreate> create() { return makeObject<RZQuickCreate>(); }

    // Upload progress: the batch's overall fraction, and how many pictures are up of how many.
    std::function<void(double fraction, size_t uploaded, size_t pictures)> onProgress;
    // The work was made and stored: its ID and the service's answer data (the work).
    std::function<void(int64_t workID, const Json& work)> onCreated;
    // A picture could not be uploaded, the work could not be made or not be stored; the text to show.
    std::function<void(const std::string& message)> onFailed;

    // Starts a creation from the style step's answer. False (and nothing starts) while one is under
    // way or when there is no photo.
    bool start(const std::vector<std::string>& photoPaths, int64_t themeSerialNumber, const Json& options);
    bool isRunning() const { return m_running; }

    // The parameters of "/WorkV2/Create" for uploaded photo and picture addresses (exposed for tests).
    static Json createParameters(const std::vector<std::string>& photoURLs, const std::vector<std::string>& pictureURLs,
        int64_t themeSerialNumber, const Json& options);

    static constexpr const char* failedMessage = "生成失败~";
    static constexpr const char* uploadFailedMessage = "图片上传失败~";
    static constexpr const char* storeFailedMessage = "出错啦";

protected:
    RZQuickCreate() = default;

private:
    void uploaded();
    void post();
    void finish(bool ok, const std::string& message = {});
    // False when the work could not be stored (then nothing of it is).
    bool store(int64_t workID, const Json& work);

    bool m_running = false;
    size_t m_photoCount = 0;
    std::vector<std::optional<std::string>> m_urls;
    size_t m_answered = 0;
    uint64_t m_generation = 0;
    bool m_posting = false;
    int64_t m_theme = 0;
    Json m_options = Json::object();
};
