/*
 * Encodes 16-bit interleaved PCM as WMA version 2 into an ASF file through FFmpeg entry points
 * reached via VELVORA_FFMPEG. Open checks that the library group is available, then Init builds
 * the muxer, codec, resampler, sample FIFO, frame and packet, opens the file and writes the
 * header. Each Write resamples its block into planar float, appends it to the FIFO, and EncodeFifo
 * cuts out whole codec frames that Send turns into packets for the muxer. Close pads and encodes
 * the remainder, drains the encoder, writes the trailer and frees everything. After the first
 * failure FFailed makes every later Write fail and Close return false.
 */
#include "platform/audio/WmaEncoder.h"
#include "platform/audio/LazyLibraries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace velvora::platform {
namespace {

// The encoder takes at most 48 kHz; anything faster is resampled to that.
constexpr int kMaxWmaRate = 48000;

// Names without a mapping, such as "WM/Year", pass through unchanged.
std::string TagKey(const std::string& name) {
  // The muxer files these under the ASF names of its own.
  if (name == "Title") return "title";
  if (name == "Author") return "artist";
  if (name == "WM/AlbumTitle") return "album";
  if (name == "WM/Genre") return "genre";
  if (name == "Copyright") return "copyright";
  if (name == "Description") return "comment";
  return name;
}

// Init must succeed before Write and Close do anything. Ownership of every FFmpeg object stays
// here and ends in Release, which the destructor also runs.
class TFFmpegWmaEncoder final : public TWmaEncoder {
 public:
  ~TFFmpegWmaEncoder() override { Release(); }

