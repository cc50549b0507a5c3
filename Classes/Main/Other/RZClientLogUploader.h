#pragma once
// The client log upload of the tab bar: every 1800 s, while signed in and with at least 10 stored
// records, the records go gzip-compressed to the log service (and are deleted once it took them).
#include <Foundation/NSObject.h>

#include <functional>
#include <memory>

class NSTimer;

class RZClientLogUploader : public NSObject {
public:
    static std::shared_ptr<RZClientLogUploader> create() { return makeObject<RZClientLogUploader>(); }
    ~RZClientLogUploader() override;

    // Starts the repeating timer (again: restarts it).
    void start();
    void stop();
    bool isRunning() const;
    // One round now: uploads when signed in and enough records are stored.
    void uploadNow();
    // Told after each round that sent something (true) or found nothing to send (false).
    std::function<void(bool uploaded)> onRound;

    static constexpr double interval = 1800;
    static constexpr int64_t minimumRecords = 10;

protected:
    RZClientLogUploader() = default;

private:
    std::shared_ptr<NSTimer> m_timer;
    bool m_uploading = false;
};
