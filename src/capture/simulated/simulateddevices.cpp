#include "capture/simulated/simulateddevices.h"

#include <linux/videodev2.h>

#include <gst/audio/audio.h>
#include <gst/video/video.h>

#include <QDateTime>
#include <QLoggingCategory>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "capture/devicesettings.h"
#include "capture/simulated/dvframer.h"
#include "capture/simulated/simulatedtape.h"
#include "capture/v4l2crossbar.h"

Q_DECLARE_LOGGING_CATEGORY(lcDevices)

namespace {

constexpr int kFramesPerSecond = 25;

gst::ElementPtr MakeBin(const char* description) {
  gst::ErrorOut error;
  auto bin = gst::ElementPtr::Sink(gst_parse_bin_from_description(description, TRUE, error.out()));
  if (error) {
    qCWarning(lcDevices) << "simulated device unavailable:" << error.message().c_str();
    return {};
  }
  return bin;
}

gst::CapsPtr Caps(const char* text) { return gst::CapsPtr(gst_caps_from_string(text)); }

gst::ElementPtr Child(GstElement* bin, const char* name) {
  return gst::ElementPtr(gst_bin_get_by_name(GST_BIN(bin), name));
}

// --- The clapperboard ---------------------------------------------------------
// At each whole second of the stream's running time the simulated pictures
// flash white and the simulated sounds click, so that a recording's sync can
// be measured from the file itself.

constexpr std::int16_t kClickLevel = 30000;
constexpr int kClickSamples = 48;  // 1 ms at 48 kHz

// The whole second a buffer holds, if any, as its offset from the buffer's
// start.
std::optional<GstClockTime> SecondWithin(GstBuffer* buffer) {
  const GstClockTime start = GST_BUFFER_PTS(buffer), duration = GST_BUFFER_DURATION(buffer);
  if (!GST_CLOCK_TIME_IS_VALID(start) || !GST_CLOCK_TIME_IS_VALID(duration) || duration == 0) return std::nullopt;
  const GstClockTime second = (start + GST_SECOND - 1) / GST_SECOND * GST_SECOND;
  if (second >= start + duration) return std::nullopt;
  return second - start;
}

void Flash(GstPad* pad, GstPadProbeInfo* info) {
  const gst::CapsPtr caps(gst_pad_get_current_caps(pad));
  GstVideoInfo video;
  if (!caps || !gst_video_info_from_caps(&video, caps.get())) return;
  GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
  GST_PAD_PROBE_INFO_DATA(info) = buffer;
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &video, buffer, GST_MAP_WRITE)) return;
  const bool packed = GST_VIDEO_INFO_FORMAT(&video) == GST_VIDEO_FORMAT_YUY2;
  for (guint plane = 0; plane < GST_VIDEO_FRAME_N_PLANES(&frame); ++plane) {
    auto* data = static_cast<guint8*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane);
    const int rows = GST_VIDEO_FRAME_COMP_HEIGHT(&frame, plane);
    for (int row = 0; row < rows; ++row) {
      guint8* line = data + static_cast<std::ptrdiff_t>(row) * stride;
      for (int x = 0; x < stride; ++x) line[x] = packed ? (x % 2 ? 128 : 235) : (plane ? 128 : 235);
    }
  }
  gst_video_frame_unmap(&frame);
}

void Click(GstPad* pad, GstPadProbeInfo* info, GstClockTime offset) {
  const gst::CapsPtr caps(gst_pad_get_current_caps(pad));
  GstAudioInfo audio;
  if (!caps || !gst_audio_info_from_caps(&audio, caps.get()) ||
      GST_AUDIO_INFO_FORMAT(&audio) != GST_AUDIO_FORMAT_S16LE)
    return;
  GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
  GST_PAD_PROBE_INFO_DATA(info) = buffer;
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) return;
  const int channels = GST_AUDIO_INFO_CHANNELS(&audio);
  const gsize frames = map.size / GST_AUDIO_INFO_BPF(&audio);
  const gsize first = gst_util_uint64_scale_round(offset, GST_AUDIO_INFO_RATE(&audio), GST_SECOND);
  auto* samples = reinterpret_cast<std::int16_t*>(map.data);
  for (gsize n = first; n < std::min<gsize>(frames, first + kClickSamples); ++n)
    for (int c = 0; c < channels; ++c) samples[n * channels + c] = kClickLevel;
  gst_buffer_unmap(buffer, &map);
}

