/*
 * Reads a file's tags and cover pictures through FFmpeg's demuxer without decoding any audio.
 * ReadMediaMetadata opens the file, appends the container's dictionary and then the best audio
 * stream's dictionary to one list, and copies the bytes of each attached-picture stream with its
 * MIME type, title and comment. TMediaMetadata::Get then looks a value up in that list by key,
 * ignoring ASCII case.
 */
#include "platform/audio/MediaMetadata.h"
#include "platform/audio/LazyLibraries.h"

#include <strings.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace velvora::platform {
namespace {

// An empty key with AV_DICT_IGNORE_SUFFIX matches every key, and passing the previous entry
// resumes after it, so the loop visits each entry once; repeated keys are all kept, in order.
void TakeDict(const AVDictionary* dict, std::vector<std::pair<std::string, std::string>>& out) {
  const AVDictionaryEntry* e = nullptr;
  while ((e = VELVORA_FFMPEG(av_dict_get)(dict, "", e, AV_DICT_IGNORE_SUFFIX)) != nullptr)
    if (e->key && e->value) out.emplace_back(e->key, e->value);
}

// Any codec not listed gives an empty MIME type, which the picture keeps.
std::string MimeOf(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_MJPEG: return "image/jpeg";
    case AV_CODEC_ID_PNG: return "image/png";
    case AV_CODEC_ID_GIF: return "image/gif";
    case AV_CODEC_ID_BMP: return "image/bmp";
    case AV_CODEC_ID_WEBP: return "image/webp";
    case AV_CODEC_ID_TIFF: return "image/tiff";
    default: return "";
  }
}

}  // namespace

std::string TMediaMetadata::Get(const std::string& key) const {
  for (const auto& [k, v] : Entries)
    if (strcasecmp(k.c_str(), key.c_str()) == 0) return v;
  return {};
}

bool ReadMediaMetadata(const std::string& file, TMediaMetadata& out) {
  // Cleared first so that a failed read leaves nothing from an earlier call.
  out = {};
  if (!lazylib::Available(lazylib::TGroup::FFmpeg)) return false;
  // Sets FFmpeg's global log level to quiet, so opening a damaged or unknown file prints nothing.
  VELVORA_FFMPEG(av_log_set_level)(AV_LOG_QUIET);
  AVFormatContext* fmt = nullptr;
  if (VELVORA_FFMPEG(avformat_open_input)(&fmt, file.c_str(), nullptr, nullptr) < 0) return false;
  // The demuxers read tags and attached pictures with the header; no packets need probing.
  TakeDict(fmt->metadata, out.Entries);
  const int audio = VELVORA_FFMPEG(av_find_best_stream)(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (audio >= 0) TakeDict(fmt->streams[audio]->metadata, out.Entries);
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* st = fmt->streams[i];
    if (!(st->disposition & AV_DISPOSITION_ATTACHED_PIC) || st->attached_pic.size <= 0) continue;
    TAttachedPicture pic;
    pic.Mime = MimeOf(st->codecpar->codec_id);
    if (const AVDictionaryEntry* e = VELVORA_FFMPEG(av_dict_get)(st->metadata, "title", nullptr, 0)) pic.Description = e->value;
    if (const AVDictionaryEntry* e = VELVORA_FFMPEG(av_dict_get)(st->metadata, "comment", nullptr, 0)) pic.Kind = e->value;
    // Copied so that the bytes outlive the format context closed below.
    pic.Data.assign(st->attached_pic.data, st->attached_pic.data + st->attached_pic.size);
    out.Pictures.push_back(std::move(pic));
  }
  VELVORA_FFMPEG(avformat_close_input)(&fmt);
  return true;
}

}  // namespace velvora::platform
