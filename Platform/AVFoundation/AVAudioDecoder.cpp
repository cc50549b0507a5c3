/*
 * Runs FFmpeg's demuxer, decoder and resampler as a chain over a byte string in memory. openAll
 * builds the chain once, on top of two callbacks that serve the bytes; refill then pushes packets
 * through the decoder and converts each frame into a pending buffer, from which read copies blocks
 * out. The stages share Impl's cursor and end flags, so refill and read need an openAll that
 * succeeded. Opening also decodes the first samples, so a decoder that is handed out has something
 * to read.
 */
#include <AVFoundation/AVAudioDecoder.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

// FFmpeg keeps this object's address for its callbacks, so an Impl must stay where it was
// allocated while io exists.
struct AVAudioDecoder::Impl {
    std::string bytes;
    size_t position = 0;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    // demuxEnded means no more packets, though the decoder may still hold frames; ended means
    // nothing more will be added to pending.
    bool demuxEnded = false;
    bool ended = false;
    // Converted samples not handed out yet.
    std::vector<int16_t> pending;
    // Counts single int16 values, not frames: reading 100 stereo frames moves it by 200.
    size_t pendingStart = 0;

    // Copes with an openAll that stopped halfway, since members never reached are still null. The
    // format goes before io because it reads through it, and closing it leaves a custom io to be
    // freed here.
    ~Impl()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&swr);
        avcodec_free_context(&codec);
        if (format)
            avformat_close_input(&format);
        if (io) {
            // Freed through io because FFmpeg may have replaced the buffer that openAll allocated.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    // Asked for 32768 bytes at a time, a 40000-byte file gives 32768, then 7232, then AVERROR_EOF;
    // the end is reported by that code, not by a count of 0.
    static int readPacket(void* opaque, uint8_t* buf, int size)
    {
        auto* self = static_cast<Impl*>(opaque);
        const size_t left = self->bytes.size() - self->position;
        if (left == 0)
            return AVERROR_EOF;
        const size_t n = std::min(left, static_cast<size_t>(size));
        std::memcpy(buf, self->bytes.data() + self->position, n);
        self->position += n;
        return static_cast<int>(n);
    }

    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        auto* self = static_cast<Impl*>(opaque);
        const int64_t size = static_cast<int64_t>(self->bytes.size());
        // A question about the length, which must leave the position alone.
        if (whence == AVSEEK_SIZE)
            return size;
        int64_t target = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = static_cast<int64_t>(self->position) + offset; break;
        case SEEK_END: target = size + offset; break;
        default: return -1;
        }
        // A target equal to size is valid: the next read then reports the end.
        if (target < 0 || target > size)
            return -1;
        self->position = static_cast<size_t>(target);
        return target;
    }

    bool openAll()
    {
        constexpr int kBuffer = 32 * 1024;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
        if (!buffer)
            return false;
        io = avio_alloc_context(buffer, kBuffer, 0, this, &Impl::readPacket, nullptr, &Impl::seek);
        // Until the context exists the buffer has no other owner, so it is freed here; afterwards
        // the destructor takes care of it.
        if (!io) {
            av_free(buffer);
            return false;
        }
        format = avformat_alloc_context();
        if (!format)
            return false;
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) {
            format = nullptr; // freed by the failed open
            return false;
        }
        if (avformat_find_stream_info(format, nullptr) < 0)
            return false;
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder)
            return false;
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0)
            return false;
        if (avcodec_open2(codec, decoder, nullptr) < 0)
            return false;
        // The resampler needs an input layout, so a stream that names no channels is taken as
        // stereo.
        if (codec->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&codec->ch_layout, 2);
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kSampleRate, &codec->ch_layout, codec->sample_fmt,
                codec->sample_rate > 0 ? codec->sample_rate : kSampleRate, 0, nullptr) < 0
            || swr_init(swr) < 0)
            return false;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        return packet && frame;
    }

    // Appends one frame to pending, or with null drains the resampler. The buffer grows to the
    // upper bound and is then cut to the real count: a bound of 1200 with 1152 converted adds 2400
    // values, then keeps 2304. A failed conversion counts as 0 and leaves the earlier samples
    // intact.
    void convert(const AVFrame* f)
    {
        const int outMax = swr_get_out_samples(swr, f ? f->nb_samples : 0);
        if (outMax <= 0)
            return;
        const size_t old = pending.size();
        pending.resize(old + static_cast<size_t>(outMax) * kChannels);
        uint8_t* out = reinterpret_cast<uint8_t*>(pending.data() + old);
        const int got = swr_convert(swr, &out, outMax, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr, f ? f->nb_samples : 0);
        pending.resize(old + static_cast<size_t>(std::max(got, 0)) * kChannels);
    }

    // Decodes until some samples are pending or the stream is over.
    void refill()
    {
        while (pending.size() == pendingStart && !ended) {
            pending.clear();
            pendingStart = 0;
            // Asked for output before more input is sent, because one packet can yield several
            // frames; AVERROR(EAGAIN) means the decoder needs another packet.
            const int r = avcodec_receive_frame(codec, frame);
            if (r == 0) {
                convert(frame);
                av_frame_unref(frame);
                continue;
            }
            if (r == AVERROR_EOF) {
                convert(nullptr); // what the resampler still holds
                ended = true;
                break;
            }
            if (r != AVERROR(EAGAIN)) {
                ended = true;
                break;
            }
            // Input is over and the decoder still wants more; without this exit the loop would
            // never finish.
            if (demuxEnded) {
                ended = true;
                break;
            }
            const int rr = av_read_frame(format, packet);
            if (rr < 0) {
                demuxEnded = true;
                // A null packet starts the drain: the following receives return delayed frames,
                // then AVERROR_EOF. A read error takes this path too, so frames already decoded
                // are kept.
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream) {
                // A damaged packet is skipped; the decoder goes on with the next.
                avcodec_send_packet(codec, packet);
            }
            av_packet_unref(packet);
        }
    }
};