// Marks the whole seconds on the output of the bin's child; the probe
// belongs to the bin. `everyFrames`: a picture flashes every that many
// frames from the first, for a source whose frames are timed again later.
void AddClapperboard(GstElement* bin, const char* child, bool picture, int everyFrames = 0) {
  const gst::ElementPtr element = Child(bin, child);
  const graph::PadPtr output(element ? gst_element_get_static_pad(element.get(), "src") : nullptr);
  if (!output) return;
  auto probe = std::make_unique<gst::PadProbe>(
      output.get(), GST_PAD_PROBE_TYPE_BUFFER,
      [picture, everyFrames, frames = guint64{0}](GstPad* pad, GstPadProbeInfo* info) mutable {
        const bool counted = everyFrames > 0 && frames++ % everyFrames == 0;
        const std::optional<GstClockTime> second = SecondWithin(GST_PAD_PROBE_INFO_BUFFER(info));
        if (picture && (everyFrames > 0 ? counted : second.has_value())) Flash(pad, info);
        if (!picture && second) Click(pad, info, *second);
        return GST_PAD_PROBE_OK;
      });
  g_object_set_data_full(G_OBJECT(bin), "tessivo-clapperboard", probe.release(),
                         [](gpointer data) { delete static_cast<gst::PadProbe*>(data); });
}

// A device that stalls, as a loose connector or a busy driver makes it:
// `variable` holds "MS/EVERY", and every EVERY milliseconds of its stream
// (from its first picture) the pictures stop for MS milliseconds. Nothing when the variable is unset or
// not of that form.
void AddStall(GstElement* bin, const char* child, const char* variable) {
  const QStringList fields = qEnvironmentVariable(variable).split('/');
  bool stallOk = false, everyOk = false;
  const qint64 stallMs = fields.value(0).toLongLong(&stallOk);
  const qint64 everyMs = fields.value(1).toLongLong(&everyOk);
  if (fields.size() != 2 || !stallOk || !everyOk || stallMs <= 0 || everyMs <= stallMs) return;
  const gst::ElementPtr element = Child(bin, child);
  const graph::PadPtr output(element ? gst_element_get_static_pad(element.get(), "src") : nullptr);
  if (!output) return;
  auto probe = std::make_unique<gst::PadProbe>(
      output.get(), GST_PAD_PROBE_TYPE_BUFFER,
      [stall = GstClockTime(stallMs) * GST_MSECOND, every = GstClockTime(everyMs) * GST_MSECOND,
       first = GST_CLOCK_TIME_NONE](GstPad*, GstPadProbeInfo* info) mutable {
        const GstClockTime time = GST_BUFFER_PTS(GST_PAD_PROBE_INFO_BUFFER(info));
        if (!GST_CLOCK_TIME_IS_VALID(time)) return GST_PAD_PROBE_OK;
        if (!GST_CLOCK_TIME_IS_VALID(first)) first = time;
        const GstClockTime since = time - first;
        return since >= every && since % every < stall ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
      });
  g_object_set_data_full(G_OBJECT(bin), "tessivo-stall", probe.release(),
                         [](gpointer data) { delete static_cast<gst::PadProbe*>(data); });
}

}  // namespace

// The DV encoder alone gives whole frames; the framer stamps them and writes
// the sound into them (the DV muxer gives nothing from live sources).
gst::ElementPtr TSimulatedDeviceProvider::MakeCamcorder(int number, std::shared_ptr<TSimulatedTape> tape) {
  gst::EnsureInitialised();
  RegisterDvFramer();
  const std::string pattern = number % 2 ? "smpte" : "ball";
  const std::string description =
      "videotestsrc name=picture is-live=true pattern=" + pattern +
      " ! video/x-raw,format=I420,width=720,height=576,framerate=25/1,pixel-aspect-ratio=16/15 ! avenc_dvvideo ! "
      "tessivo_dvframer name=framer";
  gst::ElementPtr bin = MakeBin(description.c_str());
  if (!bin) return bin;
  gst_object_set_name(GST_OBJECT(bin.get()), ("simulated_camcorder_" + std::to_string(number)).c_str());
  // The framer times the frames again from the first: its sound clicks on
  // every 25th frame, and so does the picture flash.
  AddClapperboard(bin.get(), "picture", true, kFramesPerSecond);
  if (const gst::ElementPtr framer = Child(bin.get(), "framer")) {
    if (tape) SetFramerTape(framer.get(), std::move(tape));
    // A camcorder that turns to 16:9 at that second of its stream.
    bool ok = false;
    const int wideFrom = qEnvironmentVariableIntValue("TESSIVO_SIMULATED_WIDE_FROM", &ok);
    if (ok) SetFramerWideFrom(framer.get(), wideFrom);
  }
  return bin;
}

