#include "platform/audio/WmaEncoder.h"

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

class TFFmpegWmaEncoder final : public TWmaEncoder {
 public:
  ~TFFmpegWmaEncoder() override { Release(); }

  bool Init(const std::string& file, int rate, int channels, int bitsPerSecond, const TTags& tags) {
    if (rate <= 0 || channels <= 0 || channels > 64 || bitsPerSecond <= 0) return false;
    FInChannels = channels;
    FInRate = rate;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!codec) return false;
    if (avformat_alloc_output_context2(&FFormat, nullptr, "asf", file.c_str()) < 0 || !FFormat) return false;
    for (const auto& [name, value] : tags)
      if (!name.empty() && !value.empty()) av_dict_set(&FFormat->metadata, TagKey(name).c_str(), value.c_str(), 0);
    AVStream* st = avformat_new_stream(FFormat, nullptr);
    if (!st) return false;
    FCodec = avcodec_alloc_context3(codec);
    if (!FCodec) return false;
    const int outChannels = std::min(channels, 2);
    av_channel_layout_default(&FCodec->ch_layout, outChannels);
    FCodec->sample_rate = std::min(rate, kMaxWmaRate);
    FCodec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    FCodec->bit_rate = bitsPerSecond;
    if (FFormat->oformat->flags & AVFMT_GLOBALHEADER) FCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(FCodec, codec, nullptr) < 0) return false;
    if (avcodec_parameters_from_context(st->codecpar, FCodec) < 0) return false;
    st->time_base = AVRational{1, FCodec->sample_rate};
    AVChannelLayout in{};
    av_channel_layout_default(&in, channels);
    const int rc = swr_alloc_set_opts2(&FSwr, &FCodec->ch_layout, AV_SAMPLE_FMT_FLTP, FCodec->sample_rate, &in,
                                       AV_SAMPLE_FMT_S16, rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (rc < 0 || swr_init(FSwr) < 0) return false;
    FFifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, outChannels, 4096);
    FFrame = av_frame_alloc();
    FPacket = av_packet_alloc();
    if (!FFifo || !FFrame || !FPacket) return false;
    if (avio_open(&FFormat->pb, file.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    FCreated = true;
    if (avformat_write_header(FFormat, nullptr) < 0) return false;
    FHeaderWritten = true;
    return true;
  }

  bool Write(const void* samples, size_t bytes) override {
    if (!FHeaderWritten || FFailed) return false;
    const int frames = static_cast<int>(bytes / (static_cast<size_t>(FInChannels) * 2));
    if (frames <= 0) return true;
    const int maxOut = swr_get_out_samples(FSwr, frames);
    if (maxOut < 0) return Fail();
    std::vector<float> planes(static_cast<size_t>(maxOut) * OutputChannels());
    uint8_t* out[2] = {reinterpret_cast<uint8_t*>(planes.data()),
                       reinterpret_cast<uint8_t*>(planes.data() + maxOut)};
    const uint8_t* in[1] = {static_cast<const uint8_t*>(samples)};
    const int got = swr_convert(FSwr, out, maxOut, in, frames);
    if (got < 0) return Fail();
    if (got > 0 && av_audio_fifo_write(FFifo, reinterpret_cast<void**>(out), got) < got) return Fail();
    return EncodeFifo(false);
  }

  bool Close() override {
    if (!FHeaderWritten) return false;
    bool ok = !FFailed;
    if (ok) ok = EncodeFifo(true);
    if (ok) ok = Send(nullptr);
    if (av_write_trailer(FFormat) < 0) ok = false;
    FHeaderWritten = false;
    Release();
    return ok;
  }

  int OutputRate() const override { return FCodec ? FCodec->sample_rate : 0; }
  int OutputChannels() const override { return FCodec ? FCodec->ch_layout.nb_channels : 0; }

 private:
  bool Fail() {
    FFailed = true;
    return false;
  }

  bool EncodeFifo(bool flush) {
    const int frameSize = FCodec->frame_size > 0 ? FCodec->frame_size : 2048;
    while (av_audio_fifo_size(FFifo) >= frameSize || (flush && av_audio_fifo_size(FFifo) > 0)) {
      const int n = std::min(frameSize, av_audio_fifo_size(FFifo));
      av_frame_unref(FFrame);
      FFrame->nb_samples = frameSize;
      FFrame->format = FCodec->sample_fmt;
      FFrame->sample_rate = FCodec->sample_rate;
      av_channel_layout_copy(&FFrame->ch_layout, &FCodec->ch_layout);
      if (av_frame_get_buffer(FFrame, 0) < 0) return Fail();
      av_samples_set_silence(FFrame->extended_data, 0, frameSize, FFrame->ch_layout.nb_channels,
                             static_cast<AVSampleFormat>(FFrame->format));
      if (av_audio_fifo_read(FFifo, reinterpret_cast<void**>(FFrame->extended_data), n) < n) return Fail();
      FFrame->pts = FNextPts;
      FNextPts += frameSize;
      if (!Send(FFrame)) return false;
    }
    return true;
  }

  bool Send(AVFrame* frame) {
    if (avcodec_send_frame(FCodec, frame) < 0) return Fail();
    while (true) {
      const int rc = avcodec_receive_packet(FCodec, FPacket);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) return Fail();
      FPacket->stream_index = 0;
      av_packet_rescale_ts(FPacket, FCodec->time_base, FFormat->streams[0]->time_base);
      const int w = av_interleaved_write_frame(FFormat, FPacket);
      av_packet_unref(FPacket);
      if (w < 0) return Fail();
    }
  }

  void Release() {
    if (FFormat) {
      if (FHeaderWritten) av_write_trailer(FFormat);
      if (FFormat->pb) avio_closep(&FFormat->pb);
      avformat_free_context(FFormat);
      FFormat = nullptr;
    }
    avcodec_free_context(&FCodec);
    swr_free(&FSwr);
    if (FFifo) av_audio_fifo_free(FFifo);
    FFifo = nullptr;
    av_frame_free(&FFrame);
    av_packet_free(&FPacket);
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
  bool FCreated = false;
};

}  // namespace

std::unique_ptr<TWmaEncoder> TWmaEncoder::Open(const std::string& file, int rate, int channels, int bitsPerSecond,
                                               const TTags& tags) {
  auto encoder = std::make_unique<TFFmpegWmaEncoder>();
  if (!encoder->Init(file, rate, channels, bitsPerSecond, tags)) {
    const bool created = encoder->FCreated;
    encoder.reset();
    if (created) std::remove(file.c_str());
    return nullptr;
  }
  return encoder;
}

}  // namespace velvora::platform
