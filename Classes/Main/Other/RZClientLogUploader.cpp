/*
 * Drives periodic log uploads with a repeating timer that holds the uploader only weakly. Each
 * tick calls uploadNow(), which leaves the work to RZNetWorkTool and passes its outcome to
 * onRound.
 */
#include <Main/Other/RZClientLogUploader.h>

#include <Foundation/NSTimer.h>
#include <Main/Tools/RZNetWorkTool.h>

RZClientLogUploader::~RZClientLogUploader()
{
    if (m_timer)
        m_timer->invalidate();
}

void RZClientLogUploader::start()
{
    // Ends an earlier timer first, so calling start() twice leaves one timer running.
    stop();
    std::weak_ptr<RZClientLogUploader> weak = self<RZClientLogUploader>();
    // The first upload comes one interval after start(), not at once.
    m_timer = NSTimer::scheduledTimerWithTimeInterval(interval, true, [weak](NSTimer& timer) {
        if (auto me = weak.lock())
            me->uploadNow();
        else
            timer.invalidate();
    });
    // Scrolling must not hold the upload back.
    m_timer->addToRunLoop(NSRunLoopCommonModes);
}

void RZClientLogUploader::stop()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}

bool RZClientLogUploader::isRunning() const { return m_timer && m_timer->isValid(); }

void RZClientLogUploader::uploadNow()
{
    // One upload at a time: a slow log service must not get the same records twice.
    if (m_uploading)
        return;
    m_uploading = true;
    std::weak_ptr<RZClientLogUploader> weak = self<RZClientLogUploader>();
    RZNetWorkTool::uploadClientLog([weak](bool uploaded) {
        if (auto me = weak.lock()) {
            // Cleared before onRound runs, so its handler can call uploadNow() again.
            me->m_uploading = false;
            if (me->onRound)
                me->onRound(uploaded);
        }
    }, minimumRecords);
}