int TSimulatedDeviceProvider::RequestedCamcorders() {
  if (!qEnvironmentVariableIsSet("TESSIVO_SIMULATED_DEVICES")) return 0;
  bool ok = false;
  const int count = qEnvironmentVariableIntValue("TESSIVO_SIMULATED_DEVICES", &ok);
  return ok ? std::max(0, count) : 1;
}

// --- The simulated machine's state ------------------------------------------------

namespace {

// Weak references to the source elements a device made, so that a setting
// or an unplugging reaches the ones still alive.
class TLiveElements {
 public:
  TLiveElements() = default;
  TLiveElements(const TLiveElements&) = delete;
  TLiveElements& operator=(const TLiveElements&) = delete;
  ~TLiveElements() {
    for (auto& reference : references_) g_weak_ref_clear(reference.get());
  }
  void Add(GstElement* element) {
    Prune();
    auto reference = std::make_unique<GWeakRef>();
    g_weak_ref_init(reference.get(), element);
    references_.push_back(std::move(reference));
  }
  std::vector<gst::ElementPtr> Alive() {
    Prune();
    std::vector<gst::ElementPtr> alive;
    for (auto& reference : references_)
      if (auto* element = static_cast<GstElement*>(g_weak_ref_get(reference.get()))) alive.emplace_back(element);
    return alive;
  }

 private:
  void Prune() {
    std::erase_if(references_, [](const std::unique_ptr<GWeakRef>& reference) {
      const gst::ElementPtr element(static_cast<GstElement*>(g_weak_ref_get(reference.get())));
      if (element) return false;
      g_weak_ref_clear(reference.get());
      return true;
    });
  }
  std::vector<std::unique_ptr<GWeakRef>> references_;
};

}  // namespace

struct TSimulatedDeviceProvider::Live {
  std::map<QString, TLiveElements> byIdentity;
};

// The capture card: its inputs, standard, controls and tuner, applied to
// every picture it is making.
struct TSimulatedCard : IDeviceSettings, IV4l2Inputs, IVideoControls, ITvTuner {
  enum Input { kComposite, kSVideo, kTunerInput };
  int input = kComposite;
  int standard = 0;  // PAL, SECAM, NTSC
  std::uint32_t frequency = 471250;
  int audioMode = 1;
  std::map<std::uint32_t, std::int64_t> values{
      {V4L2_CID_BRIGHTNESS, 0}, {V4L2_CID_CONTRAST, 100}, {V4L2_CID_SATURATION, 100}, {V4L2_CID_HUE, 0}};
  TLiveElements live;

  IV4l2Inputs* Inputs() override { return this; }
  IVideoControls* PictureControls() override { return this; }
  ITvTuner* Tuner() override { return this; }

  // What the card can deliver: its full size first, for the standard.
  std::string Caps() const {
    const bool ntsc = standard == 2;
    const std::string rate = ntsc ? "30000/1001" : "25/1";
    std::string caps;
    for (const auto& [width, height] : {std::pair{720, ntsc ? 480 : 576}, {640, 480}, {320, 240}})
      caps += std::string(caps.empty() ? "" : "; ") + "video/x-raw,format=YUY2,width=" + std::to_string(width) +
              ",height=" + std::to_string(height) + ",framerate=" + rate + ",pixel-aspect-ratio=1/1";
    return caps;
  }

