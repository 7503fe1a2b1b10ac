// Finishing a recording's file, and cutting it into the next one without
// stopping the graph.
#include "capture/branchbuilder.h"
#include "capture/capturecontext.h"

#include <string_view>

using namespace capture_detail;

// --- Finishing ---------------------------------------------------------------------

namespace {

// Waits for the end of the stream at the file sink.
class EndWatch {
 public:
  explicit EndWatch(GstElement* sink)
      : pad_(gst_element_get_static_pad(sink, "sink")), state_(std::make_shared<State>()) {
    probe_ = gst::PadProbe(pad_.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
                           [state = state_](GstPad*, GstPadProbeInfo* info) {
                             if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
                               const std::lock_guard lock(state->mutex);
                               state->ended = true;
                               state->arrived.notify_all();
                             }
                             return GST_PAD_PROBE_OK;
                           });
  }
  // True once the sink has the end of the stream, also when it came before
  // the watch began.
  bool Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(state_->mutex);
    while (!state_->ended && !GST_PAD_IS_EOS(pad_.get())) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      state_->arrived.wait_for(lock, std::chrono::milliseconds(50));
    }
    return true;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable arrived;
    bool ended = false;
  };
  PadPtr pad_;
  std::shared_ptr<State> state_;
  gst::PadProbe probe_;
};

// Names the writer's inputs that have not had their end of stream, for the
// log of a file not finished in time.
std::string InputsWithoutEnd(const TCaptureBranch& branch) {
  std::string names;
  if (branch.sink) {
    GstState state = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(branch.sink.get(), &state, &pending, 0);
    const PadPtr in(gst_element_get_static_pad(branch.sink.get(), "sink"));
    names += std::string("[sink ") + gst_element_state_get_name(state) + "/" + gst_element_state_get_name(pending) +
             (GST_PAD_IS_FLUSHING(in.get()) ? " flushing" : "") + (GST_PAD_IS_EOS(in.get()) ? " eos" : "") + "] ";
  }
  GstElement* writer = branch.muxer ? branch.muxer.get() : branch.sink.get();
  if (!writer) return names;
  for (const gst::PadObjectPtr& pad : gst::Pads(writer, GST_PAD_SINK))
    if (!GST_PAD_IS_EOS(pad.get())) names += std::string(names.empty() ? "" : ", ") + GST_OBJECT_NAME(pad.get());
  return names;
}

// Where a stream may start a new file. An MPEG video stream starts where a
// decoder can: at a sequence header, and in a program stream at a pack
// holding one.
// An encoded picture stream starts at a key frame.
// Holds streams where the file is to end; once a stream is held, the end of
// the stream is sent from here into what it fed: no thread is inside that
// input then, so nothing waits for anything. The next buffers wait for
// whatever comes after.
//
// Without a time, each stream is held at its next gap between buffers (at
// once when nothing flows). With one, each is held at its first buffer from
// that time on, the buffers before it going on into the file: the parts meet
// at the same moment in every stream, so the sound stays with its pictures.
class StreamHold {
 public:
  explicit StreamHold(const std::vector<PadPtr>& pads, GstClockTime cutTime = GST_CLOCK_TIME_NONE,
                      std::vector<CutPoint> cutPoints = {}, std::vector<std::shared_ptr<TStreamTimes>> givenTimes = {})
      : pads_(pads), ended_(pads.size(), 0), shared_(std::make_shared<Shared>()) {
    shared_->held.assign(pads.size(), 0);
    shared_->givenTimes = std::move(givenTimes);
    shared_->keyAnnounced.assign(pads.size(), 0);
    shared_->cutTime = cutTime;
    shared_->cutPoints = std::move(cutPoints);
    shared_->cutPoints.resize(pads.size(), CutPoint::AnyBuffer);
    for (std::size_t i = 0; i < pads.size(); ++i)
      blocks_.emplace_back(
          pads[i].get(), GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM,
          [shared = shared_, i](GstPad* pad, GstPadProbeInfo* info) { return shared->Decide(i, pad, info); });
    if (!GST_CLOCK_TIME_IS_VALID(cutTime)) HoldWhenIdle();
  }
  ~StreamHold() { Release(); }
  StreamHold(const StreamHold&) = delete;
  StreamHold& operator=(const StreamHold&) = delete;

