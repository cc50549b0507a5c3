/*
 * Turns an address into a decoder in one asynchronous step and reports the outcome through the
 * status. load chooses the source, takeBytes probes what arrived, and fail is the common exit for
 * errors. The pending callbacks hold the item weakly, so releasing it early makes them do nothing.
 * Once ready, readFrames advances both the decoder and the count by which the player paces itself.
 */
#include <AVFoundation/AVPlayerItem.h>

#include <AVFoundation/AVAudioDecoder.h>
#include <Foundation/Dispatch.h>
#include <Network/HTTPClient.h>

#include <fstream>
#include <sstream>

AVPlayerItem::AVPlayerItem(std::shared_ptr<NSURL> url) : m_url(std::move(url)) {}

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithURL(const std::shared_ptr<NSURL>& URL)
{
    auto item = makeObject<AVPlayerItem>(URL);
    // Kept out of the constructor because load needs a weak pointer to the finished, shared
    // object.
    item->load();
    return item;
}

AVPlayerItem::~AVPlayerItem()
{
    if (m_task)
        m_task->cancel();
}

void AVPlayerItem::load()
{
    std::weak_ptr<AVPlayerItem> weak = self<AVPlayerItem>();
    if (!m_url || (m_url->scheme() != "http" && m_url->scheme() != "https" && !m_url->isFileURL())) {
        // Told on the main queue like every other outcome, so observers added after creation hear it.
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto me = weak.lock())
                me->fail();
        });
        return;
    }
    if (m_url->isFileURL()) {
        const std::string path = m_url->path();
        dispatch_async(dispatch_get_main_queue(), [weak, path] {
            auto me = weak.lock();
            if (!me)
                return;
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                me->fail();
                return;
            }
            std::ostringstream bytes;
            bytes << in.rdbuf();
            me->takeBytes(bytes.str());
        });
        return;
    }
    HTTPRequest request;
    request.url = m_url->absoluteString();
    m_task = HTTPClient::send(std::move(request), [weak](const HTTPResult& result) {
        auto me = weak.lock();
        if (!me)
            return;
        // The transfer is over, so the destructor has nothing left to cancel.
        me->m_task.reset();
        if (result.errorUnlessSuccessStatus()) {
            me->fail();
            return;
        }
        me->takeBytes(result.response->body);
    });
}

void AVPlayerItem::takeBytes(std::string bytes)
{
    m_decoder = AVAudioDecoder::open(std::move(bytes));
    if (!m_decoder) {
        fail();
        return;
    }
    // Set after the decoder is stored, so an observer that reacts by pulling finds it in place.
    m_status.set(AVPlayerItemStatusReadyToPlay);
}

void AVPlayerItem::fail()
{
    m_decoder.reset();
    m_status.set(AVPlayerItemStatusFailed);
}

double AVPlayerItem::duration() const { return m_decoder ? m_decoder->duration() : 0; }

// Without a decoder an item counts as ended, even while it is still loading.
bool AVPlayerItem::isAtEnd() const { return !m_decoder || m_decoder->atEnd(); }

size_t AVPlayerItem::readFrames(int16_t* out, size_t frames)
{
    if (!m_decoder || m_status.get() != AVPlayerItemStatusReadyToPlay)
        return 0;
    const size_t n = m_decoder->read(out, frames);
    // Adds the frames delivered, not those requested, so a short read keeps the count true.
    m_framesRead += n;
    return n;
}
