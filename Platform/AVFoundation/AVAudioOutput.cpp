/*
 * Picks the destination of decoded samples and, in the headless sink, measures them instead of
 * playing them. The sink's item and record lists run in step by index, and its queries read what
 * write has gathered there. Item pointers in the list are compared, never followed, so they may
 * outlast their items.
 */
#include <AVFoundation/AVAudioOutput.h>

#include <AVFoundation/AVPlayerItem.h>

#include <cstdlib>

namespace {
// Both outlive every player: a screen still holding one may be released during the process's own
// exit, after function statics are gone, and its player stops itself on the output.
std::shared_ptr<AVAudioOutput>& installed()
{
    static auto* output = new std::shared_ptr<AVAudioOutput>();
    return *output;
}
} // namespace

std::shared_ptr<AVAudioOutput> AVAudioOutput::current()
{
    if (auto o = installed())
        return o;
    return AVHeadlessAudioSink::shared();
}

// Installing null brings the headless sink back.
void AVAudioOutput::install(std::shared_ptr<AVAudioOutput> output) { installed() = std::move(output); }

std::shared_ptr<AVHeadlessAudioSink> AVHeadlessAudioSink::shared()
{
    static auto* sink = new std::shared_ptr<AVHeadlessAudioSink>(std::make_shared<AVHeadlessAudioSink>());
    return *sink;
}

void AVHeadlessAudioSink::write(const AVPlayer&, const AVPlayerItem& item, const int16_t* samples, size_t frames)
{
    const std::string url = item.URL() ? item.URL()->absoluteString() : std::string();
    Record* record = nullptr;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == &item && m_records[i].URL == url)
            record = &m_records[i];
    if (!record) {
        m_items.push_back(&item);
        m_records.push_back({ url, 0, 0 });
        record = &m_records.back();
    }
    record->frames += frames;
    // Two values per frame. Widening to int first lets -32768 give a peak of 32768, which int16_t
    // cannot hold.
    for (size_t i = 0; i < frames * 2; ++i)
        record->peak = std::max(record->peak, std::abs(static_cast<int>(samples[i])));
    m_lastURL = url;
}

// Several items can share an address; the record created last wins.
const AVHeadlessAudioSink::Record* AVHeadlessAudioSink::recordFor(const std::string& URL) const
{
    const Record* found = nullptr;
    for (const auto& r : m_records)
        if (r.URL == URL)
            found = &r;
    return found;
}

size_t AVHeadlessAudioSink::totalFrames() const
{
    size_t n = 0;
    for (const auto& r : m_records)
        n += r.frames;
    return n;
}

void AVHeadlessAudioSink::reset()
{
    m_records.clear();
    m_items.clear();
    m_lastURL.clear();
}