  bool WaitAllHeld(std::chrono::milliseconds timeout) {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, timeout, [this] { return shared_->count == pads_.size(); });
  }
  // Ends the held streams until all are held and ended; false when some
  // stream was not held in time.
  bool EndAll(std::chrono::milliseconds timeout) {
    const auto start = std::chrono::steady_clock::now();
    // A stream may be waiting inside the writer for another one: the ones
    // held first are ended first, which lets the others go and be held.
    while (!WaitAllHeld(std::chrono::milliseconds(20))) {
      EndHeldStreams();
      const auto waited = std::chrono::steady_clock::now() - start;
      if (waited >= timeout) return false;
      // A stream that does not come (a paused gate, a stalled source) does
      // not hold the others back.
      if (waited >= std::chrono::milliseconds(1500) && idles_.empty()) HoldWhenIdle();
    }
    EndHeldStreams();
    return true;
  }
  // Lets the streams go; one not held yet keeps no probe.
  void Release() {
    idles_.clear();
    blocks_.clear();
  }

 private:
  // Holds every stream not held yet at its next gap, whatever its time.
  void HoldWhenIdle() {
    {
      const std::lock_guard lock(shared_->mutex);
      shared_->cutTime = GST_CLOCK_TIME_NONE;
    }
    for (std::size_t i = 0; i < pads_.size(); ++i)
      idles_.emplace_back(pads_[i].get(), GST_PAD_PROBE_TYPE_IDLE, [shared = shared_, i](GstPad*, GstPadProbeInfo*) {
        const std::lock_guard lock(shared->mutex);
        shared->Hold(i);
        return GST_PAD_PROBE_REMOVE;
      });
  }
  // Ends the stream of every one held so far that has not had its end.
  void EndHeldStreams() {
    std::vector<std::size_t> ready;
    {
      const std::lock_guard lock(shared_->mutex);
      for (std::size_t i = 0; i < pads_.size(); ++i)
        if (shared_->held[i] && !std::exchange(ended_[i], char{1})) ready.push_back(i);
    }
    // Each on its own thread: an encoder draining at the end pushes its last
    // frames into a writer that may wait for the other streams' ends.
    for (std::size_t i : ready)
      if (PadPtr peer{gst_pad_get_peer(pads_[i].get())})
        std::thread([peer = std::move(peer)] { gst_pad_send_event(peer.get(), gst_event_new_eos()); }).detach();
  }

  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<char> held;
    std::size_t count = 0;
    GstClockTime cutTime = GST_CLOCK_TIME_NONE;
    std::vector<CutPoint> cutPoints;
    std::vector<char> keyAnnounced;  // the encoder said the asked key frame comes next
    // The running times given back to a stream, oldest first (the next
    // frame's at the front), or null.
    std::vector<std::shared_ptr<TStreamTimes>> givenTimes;
    void Hold(std::size_t i) {
      if (!std::exchange(held[i], char{1})) ++count;
      changed.notify_all();
    }
    // Whether what comes through stream i waits (GST_PAD_PROBE_OK) or goes
    // on into the file ending now.
    GstPadProbeReturn Decide(std::size_t i, GstPad* pad, GstPadProbeInfo* info) {
      const std::lock_guard lock(mutex);
      if (held[i] || !GST_CLOCK_TIME_IS_VALID(cutTime)) return GST_PAD_PROBE_OK;  // untimed: held when idle
      if (!(GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER)) {
        // The encoder announces the key frame it was asked for.
        if ((GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) &&
            gst_video_event_is_force_key_unit(GST_PAD_PROBE_INFO_EVENT(info)))
          keyAnnounced[i] = 1;
        return GST_PAD_PROBE_PASS;  // events go on
      }
      GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
      TCutBuffer seen{cutPoints[i], IsCutPoint(cutPoints[i], buffer)};
      if (seen.point == CutPoint::KeyFrame) {
        seen.keyAnnounced = keyAnnounced[i];
        seen.timesGiven = i < givenTimes.size() && givenTimes[i];
        if (seen.timesGiven) {
          const std::lock_guard timesLock(givenTimes[i]->mutex);
          if (!givenTimes[i]->times.empty()) seen.givenTime = givenTimes[i]->times.front();
        }
      } else {
        std::tie(seen.start, seen.duration) = RunningTime(pad, buffer);
      }
      if (GoesIntoEndingPart(seen, cutTime)) return GST_PAD_PROBE_PASS;
      Hold(i);
      return GST_PAD_PROBE_OK;
    }
  };
  std::vector<PadPtr> pads_;
  std::vector<char> ended_;  // GUI thread
  std::shared_ptr<Shared> shared_;
  std::vector<gst::PadProbe> blocks_, idles_;
};

