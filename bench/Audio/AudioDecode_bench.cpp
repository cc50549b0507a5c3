// Decoding a three-minute tone (MP3, and AAC in M4A) to the player's 16-bit stereo at 44.1 kHz
// through AVAudioDecoder, against its reference: FFmpeg's bare decode loop of the same bytes
// (av_read_frame, avcodec_send_packet, avcodec_receive_frame over the same in-memory I/O, without
// resampling) — the same demuxing and decoding, so the ratio is what the player's reading, block
// hand-out and conversion add on top. The two sides alternate, one whole file each, in one loop.
// Counters: "x_bare" (ratio of the time per file), "realtime" (seconds of audio per second decoding).
#include <AVFoundation/AVAudioDecoder.h>

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Memory {
    const std::string* bytes;
    size_t position = 0;
};

int readPacket(void* opaque, uint8_t* buf, int size)
{
    auto* m = static_cast<Memory*>(opaque);
    const size_t left = m->bytes->size() - m->position;
    if (left == 0)
        return AVERROR_EOF;
    const size_t n = std::min(left, size_t(size));
    std::memcpy(buf, m->bytes->data() + m->position, n);
    m->position += n;
    return int(n);
}

int64_t seekMemory(void* opaque, int64_t offset, int whence)
{
    auto* m = static_cast<Memory*>(opaque);
    const int64_t size = int64_t(m->bytes->size());
    if (whence == AVSEEK_SIZE)
        return size;
    int64_t target = (whence & ~AVSEEK_FORCE) == SEEK_SET ? offset : (whence & ~AVSEEK_FORCE) == SEEK_CUR ? int64_t(m->position) + offset : size + offset;
    if (target < 0 || target > size)
        return -1;
    m->position = size_t(target);
    return target;
}

// FFmpeg's own loop: the samples decoded (per channel), nothing converted.
int64_t bareDecode(const std::string& bytes)
{
    Memory memory { &bytes, 0 };
    auto* buffer = static_cast<unsigned char*>(av_malloc(32 * 1024));
    AVIOContext* io = avio_alloc_context(buffer, 32 * 1024, 0, &memory, readPacket, nullptr, seekMemory);
    AVFormatContext* format = avformat_alloc_context();
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    int64_t samples = 0;
    if (avformat_open_input(&format, nullptr, nullptr, nullptr) == 0) {
        avformat_find_stream_info(format, nullptr);
        const AVCodec* decoder = nullptr;
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        AVCodecContext* codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        avcodec_open2(codec, decoder, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) == 0)
                while (avcodec_receive_frame(codec, frame) == 0)
                    samples += frame->nb_samples;
            av_packet_unref(packet);
        }
        avcodec_send_packet(codec, nullptr);
        while (avcodec_receive_frame(codec, frame) == 0)
            samples += frame->nb_samples;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    } else {
        avformat_free_context(format);
    }
    av_freep(&io->buffer);
    avio_context_free(&io);
    return samples;
}

int64_t playerDecode(const std::string& bytes)
{
    auto decoder = AVAudioDecoder::open(bytes);
    if (!decoder)
        return 0;
    std::vector<int16_t> block(4096 * AVAudioDecoder::kChannels);
    int64_t frames = 0;
    while (size_t n = decoder->read(block.data(), 4096))
        frames += int64_t(n);
    return frames;
}

void decodeBoth(benchmark::State& state, const char* file)
{
    const std::string bytes = readFile(std::string(FOLIO_BENCH_AUDIO) + "/" + file);
    if (bytes.empty()) {
        state.SkipWithError("the benchmark's audio file is missing");
        return;
    }
    double player = 0, bare = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        frames = playerDecode(bytes);
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(bareDecode(bytes));
        auto t2 = Clock::now();
        player += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
    }
    const double rounds = double(state.iterations());
    state.counters["x_bare"] = player / bare;
    state.counters["realtime"] = (double(frames) / AVAudioDecoder::kSampleRate) / (player / rounds);
}

void BM_DecodeMP3(benchmark::State& state) { decodeBoth(state, "long.mp3"); }
void BM_DecodeM4A(benchmark::State& state) { decodeBoth(state, "long.m4a"); }

} // namespace

BENCHMARK(BM_DecodeMP3)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_DecodeM4A)->Unit(benchmark::kMillisecond)->MinTime(2);