  bool Init(const std::string& file, int rate, int channels, int bitsPerSecond, const TTags& tags) {
    // Channel counts above 64 are refused before any FFmpeg object is made.
    if (rate <= 0 || channels <= 0 || channels > 64 || bitsPerSecond <= 0) return false;
    FInChannels = channels;
    FInRate = rate;
    const AVCodec* codec = VELVORA_FFMPEG(avcodec_find_encoder)(AV_CODEC_ID_WMAV2);
    if (!codec) return false;
    if (VELVORA_FFMPEG(avformat_alloc_output_context2)(&FFormat, nullptr, "asf", file.c_str()) < 0 || !FFormat) return false;
    // Tags whose name or value is empty are skipped.
    for (const auto& [name, value] : tags)
      if (!name.empty() && !value.empty()) VELVORA_FFMPEG(av_dict_set)(&FFormat->metadata, TagKey(name).c_str(), value.c_str(), 0);
    AVStream* st = VELVORA_FFMPEG(avformat_new_stream)(FFormat, nullptr);
    if (!st) return false;
    FCodec = VELVORA_FFMPEG(avcodec_alloc_context3)(codec);
    if (!FCodec) return false;
    // More than two input channels are mixed down to stereo by the resampler set up below.
    const int outChannels = std::min(channels, 2);
    VELVORA_FFMPEG(av_channel_layout_default)(&FCodec->ch_layout, outChannels);
    // Rates above kMaxWmaRate are encoded at that rate; 96000 Hz input is resampled to 48000.
    FCodec->sample_rate = std::min(rate, kMaxWmaRate);
    FCodec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    FCodec->bit_rate = bitsPerSecond;
    if (FFormat->oformat->flags & AVFMT_GLOBALHEADER) FCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (VELVORA_FFMPEG(avcodec_open2)(FCodec, codec, nullptr) < 0) return false;
    // The stream parameters are copied only after avcodec_open2, so they carry whatever the opened
    // codec filled in.
    if (VELVORA_FFMPEG(avcodec_parameters_from_context)(st->codecpar, FCodec) < 0) return false;
    // The muxer may replace this time base in avformat_write_header, which is why Send rescales
    // every packet.
    st->time_base = AVRational{1, FCodec->sample_rate};
    AVChannelLayout in{};
    VELVORA_FFMPEG(av_channel_layout_default)(&in, channels);
    // The converter goes from interleaved S16 at the input rate and channel count to the codec's
    // planar float layout and rate.
    const int rc = VELVORA_FFMPEG(swr_alloc_set_opts2)(&FSwr, &FCodec->ch_layout, AV_SAMPLE_FMT_FLTP, FCodec->sample_rate, &in,
                                       AV_SAMPLE_FMT_S16, rate, 0, nullptr);
    VELVORA_FFMPEG(av_channel_layout_uninit)(&in);
    if (rc < 0 || VELVORA_FFMPEG(swr_init)(FSwr) < 0) return false;
    // 4096 is only the starting capacity; writes grow the FIFO.
    FFifo = VELVORA_FFMPEG(av_audio_fifo_alloc)(AV_SAMPLE_FMT_FLTP, outChannels, 4096);
    FFrame = VELVORA_FFMPEG(av_frame_alloc)();
    FPacket = VELVORA_FFMPEG(av_packet_alloc)();
    if (!FFifo || !FFrame || !FPacket) return false;
    if (VELVORA_FFMPEG(avio_open)(&FFormat->pb, file.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    // Set as soon as the file exists on disk, so Open deletes it on any later Init failure.
    FCreated = true;
    if (VELVORA_FFMPEG(avformat_write_header)(FFormat, nullptr) < 0) return false;
    FHeaderWritten = true;
    return true;
  }

  // Returns false once the header is missing or an earlier step has failed.
  bool Write(const void* samples, size_t bytes) override {
    if (!FHeaderWritten || FFailed) return false;
    // A frame is one 16-bit sample per channel. With 2 channels, 10 bytes give 2 frames; bytes
    // that do not fill a whole frame are not used.
    const int frames = static_cast<int>(bytes / (static_cast<size_t>(FInChannels) * 2));
    if (frames <= 0) return true;
    // This is an upper bound on output samples, including what the resampler still holds from
    // earlier calls.
    const int maxOut = VELVORA_FFMPEG(swr_get_out_samples)(FSwr, frames);
    if (maxOut < 0) return Fail();
    std::vector<float> planes(static_cast<size_t>(maxOut) * OutputChannels());
    // The planar output uses one float plane per channel, laid end to end in planes. The second
    // plane starts maxOut samples in and is used only for stereo.
    uint8_t* out[2] = {reinterpret_cast<uint8_t*>(planes.data()),
                       reinterpret_cast<uint8_t*>(planes.data() + maxOut)};
    // Interleaved input is a single plane.
    const uint8_t* in[1] = {static_cast<const uint8_t*>(samples)};
    const int got = VELVORA_FFMPEG(swr_convert)(FSwr, out, maxOut, in, frames);
    if (got < 0) return Fail();
    if (got > 0 && VELVORA_FFMPEG(av_audio_fifo_write)(FFifo, reinterpret_cast<void**>(out), got) < got) return Fail();
    return EncodeFifo(false);
  }

  // The trailer is written before FHeaderWritten is cleared, so Release does not write it a second
  // time.
  bool Close() override {
    if (!FHeaderWritten) return false;
    bool ok = !FFailed;
    // Flushes the FIFO's partial frame first, then drains the encoder with a null frame.
    if (ok) ok = EncodeFifo(true);
    if (ok) ok = Send(nullptr);
    if (VELVORA_FFMPEG(av_write_trailer)(FFormat) < 0) ok = false;
    FHeaderWritten = false;
    Release();
    return ok;
  }

  // Both report 0 once Release has freed the codec context.
  int OutputRate() const override { return FCodec ? FCodec->sample_rate : 0; }
  int OutputChannels() const override { return FCodec ? FCodec->ch_layout.nb_channels : 0; }

 private:
  bool Fail() {
    FFailed = true;
    return false;
  }

  // Without flush, only whole frames leave the FIFO and the rest waits for the next Write. With
  // flush, a final short frame is sent too.
  bool EncodeFifo(bool flush) {
    // A frame size of 0 from the codec falls back to 2048 samples.
    const int frameSize = FCodec->frame_size > 0 ? FCodec->frame_size : 2048;
    while (VELVORA_FFMPEG(av_audio_fifo_size)(FFifo) >= frameSize || (flush && VELVORA_FFMPEG(av_audio_fifo_size)(FFifo) > 0)) {
      const int n = std::min(frameSize, VELVORA_FFMPEG(av_audio_fifo_size)(FFifo));
      // The frame is reused, so its previous buffers are released before new ones are allocated.
      VELVORA_FFMPEG(av_frame_unref)(FFrame);
      FFrame->nb_samples = frameSize;
      FFrame->format = FCodec->sample_fmt;
      FFrame->sample_rate = FCodec->sample_rate;
      VELVORA_FFMPEG(av_channel_layout_copy)(&FFrame->ch_layout, &FCodec->ch_layout);
      if (VELVORA_FFMPEG(av_frame_get_buffer)(FFrame, 0) < 0) return Fail();
      // Every frame is silenced before it is filled, so a short last frame (n < frameSize) ends in
      // silence.
      VELVORA_FFMPEG(av_samples_set_silence)(FFrame->extended_data, 0, frameSize, FFrame->ch_layout.nb_channels,
                             static_cast<AVSampleFormat>(FFrame->format));
      if (VELVORA_FFMPEG(av_audio_fifo_read)(FFifo, reinterpret_cast<void**>(FFrame->extended_data), n) < n) return Fail();
      // pts counts output samples. Each frame advances it by the full frameSize, padding included.
      FFrame->pts = FNextPts;
      FNextPts += frameSize;
      if (!Send(FFrame)) return false;
    }
    return true;
  }

  // A null frame switches the encoder into draining. The loop then receives packets until EAGAIN
  // (needs more input) or EOF (fully drained), both of which count as success.
  bool Send(AVFrame* frame) {
    if (VELVORA_FFMPEG(avcodec_send_frame)(FCodec, frame) < 0) return Fail();
    while (true) {
      const int rc = VELVORA_FFMPEG(avcodec_receive_packet)(FCodec, FPacket);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) return Fail();
      // The file has a single stream, at index 0.
      FPacket->stream_index = 0;
      VELVORA_FFMPEG(av_packet_rescale_ts)(FPacket, FCodec->time_base, FFormat->streams[0]->time_base);
      const int w = VELVORA_FFMPEG(av_interleaved_write_frame)(FFormat, FPacket);
      VELVORA_FFMPEG(av_packet_unref)(FPacket);
      if (w < 0) return Fail();
    }
  }

  // Runs after a failed Init and from the destructor, so every pointer may still be null. The
  // trailer is written only if a header was written. The output is closed before the context is
  // freed.
  void Release() {
    if (FFormat) {
      if (FHeaderWritten) VELVORA_FFMPEG(av_write_trailer)(FFormat);
      if (FFormat->pb) VELVORA_FFMPEG(avio_closep)(&FFormat->pb);
      VELVORA_FFMPEG(avformat_free_context)(FFormat);
      FFormat = nullptr;
    }
    VELVORA_FFMPEG(avcodec_free_context)(&FCodec);
    VELVORA_FFMPEG(swr_free)(&FSwr);
    if (FFifo) VELVORA_FFMPEG(av_audio_fifo_free)(FFifo);
    FFifo = nullptr;
    VELVORA_FFMPEG(av_frame_free)(&FFrame);
    VELVORA_FFMPEG(av_packet_free)(&FPacket);
    FHeaderWritten = false;
  }

  AVFormatContext* FFormat = nullptr;
  AVCodecContext* FCodec = nullptr;
  SwrContext* FSwr = nullptr;
  AVAudioFifo* FFifo = nullptr;
  AVFrame* FFrame = nullptr;
  AVPacket* FPacket = nullptr;
  int FInChannels = 0;
  int FInRate = 0;
  int64_t FNextPts = 0;
  bool FHeaderWritten = false;
  bool FFailed = false;

 public:
  // Public so that Open can read it after a failed Init.
  bool FCreated = false;
};

}  // namespace

std::unique_ptr<TWmaEncoder> TWmaEncoder::Open(const std::string& file, int rate, int channels, int bitsPerSecond,
                                               const TTags& tags) {
  // Returns nullptr at once when the FFmpeg libraries are not available.
  if (!lazylib::Available(lazylib::TGroup::FFmpeg)) return nullptr;
  auto encoder = std::make_unique<TFFmpegWmaEncoder>();
  if (!encoder->Init(file, rate, channels, bitsPerSecond, tags)) {
    const bool created = encoder->FCreated;
    // The encoder is destroyed first, which closes the output, and only then is the half-written
    // file removed.
    encoder.reset();
    if (created) std::remove(file.c_str());
    return nullptr;
  }
  return encoder;
}

}  // namespace velvora::platform