// Ends the held streams and waits for the file sink to have the end; false
// (logged) when it did not come in time.
bool EndFile(const TCaptureBranch& branch, StreamHold& hold, EndWatch& watch, std::chrono::milliseconds timeout) {
  if (!hold.EndAll(timeout)) {
    qCWarning(lcCapture) << "the recording's streams could not be held:" << branch.fileName.c_str();
    return false;
  }
  if (watch.Wait(timeout)) return true;
  qCWarning(lcCapture) << "the file was not finished in time:" << branch.fileName.c_str()
                       << "inputs still waiting:" << InputsWithoutEnd(branch).c_str();
  return false;
}

// Puts a new writer and file sink, made like the old ones, in place of them;
// the tail's inputs are held. False (logged) when the new tail cannot be
// linked: the branch then has none.
bool SwapTail(TCaptureEngine& engine, TCaptureBranch& branch, const std::string& nextFileName, GstClockTime cutTime) {
  graph::TMediaGraph& graph = engine.graph();
  const gst::ElementPtr oldMuxer = branch.muxer, oldSink = branch.sink;
  const gst::ElementPtr muxer = oldMuxer ? gst::NewLike(oldMuxer.get()) : gst::ElementPtr();
  const gst::ElementPtr sink = gst::NewLike(oldSink.get());
  const std::string muxerName = oldMuxer ? GST_OBJECT_NAME(oldMuxer.get()) : "";
  const std::string sinkName = GST_OBJECT_NAME(oldSink.get());
  std::erase_if(branch.elements,
                [&](const gst::ElementPtr& e) { return e.get() == oldMuxer.get() || e.get() == oldSink.get(); });
  branch.muxer.reset();
  branch.sink.reset();
  graph.RemoveFilter(oldSink.get());
  if (oldMuxer) graph.RemoveFilter(oldMuxer.get());
  if (!sink || (oldMuxer && !muxer)) {
    qCWarning(lcCapture) << "no new writer for" << nextFileName.c_str();
    return false;
  }
  g_object_set(sink.get(), "location", nextFileName.c_str(), nullptr);
  if ((muxer && !graph.AddFilter(muxer.get(), muxerName)) || !graph.AddFilter(sink.get(), sinkName)) {
    qCWarning(lcCapture) << "the new writer cannot be added for" << nextFileName.c_str();
    graph.RemoveFilter(sink.get());
    if (muxer) graph.RemoveFilter(muxer.get());
    return false;
  }
  if (muxer) branch.elements.push_back(muxer);
  branch.elements.push_back(sink);
  branch.muxer = muxer;
  branch.sink = sink;
  GstElement* writer = muxer ? muxer.get() : sink.get();
  bool linked = !muxer || gst_element_link(muxer.get(), sink.get());
  branch.videoFrames = std::make_shared<std::atomic<std::uint64_t>>(0);
  branch.countedInput.reset();
  for (const TCaptureBranch::TailInput& input : branch.tail) {
    GstPadTemplate* padTemplate = gst_element_get_pad_template(writer, input.padTemplate.c_str());
    PadPtr pad(!padTemplate ? nullptr
               : GST_PAD_TEMPLATE_PRESENCE(padTemplate) == GST_PAD_REQUEST
                   ? gst_element_request_pad(writer, padTemplate, nullptr, nullptr)
                   : gst_element_get_static_pad(writer, input.padTemplate.c_str()));
    linked = linked && pad && GST_PAD_LINK_SUCCESSFUL(gst_pad_link(input.from.get(), pad.get()));
    if (pad && input.counted) branch.countedInput = pad;
  }
  if (branch.onNewSink) branch.onNewSink(branch, sink.get());
  if (branch.clock) {
    // The next part's clock starts where it does.
    auto clock = std::make_shared<TPartClock>(branch.freezes);
    clock->start = cutTime;
    branch.clock = clock;
    RetimeWriterInputs(branch);
  }
  if (branch.countedInput) branch.probes.push_back(CountVideoFrames(branch));
  if (branch.manifest) {
    // The finished part's manifests are complete: the next part gets its own.
    if (!FinishManifests(branch)) qCWarning(lcCapture) << "the finished part's manifest is incomplete";
    StartManifest(branch, nextFileName);
  }
  if (branch.health) {
    FinishHealth(branch);
    StartHealth(branch, nextFileName);
  }
  for (GstElement* element : {sink.get(), muxer.get()})
    if (element) linked = gst_element_sync_state_with_parent(element) && linked;
  if (!linked) qCWarning(lcCapture) << "the new writer cannot be linked for" << nextFileName.c_str();
  return linked;
}

}  // namespace