  // Built by hand: only the picture leaves the bin (the overlay's text
  // input stays unlinked, so that it draws its own text).
  gst::ElementPtr Make() {
    gst::ElementPtr bin = gst::ElementPtr::Sink(gst_bin_new(nullptr));
    const gst::ElementPtr made[] = {gst::ElementPtr::Sink(gst_element_factory_make("videotestsrc", "picture")),
                                    gst::ElementPtr::Sink(gst_element_factory_make("capsfilter", "shape")),
                                    gst::ElementPtr::Sink(gst_element_factory_make("videobalance", "balance")),
                                    gst::ElementPtr::Sink(gst_element_factory_make("textoverlay", "label"))};
    GstElement* chain[std::size(made)];
    for (std::size_t i = 0; i < std::size(made); ++i) {
      if (!made[i]) {
        qCWarning(lcDevices) << "simulated capture card unavailable: an element is missing";
        return {};
      }
      chain[i] = made[i].get();
      gst_bin_add(GST_BIN(bin.get()), GST_ELEMENT(gst_object_ref(chain[i])));
    }
    if (!gst_element_link_many(chain[0], chain[1], chain[2], chain[3], nullptr)) return {};
    g_object_set(chain[0], "is-live", TRUE, nullptr);
    gst_util_set_object_arg(G_OBJECT(chain[3]), "valignment", "bottom");
    gst_util_set_object_arg(G_OBJECT(chain[3]), "halignment", "center");
    g_object_set(chain[3], "font-desc", "Sans 28", nullptr);
    const gst::PadObjectPtr output(gst_element_get_static_pad(chain[3], "src"));
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("src", output.get()));
    live.Add(bin.get());
    Apply(bin.get());
    AddStall(bin.get(), "label", "TESSIVO_SIMULATED_CARD_STALL");
    AddClapperboard(bin.get(), "label", true);
    return bin;
  }

  void Apply(GstElement* bin) {
    static constexpr int kPatterns[] = {13 /* smpte75 */, 21 /* pinwheel */, 1 /* snow */};
    if (const gst::ElementPtr picture = Child(bin, "picture")) g_object_set(picture.get(), "pattern", kPatterns[input], nullptr);
    if (const gst::ElementPtr shape = Child(bin, "shape")) {
      const gst::CapsPtr caps(gst_caps_from_string(Caps().c_str()));
      g_object_set(shape.get(), "caps", caps.get(), nullptr);
    }
    if (const gst::ElementPtr balance = Child(bin, "balance"))
      g_object_set(balance.get(), "brightness", values[V4L2_CID_BRIGHTNESS] / 100.0, "contrast",
                   values[V4L2_CID_CONTRAST] / 100.0, "saturation", values[V4L2_CID_SATURATION] / 100.0, "hue",
                   values[V4L2_CID_HUE] / 180.0, nullptr);
    if (const gst::ElementPtr label = Child(bin, "label")) {
      const QString text = QStringLiteral("Tuner %1 MHz").arg(frequency / 1000.0, 0, 'f', 2);
      g_object_set(label.get(), "text", text.toUtf8().constData(), "silent", input != kTunerInput, nullptr);
    }
  }
  void ApplyAll() {
    for (const gst::ElementPtr& bin : live.Alive()) Apply(bin.get());
  }

  // Inputs.
  std::vector<TV4l2Input> VideoInputs() const override {
    return {{"Composite", false, 0}, {"S-Video", false, 0}, {"Tuner", true, 0}};
  }
  std::vector<TV4l2Audio> AudioInputs() const override { return {}; }
  bool SelectVideo(int index) override {
    if (index < 0 || index > kTunerInput) return false;
    input = index;
    ApplyAll();
    return true;
  }
  bool SelectAudio(int) override { return false; }

  // Picture controls.
  std::vector<TVideoControl> Controls() const override {
    using Type = TVideoControl::Type;
    return {{Type::Integer, V4L2_CID_BRIGHTNESS, "Brightness", -100, 100, 1, 0, {}, false},
            {Type::Integer, V4L2_CID_CONTRAST, "Contrast", 0, 200, 1, 100, {}, false},
            {Type::Integer, V4L2_CID_SATURATION, "Saturation", 0, 200, 1, 100, {}, false},
            {Type::Integer, V4L2_CID_HUE, "Hue", -180, 180, 1, 0, {}, false}};
  }
  bool Value(std::uint32_t id, std::int64_t& value) const override {
    const auto found = values.find(id);
    if (found == values.end()) return false;
    value = found->second;
    return true;
  }
  bool SetValue(std::uint32_t id, std::int64_t value) override {
    for (const TVideoControl& control : Controls())
      if (control.id == id) {
        values[id] = std::clamp(value, control.minimum, control.maximum);
        ApplyAll();
        return true;
      }
    return false;
  }

  // Standard and tuner.
  std::vector<std::string> Standards() const override { return {"PAL", "SECAM", "NTSC"}; }
  int Standard() const override { return standard; }
  bool SetStandard(int index) override {
    if (index < 0 || index > 2) return false;
    standard = index;
    ApplyAll();
    return true;
  }
  bool Frequency(std::uint32_t& kiloHertz) const override {
    kiloHertz = frequency;
    return true;
  }
  bool SetFrequency(std::uint32_t kiloHertz) override {
    if (kiloHertz < 44000 || kiloHertz > 958000) return false;
    frequency = kiloHertz;
    ApplyAll();
    return true;
  }
  int Signal() const override { return input == kTunerInput ? 80 : 0; }
  std::vector<std::string> AudioModes() const override { return {"Mono", "Stéréo", "Langue 1", "Langue 2"}; }
  int AudioMode() const override { return audioMode; }
  bool SetAudioMode(int index) override {
    if (index < 0 || index > 3) return false;
    audioMode = index;
    return true;
  }
};