AVAudioDecoder::AVAudioDecoder() : m(std::make_unique<Impl>()) {}
AVAudioDecoder::~AVAudioDecoder() = default;

std::unique_ptr<AVAudioDecoder> AVAudioDecoder::open(std::string bytes)
{
    if (bytes.empty())
        return nullptr;
    std::unique_ptr<AVAudioDecoder> d(new AVAudioDecoder());
    // The bytes must be in place before openAll, whose probing already reads them through the
    // callbacks.
    d->m->bytes = std::move(bytes);
    av_log_set_level(AV_LOG_QUIET);
    if (!d->m->openAll())
        return nullptr;
    // A stream that yields no sample at all is no audio.
    d->m->refill();
    if (d->m->pending.size() == d->m->pendingStart)
        return nullptr;
    return d;
}

// Joins decoded blocks to fill the request. With 1152 frames per block, a call for 2000 copies
// 1152, refills, copies 848 and leaves 304 for the next call.
size_t AVAudioDecoder::read(int16_t* out, size_t frames)
{
    size_t done = 0;
    while (done < frames) {
        m->refill();
        const size_t avail = (m->pending.size() - m->pendingStart) / kChannels;
        if (avail == 0)
            break;
        const size_t n = std::min(avail, frames - done);
        std::memcpy(out + done * kChannels, m->pending.data() + m->pendingStart, n * kChannels * sizeof(int16_t));
        m->pendingStart += n * kChannels;
        done += n;
    }
    return done;
}

// Can still be false right after the last sample was read, since only a further refill discovers
// the end.
bool AVAudioDecoder::atEnd() const { return m->ended && m->pending.size() == m->pendingStart; }

double AVAudioDecoder::duration() const
{
    if (!m->format || m->format->duration == AV_NOPTS_VALUE || m->format->duration <= 0)
        return 0;
    // FFmpeg counts in AV_TIME_BASE units, so 2500000 becomes 2.5 seconds.
    return static_cast<double>(m->format->duration) / AV_TIME_BASE;
}