bool FinishCaptureFile(TCaptureEngine& engine, std::chrono::milliseconds timeout) {
  TCaptureBranch* branch = engine.branch.get();
  if (branch && branch->finishNative) {
    // The device sends the end through its own recording, which must run.
    if (!engine.graph().Running()) qCWarning(lcCapture) << "the device finishes its file with the graph stopped";
    const bool finished = std::exchange(branch->finishNative, nullptr)();
    if (!finished) qCWarning(lcCapture) << "the device did not finish" << branch->fileName.c_str();
    return finished;
  }
  if (!branch || !branch->sink) return true;
  // The source ended (a file read to its end): its end goes through the
  // branch, behind the frames still in it, and finishes the file.
  // (The end has come into an entry's queue: what the queue holds goes on
  // before it.)
  const auto ended = [](const PadPtr& entry) {
    const gst::ElementPtr queue(entry ? gst_pad_get_parent_element(entry.get()) : nullptr);
    const PadPtr queueIn(queue ? gst_element_get_static_pad(queue.get(), "sink") : nullptr);
    return queueIn && GST_PAD_IS_EOS(queueIn.get());
  };
  if (std::any_of(branch->entries.begin(), branch->entries.end(), ended)) {
    EndWatch watch(branch->sink.get());
    const bool finished = watch.Wait(timeout);
    if (!finished) qCWarning(lcCapture) << "the end of the source did not finish the file in time:" << branch->fileName.c_str();
    if (!FinishManifests(*branch)) qCWarning(lcCapture) << "the manifest is incomplete";
    FinishHealth(*branch);
    return finished;
  }
  if (!engine.graph().Running()) {
    // Nothing flows to carry the end to the writer.
    qCWarning(lcCapture) << "the graph is stopped: the file cannot be finished:" << branch->fileName.c_str();
    return false;
  }
  // The file ends with what was seen up to now. The entries' queues still
  // hold some of it (the AVI writer keeps the picture half a second behind
  // the sound, a live encoder's pictures come out later than they were
  // taken): each stream goes on until its own time comes to now.
  EndWatch watch(branch->sink.get());
  const GstClockTime now = gst_element_get_current_running_time(GST_ELEMENT(engine.graph().pipeline()));
  StreamHold hold(branch->entries, now);
  const bool finished = EndFile(*branch, hold, watch, timeout);
  if (!FinishManifests(*branch)) qCWarning(lcCapture) << "the manifest is incomplete";
  FinishHealth(*branch);
  return finished;
}

bool KillCaptureGraph(TCaptureEngine& engine) {
  if (!engine.context.dm) return false;
  std::unique_ptr<TCaptureBranch> branch = std::move(engine.branch);
  if (!branch) return true;
  // A device's own recording not finished yet (a failed start) is taken out.
  if (branch->finishNative) std::exchange(branch->finishNative, nullptr)();
  for (auto it = branch->elements.rbegin(); it != branch->elements.rend(); ++it) engine.graph().RemoveFilter(it->get());
  for (const auto& [tee, position] : branch->teeOutputs) engine.graph().ReleaseTeeOutput(tee.get(), position);
  Tdm& dm = engine.dm();
  dm.ControlFilter().onStopped = nullptr;
  // The next recording starts unfrozen.
  dm.Stamper(dm.captureVideoControl).SetDropAll(false);
  dm.Stamper(dm.captureAudioStamper).SetDropAll(false);
  // A camcorder decoded at half size for the recording is shown whole again.
  if (engine.context.DvHalfRes) {
    const bool running = engine.graph().Running();
    if (running) Stop(engine);
    RestartDvDecoder(engine, false);
    if (running) Play(engine);
  }
  return true;
}