// The sound card: a tone on each of its two inputs.
struct TSimulatedSoundCard : IDeviceSettings, ISoundPorts {
  std::string port = "Line In";
  TLiveElements live;

  ISoundPorts* SoundPorts() override { return this; }
  std::vector<std::string> Ports() const override { return {"Line In", "Mic"}; }
  std::string ActivePort() const override { return port; }
  bool SetActivePort(const std::string& wanted) override {
    const std::vector<std::string> ports = Ports();
    if (std::find(ports.begin(), ports.end(), wanted) == ports.end()) return false;
    port = wanted;
    for (const gst::ElementPtr& bin : live.Alive()) Apply(bin.get());
    return true;
  }
  int Frequency() const { return port == "Mic" ? kMicHertz : kLineHertz; }
  void Apply(GstElement* bin) const {
    if (const gst::ElementPtr tone = Child(bin, "tone")) g_object_set(tone.get(), "freq", double(Frequency()), nullptr);
  }
  gst::ElementPtr Make() {
    gst::ElementPtr bin = MakeBin(
        "audiotestsrc name=tone is-live=true volume=0.2 ! capsfilter name=sound "
        "caps=audio/x-raw,format=S16LE,rate=48000,channels=2");
    if (!bin) return bin;
    AddClapperboard(bin.get(), "sound", false);
    live.Add(bin.get());
    Apply(bin.get());
    return bin;
  }
  static constexpr int kLineHertz = kSimulatedLineHertz;
  static constexpr int kMicHertz = kSimulatedMicHertz;
};

namespace {

TDeviceMoniker Simulated(QString identity, QString name, const char* caps, std::function<gst::ElementPtr()> create,
                         int videoStreams, int audioStreams) {
  TDeviceMoniker device;
  device.identity = std::move(identity);
  device.friendlyName = std::move(name);
  device.caps = Caps(caps);
  device.createSource = std::move(create);
  device.videoStreams = videoStreams;
  device.audioStreams = audioStreams;
  return device;
}

}  // namespace

TSimulatedDeviceProvider::TSimulatedDeviceProvider(int camcorders)
    : camcorders_(camcorders),
      card_(std::make_shared<TSimulatedCard>()),
      soundCard_(std::make_shared<TSimulatedSoundCard>()),
      live_(std::make_shared<Live>()) {}

TSimulatedDeviceProvider::~TSimulatedDeviceProvider() = default;

