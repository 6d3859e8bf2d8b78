/*
 * Implements TAudioDecoder on FFmpeg, loaded lazily. Decoded frames pass through a resampler into
 * FPending, a byte queue of 16-bit interleaved samples that Read and SeekFrames consume from
 * FPendingPos. DecodeMore drives the send/receive cycle until the queue holds data. Convert builds
 * the resampler again whenever a frame's format, rate or channel count changes, always targeting
 * the channel count and rate fixed at the first open. FPosition counts delivered frames; after a
 * timestamp seek it is taken from the first decoded frame. The exact length comes from decoding a
 * second instance to the end.
 */
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/LazyLibraries.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace velvora::platform {
namespace {

// Each deleter hands the owned pointer to the matching FFmpeg free function, which takes a pointer
// to the pointer.
struct FormatCloser {
  void operator()(AVFormatContext* ctx) const { VELVORA_FFMPEG(avformat_close_input)(&ctx); }
};
struct CodecCloser {
  void operator()(AVCodecContext* ctx) const { VELVORA_FFMPEG(avcodec_free_context)(&ctx); }
};
struct SwrCloser {
  void operator()(SwrContext* ctx) const { VELVORA_FFMPEG(swr_free)(&ctx); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { VELVORA_FFMPEG(av_packet_free)(&p); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { VELVORA_FFMPEG(av_frame_free)(&f); }
};

// Growing a vector with this allocator leaves the new bytes as they come: the resampler writes
// every frame's samples over them at once, so zeroing them first was wasted work.
template <class T>
struct TUninitAllocator : std::allocator<T> {
  // Without this, rebinding would yield a plain std::allocator for other element types; it is
  // redirected to keep this allocator.
  template <class U>
  struct rebind {
    using other = TUninitAllocator<U>;
  };
  TUninitAllocator() = default;
  template <class U>
  TUninitAllocator(const TUninitAllocator<U>&) noexcept {}
  // Construction without arguments default-initialises, which leaves a uint8_t unset where resize
  // would otherwise zero it.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
  }
};

class TFFmpegDecoder final : public TAudioDecoder {
 public:
  explicit TFFmpegDecoder(std::string file) : FFile(std::move(file)) {}

  // Resets all read state and opens the file from the start; SeekFrames also uses it to rewind.
  // FChannels and FRate are taken from the codec only when still 0, so a reopen keeps the output
  // format Read has been delivering.
  bool OpenInput() {
    FEnded = false;
    FDraining = false;
    FPending.clear();
    FPendingPos = 0;
    FPosition = 0;
    FFormat.reset();
    FCodec.reset();
    AVFormatContext* fmt = nullptr;
    if (VELVORA_FFMPEG(avformat_open_input)(&fmt, FFile.c_str(), nullptr, nullptr) < 0) return false;
    FFormat.reset(fmt);
    if (VELVORA_FFMPEG(avformat_find_stream_info)(fmt, nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    FStream = VELVORA_FFMPEG(av_find_best_stream)(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (FStream < 0 || !codec) return false;
    // Discarding the other streams lets the demuxer skip their packets.
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
      if (static_cast<int>(i) != FStream) fmt->streams[i]->discard = AVDISCARD_ALL;
    FCodec.reset(VELVORA_FFMPEG(avcodec_alloc_context3)(codec));
    if (!FCodec) return false;
    if (VELVORA_FFMPEG(avcodec_parameters_to_context)(FCodec.get(), fmt->streams[FStream]->codecpar) < 0) return false;
    if (VELVORA_FFMPEG(avcodec_open2)(FCodec.get(), codec, nullptr) < 0) return false;
    if (FChannels == 0) {
      FChannels = FCodec->ch_layout.nb_channels;
      FRate = FCodec->sample_rate;
    }
    if (FChannels <= 0 || FRate <= 0) return false;
    if (!FPacket) FPacket.reset(VELVORA_FFMPEG(av_packet_alloc)());
    if (!FFrame) FFrame.reset(VELVORA_FFMPEG(av_frame_alloc)());
    // The resampler is built again on the first decoded frame.
    FSwr.reset();
    return FPacket && FFrame;
  }

  int Channels() const override { return FChannels; }
  int SampleRate() const override { return FRate; }
  bool Seekable() const override {
    return FFormat && FFormat->pb && (FFormat->pb->seekable & AVIO_SEEKABLE_NORMAL);
  }
  std::string FormatName() const override { return FFormat ? FFormat->iformat->name : ""; }
  std::string CodecName() const override { return FCodec ? FCodec->codec->name : ""; }
  int64_t PositionFrames() const override { return FPosition; }
  bool Ended() const override { return FEnded && FPendingPos >= FPending.size(); }

  // The stream's own duration in its time base is preferred. Example: a container duration of
  // 10,000,000 µs at 48,000 Hz gives 480,000 frames.
  int64_t EstimatedLengthFrames() const override {
    if (FLength >= 0) return FLength;
    if (!FFormat || FStream < 0) return -1;
    const AVStream* st = FFormat->streams[FStream];
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
      return VELVORA_FFMPEG(av_rescale_q)(st->duration, st->time_base, AVRational{1, FRate});
    if (FFormat->duration != AV_NOPTS_VALUE && FFormat->duration > 0)
      return VELVORA_FFMPEG(av_rescale_q)(FFormat->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, FRate});
    return -1;
  }

  // Decodes a fresh instance to the end. That instance gets this one's output channels and rate,
  // so its byte counts divide by the same frame size. If the file cannot be opened again, 0 is
  // cached.
  int64_t LengthFrames() override {
    if (FLength >= 0) return FLength;
    TFFmpegDecoder probe(FFile);
    int64_t frames = 0;
    if (probe.OpenInput()) {
      probe.FChannels = FChannels;
      probe.FRate = FRate;
      std::vector<uint8_t> buf(1 << 16);
      while (size_t n = probe.Read(buf.data(), buf.size())) frames += n / BytesPerFrame();
    }
    FLength = frames;
    return FLength;
  }

  size_t Read(void* buffer, size_t bytes) override {
    const size_t frameBytes = BytesPerFrame();
    // A request smaller than one frame yields 0 bytes.
    bytes -= bytes % frameBytes;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < bytes) {
      if (FPendingPos >= FPending.size()) {
        FPending.clear();
        FPendingPos = 0;
        // More is decoded only once the queue is used up. At the end the loop stops short and
        // returns what it has.
        if (FEnded || !DecodeMore()) break;
        continue;
      }
      const size_t n = std::min(bytes - done, FPending.size() - FPendingPos);
      std::memcpy(out + done, FPending.data() + FPendingPos, n);
      FPendingPos += n;
      done += n;
    }
    FPosition += done / frameBytes;
    // Reaching the end by reading also fixes the exact length, which spares LengthFrames its
    // second decode.
    if (FEnded && FLength < 0 && Ended()) FLength = FPosition;
    return done;
  }

  bool SeekFrames(int64_t frame) override {
    if (frame < 0) frame = 0;
    if (frame == FPosition) return true;
    AVStream* st = FFormat ? FFormat->streams[FStream] : nullptr;
    bool seeked = false;
    // Jump close by timestamp when the stream has timestamps; otherwise decode from the start.
    if (st && Seekable() && frame > FRate / 2) {
      const int64_t startTs = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
      // Example: at 44100 Hz, frame 441000 in a stream with time base 1/44100 and start_time 0
      // seeks to timestamp 418950.
      const int64_t ts = startTs + VELVORA_FFMPEG(av_rescale_q)(frame - FRate / 2, AVRational{1, FRate}, st->time_base);
      if (VELVORA_FFMPEG(av_seek_frame)(FFormat.get(), FStream, ts, AVSEEK_FLAG_BACKWARD) >= 0) {
        // Decoder and resampler still hold data from the old place and are emptied. FFindPosition
        // makes the next decoded frame set FPosition.
        VELVORA_FFMPEG(avcodec_flush_buffers)(FCodec.get());
        FSwr.reset();
        FPending.clear();
        FPendingPos = 0;
        FEnded = false;
        FDraining = false;
        FSeekBase = startTs;
        FFindPosition = true;
        seeked = true;
      }
    }
    if (!seeked) {
      // Without a timestamp seek, a target behind the reader reopens the file; a target ahead is
      // reached by decoding on from the current place.
      if (frame < FPosition && !OpenInput()) return false;
    }
    // Skip forward to the exact frame.
    std::vector<uint8_t> scratch(1 << 15);
    const size_t frameBytes = BytesPerFrame();
    while (true) {
      if (FPendingPos >= FPending.size()) {
        FPending.clear();
        FPendingPos = 0;
        if (FEnded || !DecodeMore()) break;
        continue;
      }
      // The check comes after the refill, so a position set by TakePosition on the first decoded
      // frame is known before comparing.
      if (FPosition >= frame) break;
      // Example: 100 frames to go at 4 bytes per frame skip 400 bytes, or fewer if less is queued.
      // A target past the end stops when the input ends.
      const size_t want = static_cast<size_t>(std::min<int64_t>((frame - FPosition) * frameBytes,
                                                                 FPending.size() - FPendingPos));
      FPendingPos += want;
      FPosition += want / frameBytes;
    }
    FFindPosition = false;
    return true;
  }

 private:
  // The input layout comes from the frame when it has a defined order, else the default layout for
  // its channel count. The output keeps that layout when the count already equals FChannels. The
  // frame's format, rate and channel count are remembered so Convert can spot a change.
  bool ConfigureResampler(const AVFrame* frame) {
    AVChannelLayout in{};
    if (frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame->ch_layout.nb_channels > 0)
      VELVORA_FFMPEG(av_channel_layout_copy)(&in, &frame->ch_layout);
    else
      VELVORA_FFMPEG(av_channel_layout_default)(&in, frame->ch_layout.nb_channels > 0 ? frame->ch_layout.nb_channels : FChannels);
    AVChannelLayout out{};
    if (in.nb_channels == FChannels)
      VELVORA_FFMPEG(av_channel_layout_copy)(&out, &in);
    else
      VELVORA_FFMPEG(av_channel_layout_default)(&out, FChannels);
    SwrContext* swr = nullptr;
    const int rc = VELVORA_FFMPEG(swr_alloc_set_opts2)(&swr, &out, AV_SAMPLE_FMT_S16, FRate, &in,
                                       static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    // Both layouts are released here on every path, whether or not the resampler was created.
    VELVORA_FFMPEG(av_channel_layout_uninit)(&in);
    VELVORA_FFMPEG(av_channel_layout_uninit)(&out);
    if (rc < 0 || !swr || VELVORA_FFMPEG(swr_init)(swr) < 0) {
      VELVORA_FFMPEG(swr_free)(&swr);
      return false;
    }
    FSwr.reset(swr);
    FSwrFormat = frame->format;
    FSwrRate = frame->sample_rate;
    FSwrChannels = frame->ch_layout.nb_channels;
    return true;
  }

  bool Convert(const AVFrame* frame) {
    if (!FSwr || frame->format != FSwrFormat || frame->sample_rate != FSwrRate ||
        frame->ch_layout.nb_channels != FSwrChannels) {
      if (frame->sample_rate <= 0 || !ConfigureResampler(frame)) return false;
    }
    // swr_get_out_samples gives an upper bound that includes samples buffered in the resampler.
    // The queue grows by that much and then shrinks to what swr_convert actually wrote.
    const int maxOut = VELVORA_FFMPEG(swr_get_out_samples)(FSwr.get(), frame ? frame->nb_samples : 0);
    if (maxOut <= 0) return true;
    const size_t old = FPending.size();
    FPending.resize(old + static_cast<size_t>(maxOut) * BytesPerFrame());
    uint8_t* dst = FPending.data() + old;
    const int got = VELVORA_FFMPEG(swr_convert)(FSwr.get(), &dst, maxOut, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
    FPending.resize(old + static_cast<size_t>(std::max(got, 0)) * BytesPerFrame());
    return got >= 0;
  }

  // At the end of input, converting with no input drains the samples still buffered in the
  // resampler.
  void Flush() {
    if (!FSwr) return;
    const int maxOut = VELVORA_FFMPEG(swr_get_out_samples)(FSwr.get(), 0);
    if (maxOut <= 0) return;
    const size_t old = FPending.size();
    FPending.resize(old + static_cast<size_t>(maxOut) * BytesPerFrame());
    uint8_t* dst = FPending.data() + old;
    const int got = VELVORA_FFMPEG(swr_convert)(FSwr.get(), &dst, maxOut, nullptr, 0);
    FPending.resize(old + static_cast<size_t>(std::max(got, 0)) * BytesPerFrame());
  }

  // After a timestamp seek, the first decoded frame tells where we are.
  void TakePosition(const AVFrame* frame) {
    FFindPosition = false;
    const int64_t ts = frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) return;
    const AVStream* st = FFormat->streams[FStream];
    // Example: timestamp 90000 with FSeekBase 0 in time base 1/90000 at 44100 Hz gives position
    // 44100.
    FPosition = std::max<int64_t>(0, VELVORA_FFMPEG(av_rescale_q)(ts - FSeekBase, st->time_base, AVRational{1, FRate}));
  }

  // Decodes until some samples are pending or the input ends; false at the end.
  bool DecodeMore() {
    while (FPending.empty()) {
      int rc = VELVORA_FFMPEG(avcodec_receive_frame)(FCodec.get(), FFrame.get());
      if (rc == 0) {
        if (FFindPosition) TakePosition(FFrame.get());
        const bool ok = Convert(FFrame.get());
        VELVORA_FFMPEG(av_frame_unref)(FFrame.get());
        if (!ok) {
          FEnded = true;
          return false;
        }
        continue;
      }
      // Decoding is over: the resampler's tail is flushed, and any last samples are still
      // delivered.
      if (rc == AVERROR_EOF) {
        Flush();
        FEnded = true;
        return !FPending.empty();
      }
      // Any other decode error ends the stream.
      if (rc != AVERROR(EAGAIN)) {
        FEnded = true;
        return false;
      }
      // After a null packet has been sent, EAGAIN cannot be answered with more input, so decoding
      // stops.
      if (FDraining) {
        FEnded = true;
        return false;
      }
      rc = VELVORA_FFMPEG(av_read_frame)(FFormat.get(), FPacket.get());
      // A failed read, including end of file, sends a null packet. The decoder then drains,
      // returning its buffered frames and finally AVERROR_EOF.
      if (rc < 0) {
        VELVORA_FFMPEG(avcodec_send_packet)(FCodec.get(), nullptr);
        FDraining = true;
        continue;
      }
      if (FPacket->stream_index == FStream) {
        // A broken packet is skipped; the decoder resynchronises on the next one.
        VELVORA_FFMPEG(avcodec_send_packet)(FCodec.get(), FPacket.get());
      }
      // Every packet is unreferenced, those of other streams included.
      VELVORA_FFMPEG(av_packet_unref)(FPacket.get());
    }
    return true;
  }

  std::string FFile;
  std::unique_ptr<AVFormatContext, FormatCloser> FFormat;
  std::unique_ptr<AVCodecContext, CodecCloser> FCodec;
  std::unique_ptr<SwrContext, SwrCloser> FSwr;
  std::unique_ptr<AVPacket, PacketCloser> FPacket;
  std::unique_ptr<AVFrame, FrameCloser> FFrame;
  int FStream = -1;
  int FChannels = 0;
  int FRate = 0;
  int FSwrFormat = -1;
  int FSwrRate = 0;
  int FSwrChannels = 0;
  // Converted output not yet read; FPendingPos is the byte offset of the next unread byte.
  std::vector<uint8_t, TUninitAllocator<uint8_t>> FPending;
  size_t FPendingPos = 0;
  int64_t FPosition = 0;
  // Stays -1 until the exact length is known.
  int64_t FLength = -1;
  // Stream start time taken as frame 0 when TakePosition converts a timestamp.
  int64_t FSeekBase = 0;
  bool FEnded = false;
  bool FDraining = false;
  bool FFindPosition = false;
};

}  // namespace

// Returns nullptr when the FFmpeg libraries cannot be loaded or the file does not open. Library
// logging is silenced first.
std::unique_ptr<TAudioDecoder> TAudioDecoder::Open(const std::string& file) {
  if (!lazylib::Available(lazylib::TGroup::FFmpeg)) return nullptr;
  VELVORA_FFMPEG(av_log_set_level)(AV_LOG_QUIET);
  auto decoder = std::make_unique<TFFmpegDecoder>(file);
  if (!decoder->OpenInput()) return nullptr;
  return decoder;
}

}  // namespace velvora::platform