namespace {

// Holds the streams at the given pads: each waits there with its next
// buffer until the hold goes.
class InputHold {
 public:
  explicit InputHold(const std::vector<GstPad*>& pads) : state_(std::make_shared<State>()) {
    for (GstPad* pad : pads) {
      if (!pad) continue;
      ++expected_;
      probes_.emplace_back(pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER),
                           [state = state_, seen = std::make_shared<bool>(false)](GstPad*, GstPadProbeInfo*) {
                             if (!std::exchange(*seen, true)) {
                               const std::lock_guard lock(state->mutex);
                               ++state->held;
                               state->changed.notify_all();
                             }
                             return GST_PAD_PROBE_OK;
                           });
    }
  }
  bool WaitAllHeld(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [this] { return state_->held >= expected_; });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t held = 0;
  };
  std::shared_ptr<State> state_;
  std::size_t expected_ = 0;
  std::vector<gst::PadProbe> probes_;
};

std::vector<gst::ElementPtr> Children(GstBin* bin) {
  std::vector<gst::ElementPtr> children;
  gst::ForEach(gst_bin_iterate_elements(bin), [&children](GObject* child) {
    children.push_back(gst::ElementPtr::Ref(GST_ELEMENT(child)));
    return true;
  });
  return children;
}

// A cut of the device's own recording: re-pointed by the device, else
// finished and started again in the next file while the device's streams
// are held at its tees, so that no frame passes in between.
TCutResult CutNativeFile(TCaptureEngine& engine, TCaptureBranch& branch, const std::string& nextFileName,
                         std::chrono::milliseconds timeout) {
  if (branch.repointNative && branch.repointNative(nextFileName)) {
    branch.fileName = nextFileName;
    return {true, true};
  }
  if (!branch.restartNative) return {};
  const TCaptureContext& context = engine.context;
  std::vector<PadPtr> inputs;
  for (const gst::ElementPtr& tee : {context.VideoTee, context.AudioTee})
    if (tee) inputs.emplace_back(gst_element_get_static_pad(tee.get(), "sink"));
  std::vector<GstPad*> pads;
  for (const PadPtr& pad : inputs) pads.push_back(pad.get());
  GstBin* pipeline = GST_BIN(engine.graph().pipeline());
  bool finished = false, restarted = false;
  {
    InputHold hold(pads);
    if (!hold.WaitAllHeld(std::min(timeout, std::chrono::milliseconds(3000))))
      qCWarning(lcCapture) << "the device's streams were not all held for the cut";
    finished = branch.finishNative();
    const std::vector<gst::ElementPtr> before = Children(pipeline);
    restarted = branch.restartNative(nextFileName);
    for (const gst::ElementPtr& child : Children(pipeline))
      if (std::none_of(before.begin(), before.end(), [&child](const gst::ElementPtr& e) { return e.get() == child.get(); }))
        restarted = gst_element_sync_state_with_parent(child.get()) && restarted;
  }
  if (!finished) qCWarning(lcCapture) << "the device did not finish" << branch.fileName.c_str();
  branch.fileName = nextFileName;
  if (!restarted) {
    qCWarning(lcCapture) << "the device's recording cannot go on in" << nextFileName.c_str();
    branch.finishNative = nullptr;
  }
  return {finished, restarted};
}

// The branch's guards watch the disk of the part being written: a part may
// go on in another folder.
void WatchFolderOf(const TCaptureBranch& branch, const std::string& fileName) {
  const std::string folder = QFileInfo(QString::fromStdString(fileName)).absolutePath().toStdString();
  for (const gst::ElementPtr& element : branch.elements) {
    GstElementFactory* factory = gst_element_get_factory(element.get());
    if (factory && std::string_view(GST_OBJECT_NAME(factory)) == kBranchGuardElement)
      g_object_set(element.get(), "watch-folder", folder.c_str(), nullptr);
  }
}

}  // namespace