std::vector<TDeviceMoniker> TSimulatedDeviceProvider::Devices() {
  gst::EnsureInitialised();
  std::vector<TDeviceMoniker> devices;
  const auto add = [&](const QString& identity, const QString& name, const char* caps,
                       std::function<gst::ElementPtr()> create, int videoStreams, int audioStreams,
                       std::shared_ptr<IDeviceSettings> settings = {}) {
    if (unplugged_.contains(identity)) return;
    // Every element made is followed, for the unplugging; the sources may
    // outlive the provider.
    auto tracked = [live = live_, identity, create = std::move(create)] {
      gst::ElementPtr element = create();
      if (element) live->byIdentity[identity].Add(element.get());
      return element;
    };
    devices.push_back(Simulated(identity, name, caps, std::move(tracked), videoStreams, audioStreams));
    devices.back().settings = std::move(settings);
  };
  for (int number = 1; number <= camcorders_; ++number) {
    const std::shared_ptr<TSimulatedTape> tape = Tape(number);
    add(QStringLiteral("simulated:camcorder:%1").arg(number), QStringLiteral("Caméscope DV simulé"),
        "video/x-dv,systemstream=true", [number, tape] { return MakeCamcorder(number, tape); }, 1, 1,
        std::make_shared<TDeckSettings>(decks_.count(number) ? decks_[number] : tape));
  }
  add(kWebcam, QStringLiteral("Webcam simulée"), "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1",
      [] {
        gst::ElementPtr bin = MakeBin(
            "videotestsrc is-live=true pattern=ball ! capsfilter name=picture "
            "caps=video/x-raw,format=YUY2,width=640,height=480,framerate=30/1");
        if (!bin) return bin;
        AddStall(bin.get(), "picture", "TESSIVO_SIMULATED_WEBCAM_STALL");
        AddClapperboard(bin.get(), "picture", true);
        return bin;
      },
      1, 0);
  add("simulated:mpeg2", QStringLiteral("Encodeur MPEG-2 simulé"), "video/mpeg,mpegversion=2,systemstream=true",
      [] {
        return MakeBin(
            "videotestsrc is-live=true pattern=smpte ! video/x-raw,format=I420,width=352,height=288,framerate=25/1 "
            // A DVD-style encoder, as capture cards have: a sequence header
            // before each group of pictures.
            "! mpeg2enc format=8 ! mpegvideoparse ! mpegpsmux "
            // What the device announces.
            "! capsfilter caps=video/mpeg,mpegversion=2,systemstream=true");
      },
      1, 0);
  add(kCard, QStringLiteral("Carte d'acquisition simulée"), card_->Caps().c_str(), [card = card_] { return card->Make(); },
      1, 0, card_);
  add(kSoundCard, QStringLiteral("Carte son simulée"), "audio/x-raw,rate=48000,channels=2",
      [sound = soundCard_] { return sound->Make(); }, 0, 1, soundCard_);
  if (failing_)
    add(kFailing, QStringLiteral("Webcam défaillante"), "video/x-raw,format=YUY2,width=320,height=240",
        [] { return gst::ElementPtr(); }, 1, 0);
  return devices;
}

std::shared_ptr<TSimulatedTape> TSimulatedDeviceProvider::Tape(int number) {
  std::shared_ptr<TSimulatedTape>& tape = tapes_[number];
  if (!tape) tape = std::make_shared<TSimulatedTape>();
  return tape;
}

void TSimulatedDeviceProvider::ReplaceTransport(int number, std::shared_ptr<IDeckTransport> deck) {
  decks_[number] = std::move(deck);
}

void TSimulatedDeviceProvider::AddFailingDevice() {
  failing_ = true;
  if (onChange) onChange(kFailing, true);
}

void TSimulatedDeviceProvider::Unplug(const QString& identity) {
  if (unplugged_.contains(identity)) return;
  unplugged_.insert(identity);
  if (const auto found = live_->byIdentity.find(identity); found != live_->byIdentity.end())
    for (const gst::ElementPtr& element : found->second.Alive()) {
      const gst::ErrorPtr error(
          g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, "the device was unplugged"));
      gst_element_post_message(element.get(), gst_message_new_error(GST_OBJECT(element.get()), error.get(), nullptr));
    }
  if (onChange) onChange(identity, false);
}

void TSimulatedDeviceProvider::Replug(const QString& identity) {
  if (!unplugged_.remove(identity)) return;
  if (onChange) onChange(identity, true);
}