TCutResult CutCaptureFile(TCaptureEngine& engine, const std::string& nextFileName, const TCaptureSettings& /*settings*/,
                          std::chrono::milliseconds timeout, GstClockTime at, const std::function<void()>& armed) {
  TCaptureBranch* branch = engine.branch.get();
  if (branch && branch->finishNative) return CutNativeFile(engine, *branch, nextFileName, timeout);
  if (!branch || !branch->sink || !engine.context.dm) return {};
  // The parts meet where the stream furthest on has come to.
  std::vector<PadPtr> streams;
  std::vector<CutPoint> cutPoints;
  std::vector<std::shared_ptr<TStreamTimes>> given;
  GstClockTime cutTime = GST_CLOCK_TIME_NONE;
  for (const TCaptureBranch::TailInput& input : branch->tail) {
    streams.push_back(input.from);
    cutPoints.push_back(CutPointOf(input.from.get()));
    given.emplace_back();
    for (const auto& [pad, times] : branch->givenTimes)
      if (pad.get() == input.from.get()) given.back() = times;
    if (cutPoints.back() == CutPoint::KeyFrame) continue;  // its times are the encoder's own
    const GstClockTime reached = input.reached->load();
    if (GST_CLOCK_TIME_IS_VALID(reached) && (!GST_CLOCK_TIME_IS_VALID(cutTime) || reached > cutTime)) cutTime = reached;
  }
  // An encoder may hold pictures past that time already: the key frame is
  // asked for one it has not taken yet, and the other streams cut there.
  for (const TCaptureBranch::KeyFrameEncoder& entry : branch->keyFrameEncoders) {
    const GstClockTime reached = entry.reached->load();
    if (GST_CLOCK_TIME_IS_VALID(reached) && (!GST_CLOCK_TIME_IS_VALID(cutTime) || reached > cutTime)) cutTime = reached;
  }
  // A time asked for that the streams have not passed yet.
  if (GST_CLOCK_TIME_IS_VALID(at)) {
    if (GST_CLOCK_TIME_IS_VALID(cutTime) && cutTime > at)
      qCWarning(lcCapture) << "the cut asked for is" << (cutTime - at) / GST_MSECOND << "ms late";
    else
      cutTime = at;
  }
  const gst::ElementPtr finishedSink = branch->sink;
  bool finished = false, goesOn = false;
  {
    EndWatch watch(finishedSink.get());
    StreamHold hold(streams, cutTime, cutPoints, given);
    if (armed) armed();
    // The next part of an encoded picture starts at a key frame asked for
    // the cut's time, once the hold waits for it: a picture behind the
    // sound is not cut early.
    for (const TCaptureBranch::KeyFrameEncoder& entry : branch->keyFrameEncoders) {
      if (GST_CLOCK_TIME_IS_VALID(cutTime)) {
        entry.keyAt->store(cutTime);
      } else if (const PadPtr out{gst_element_get_static_pad(entry.encoder.get(), "src")}) {
        gst_pad_send_event(out.get(), gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
      }
    }
    finished = EndFile(*branch, hold, watch, timeout);
    branch->fileName = nextFileName;
    goesOn = SwapTail(engine, *branch, nextFileName, cutTime);
  }
  if (goesOn) WatchFolderOf(*branch, nextFileName);
  // The finished file's writer may have failed while closing it.
  if (const std::optional<std::string> error = engine.graph().TakeError(finishedSink.get())) {
    qCWarning(lcCapture) << "the finished part reported:" << error->c_str();
    finished = false;
  }
  // The time-lapse gate tells when a file is complete; its end of stream
  // does not go through the gate at a cut, so it is told here.
  const TFormatBuilder* recording = FormatBuilderOf(branch->format);
  if (finished && goesOn && recording && recording->cut == TCutRule::TimeLapse && engine.dm().ControlFilter().onStopped)
    engine.dm().ControlFilter().onStopped();
  return {finished, goesOn};
}

const TCaptureBranch* CurrentCaptureBranch(const TCaptureEngine& engine) { return engine.branch.get(); }
