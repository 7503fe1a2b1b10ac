// tessivo-capture: records from a video source and an audio source into a
// file in one of the capture formats, without the main window, on the same
// media graph as the program (simulated devices where there is no hardware).
//
//   tessivo-capture --list
//   tessivo-capture --video NAME [--audio NAME] --format "dv type 2 natif" --seconds 10
//                   [--cut-every 3] [--interval 1] [--overlay] FILE
//
// The parts of a cut are FILE, then FILE with "-2", "-3"... before the
// extension. At the end it prints the frames written and dropped, and it
// exits non-zero when a file could not be finished.
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <optional>
#include <utility>

#include "capture/captureengine.h"
#include "capture/capturegraphs.h"
#include "capture/mediamodule.h"
#include "capture/preview.h"
#include "capture/systemdevices.h"
#include "control/capturejournal.h"
#include "control/capturesession.h"
#include "control/sessionfiles.h"
#include "media/filters/filtercontract.h"
#include "media/filters/vx_controlunit.h"
#include "media/filters/vx_superposer.h"
#include "media/formats/avirepair.h"
#include "media/formats/dsfunctions.h"
#include "media/formats/dvreport.h"
#include "media/formats/fpsunit.h"
#include "media/formats/manifestfile.h"
#include "platform/project.h"
#include "platform/shellutils.h"
#include "platform/signalwatcher.h"
#include "control/reconnection.h"
#include "control/tapereread.h"
#include "capture/devicesettings.h"
#include "capture/dvfilesource.h"
#include "control/filenames.h"
#include "settings/conversions.h"
#include "texts.h"

namespace {

void Say(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

// FILE, FILE-2.ext, FILE-3.ext...
QString PartName(const QString& file, int part) {
  if (part == 1) return file;
  const QFileInfo info(file);
  const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
  const QString base = suffix.isEmpty() ? file : file.left(file.size() - suffix.size());
  return base + "-" + QString::number(part) + suffix;
}

// Lets the event loop run (the graph's messages, the timers) for a while, or
// until a signal asks to stop.
void RunFor(int milliseconds, const int& stopSignal, const bool& ended) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (stopSignal || ended) loop.quit();
  });
  check.start(20);
  loop.exec();
}

// A number of seconds within the range, or a French message naming the
// argument.
std::optional<double> Seconds(const QCommandLineParser& parser, const QCommandLineOption& option, double minimum,
                              double maximum) {
  const QString text = parser.value(option);
  const std::optional<double> value = shell::ParseReal(text);
  if (value && *value >= minimum && *value <= maximum) return value;
  Say(QStringLiteral("--%1 : « %2 » n'est pas une durée en secondes entre %3 et %4.")
          .arg(option.names().first(), text, QLocale(QLocale::French).toString(minimum),
               QLocale(QLocale::French).toString(maximum)));
  return std::nullopt;
}

template <typename List>
auto* Find(const List& sources, const QString& name) {
  for (const auto& source : sources)
    if (source->Name == name) return source.get();
  return static_cast<decltype(sources.front().get())>(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Pictures and text for the overlay need a GUI application, not widgets.
  QGuiApplication application(argc, argv);
  QGuiApplication::setApplicationName("tessivo-capture");
  QCommandLineParser parser;
  parser.setApplicationDescription("Enregistre une source vidéo et une source audio dans un fichier.");
  parser.addHelpOption();
  const QCommandLineOption list("list", "Liste les sources, une par ligne.");
  const QCommandLineOption video("video", "Source vidéo.", "nom");
  const QCommandLineOption audio("audio", "Source audio.", "nom");
  const QCommandLineOption format("format", "Format de capture.", "format", "dv type 2 natif");
  const QCommandLineOption seconds("seconds", "Durée en secondes.", "secondes", "10");
  const QCommandLineOption cutEvery("cut-every", "Coupe toutes les N secondes.", "secondes", "0");
  const QCommandLineOption interval("interval", "Intervalle entre deux images (Image/Image).", "secondes", "1");
  const QCommandLineOption overlay("overlay", "Incruste la date du caméscope (deux lignes).");
  const QCommandLineOption repair("repair", "Répare un fichier AVI interrompu (en-têtes et index).", "fichier");
  const QCommandLineOption spill("spill", "Dossier où la capture continue quand le disque du fichier est plein.",
                                 "dossier");
  const QCommandLineOption rereadOption("reread", "Relit N fois au plus les passages abîmés de la bande (caméscope DV).",
                                  "N", "0");
  const QCommandLineOption verify("verify", "Vérifie un fichier AVI ou Matroska d'après ses empreintes (FICHIER.framemd5, et FICHIER.decoded.framemd5 pour une capture sans perte).",
                                  "fichier");
  const QCommandLineOption from(
      "from", "Lit un flux DV brut ou un fichier AVI DV de type 1 ou 2 (« - » : l'entrée standard) comme un caméscope.",
      "fichier");
  const QCommandLineOption paced("paced", "Lit --from au rythme du flux, plutôt qu'aussi vite que possible.");
  const QCommandLineOption cutAtScenes("cut-at-scenes",
                                       "Coupe à la première image de chaque nouvel enregistrement de la bande (DV).");
  const QCommandLineOption nameByDate(
      "name-by-date", "Nomme chaque partie d'après la date d'enregistrement de sa première image (RACINE_AAAA.MM.JJ_HH-MM-SS).");
  parser.addOptions({list, video, audio, format, seconds, cutEvery, interval, overlay, spill, rereadOption, repair, verify,
                     from, paced, cutAtScenes, nameByDate});
  parser.addPositionalArgument("fichier", "Le fichier à écrire.");
  parser.process(application);

  if (parser.isSet(verify)) {
    const QString file = parser.value(verify);
    const TRecordingCheck check = VerifyRecording(file);
    const QByteArray said = check.text.toUtf8();
    if (!check.read) {
      std::fprintf(stderr, "%s\n", said.constData());
      return 2;
    }
    std::printf("%s\n", said.constData());
    return check.intact ? 0 : 1;
  }
  if (parser.isSet(repair)) {
    const QString damaged = parser.value(repair);
    const TAviRepair result = RepairAvi(damaged);
    if (!result.repaired) {
      Say(QStringLiteral("Réparation impossible de « %1 » : %2.").arg(damaged, result.error));
      return 1;
    }
    if (QFile::exists(ManifestPathOf(damaged)) && !RebuildManifest(damaged))
      Say(QStringLiteral("Les empreintes de « %1 » n'ont pas pu être refaites.").arg(damaged));
    if (QFile::exists(HealthReportPathOf(damaged)) &&
        !RebuildHealthReport(damaged, QString::fromLatin1(project::kVersion)))
      Say(QStringLiteral("Le rapport d'état de la bande de « %1 » n'a pas pu être refait.").arg(damaged));
    std::printf("%s\n", QStringLiteral("Réparé : « %1 », %2 images gardées, %3 octets de fin écartés.")
                            .arg(damaged)
                            .arg(result.videoFrames)
                            .arg(result.bytesDropped)
                            .toUtf8()
                            .constData());
    return 0;
  }

  TDeviceEnumerator enumerator;
  TCaptureDeviceList videoDevices, audioDevices;
  std::optional<std::vector<TDeviceMoniker>> monikers = enumerator.Devices();
  if (!monikers) {
    Say("Impossible de lister les périphériques.");
    return 1;
  }
  // A DV file or pipe, as one more camcorder.
  TDvFileInfo fromInfo;
  if (parser.isSet(from)) {
    if (parser.isSet(video)) {
      Say("--from et --video ne vont pas ensemble : le fichier DV est la source vidéo.");
      return 2;
    }
    monikers->push_back(DvFileMoniker(parser.value(from), {parser.isSet(paced), false}, &fromInfo));
    if (!fromInfo.ok) {
      Say(QStringLiteral("--from : %1.").arg(fromInfo.error));
      return 2;
    }
  }
  videoDevices.Refresh(*monikers, [](TDeviceKind k) { return k == dkDV || k == dkVideo; });
  audioDevices.Refresh(*monikers, [](TDeviceKind k) { return k == dkAudio; });
  // The engine goes before the sources and devices it uses.
  auto videoSources = VideoSourcesOf(videoDevices);
  auto audioSources = AudioSourcesOf(videoDevices);
  for (auto& source : AudioSourcesOf(audioDevices)) audioSources.push_back(std::move(source));
  TCaptureEngine engine;

  if (parser.isSet(list)) {
    for (const auto& source : videoSources) std::printf("%s\n", source->Name.toUtf8().constData());
    for (const auto& source : audioSources) std::printf("%s\n", source->Name.toUtf8().constData());
    return 0;
  }
  const QStringList files = parser.positionalArguments();
  // Every argument is checked before anything is built.
  const std::optional<TFormatCapture> recordable = RecordableFormat(FormatCaptureFromName(parser.value(format)));
  if (!recordable || FormatCaptureName(*recordable) != parser.value(format)) {
    Say(QStringLiteral("--format : format inconnu « %1 ».").arg(parser.value(format)));
    return 2;
  }
  const TFormatCapture formatCode = *recordable;
  // Sound alone needs no picture.
  const bool soundOnly = formatCode == fcWav || formatCode == fcMp3;
  const bool fromFile = parser.isSet(from);
  if (files.size() != 1 || (!soundOnly && !parser.isSet(video) && !fromFile) || (soundOnly && !parser.isSet(audio))) {
    Say(soundOnly ? "Indiquez une source audio (--audio) et un fichier."
                  : "Indiquez une source vidéo (--video) et un fichier.");
    return 2;
  }
  const QString fileDevice = QString::fromUtf8(kDvFileDeviceName);
  TVideoSource* videoSource = parser.isSet(video) ? Find(videoSources, parser.value(video))
                              : fromFile && !soundOnly ? Find(videoSources, fileDevice + " - Video")
                                                       : nullptr;
  if (parser.isSet(video) && !videoSource) {
    Say(QStringLiteral("Source vidéo introuvable : %1").arg(parser.value(video)));
    return 2;
  }
  TAudioSource* audioSource = parser.isSet(audio) ? Find(audioSources, parser.value(audio))
                              : fromFile ? Find(audioSources, fileDevice + " - Audio")
                                         : nullptr;
  if (parser.isSet(audio) && !audioSource) {
    Say(QStringLiteral("Source audio introuvable : %1").arg(parser.value(audio)));
    return 2;
  }
  // A file is read to its end, unless a duration is given.
  const std::optional<double> totalSeconds =
      fromFile && !parser.isSet(seconds) ? std::optional<double>(7 * 86400.0) : Seconds(parser, seconds, 0.1, 7 * 86400.0);
  const std::optional<double> cutSeconds = Seconds(parser, cutEvery, 0, 7 * 86400.0);
  const std::optional<double> intervalSeconds = Seconds(parser, interval, 0.04, 86400.0);
  if (!totalSeconds || !cutSeconds || !intervalSeconds) return 2;
  if (*cutSeconds > 0 && *cutSeconds < 1) {
    Say(QStringLiteral("--cut-every : il faut au moins une seconde entre deux coupures (« %1 »).")
            .arg(parser.value(cutEvery)));
    return 2;
  }
  const QFileInfo target(files.first());
  const QFileInfo folder(target.absolutePath());
  if (!folder.isDir() || !folder.isWritable()) {
    Say(QStringLiteral("fichier : le dossier « %1 » n'existe pas ou n'accepte pas d'écriture.")
            .arg(folder.absoluteFilePath()));
    return 2;
  }
  const QString spillFolder = parser.isSet(spill) ? QFileInfo(parser.value(spill)).absoluteFilePath() : QString();
  if (parser.isSet(spill) && (!QFileInfo(spillFolder).isDir() || !QFileInfo(spillFolder).isWritable())) {
    Say(QStringLiteral("--spill : le dossier « %1 » n'existe pas ou n'accepte pas d'écriture.").arg(spillFolder));
    return 2;
  }
  const auto totalMs = static_cast<qint64>(*totalSeconds * 1000);
  const auto cutMs = static_cast<qint64>(*cutSeconds * 1000);
  const int intervalMs = std::max(1, static_cast<int>(*intervalSeconds * 1000));

  if ((videoSource && !ActivateVideoSource(engine, *videoSource)) ||
      (audioSource && !ActivateAudioSource(engine, *audioSource))) {
    Say("Impossible d'activer les sources.");
    return 1;
  }
  if (parser.isSet(overlay)) ShowCamcorderDate(engine, 5);
  TCaptureSettings settings;
  if (formatCode == fcDivx) {
    // The first MPEG-4 encoder found, as the options would choose it.
    std::vector<TCompressorEntry> encoders;
    if (!ListMpeg4Compressors(encoders)) {
      Say("Aucun encodeur MPEG-4 n'est installé.");
      return 1;
    }
    settings.mpeg4Encoder = encoders.front().factory;
    settings.mpeg4FourCC = encoders.front().fourcc;
  }
  // Parts named after their recording dates: the first one after the
  // file's first frame (a camcorder's is not known before it plays).
  const bool datedNames = parser.isSet(nameByDate);
  QStringList named;
  const auto datedName = [&](const QDateTime& recorded) {
    const QFileInfo given(files.first());
    named << DatedVideoFileName(given.absolutePath(), given.completeBaseName(), recorded, formatCode, named);
    return named.back();
  };
  const QString file = datedNames && fromInfo.hasDate
                           ? datedName(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)
                                           .addSecs(std::llround(fromInfo.firstDate * 86400.0)))
                           : files.first();
  // Files killed before they are finished are offered for repair at the
  // program's next start.
  TCaptureJournal journal(TCaptureJournal::DefaultPath());
  TCaptureSession session(engine, &journal);
  session.SetSpillFolder(spillFolder);
  session.SetCutAtScenes(parser.isSet(cutAtScenes));
  // What the graph reports: a full disk or a failing writer stops the
  // recording, its file finished; other errors are said and counted.
  bool graphError = false;
  bool cutShort = false;  // a full disk or a failed writer: the file is finished, the capture is not
  int stopSignal = 0;
  int part = 1;
  QElapsedTimer clock;
  qint64 lostAt = -1;  // when the video device was lost; -1 while it is there
  bool waveFull = false;  // a WAV file near 4 GiB: the next part is due
  bool spillDue = false;  // the disk is full: the next part goes in the spill folder
  bool sourceEnded = false;  // a file read to its end: its parts are finished by it
  engine.graph().onEvent = [&](const graph::GraphEvent& event) {
    if (event.kind == graph::GraphEvent::Kind::EndOfStream) {
      sourceEnded = true;
      return;
    }
    // A new recording on the tape: its first frame waits until the cut is
    // armed there, so that it starts the next part.
    if (TCaptureSession::IsSceneStart(event)) {
      if (!session.recording() || stopSignal || sourceEnded) {
        session.SkipScene(event);
        return;
      }
      const std::optional<QDateTime> recorded = TCaptureSession::SceneDate(event);
      const QString next = datedNames && recorded ? datedName(*recorded) : PartName(file, part + 1);
      if (const TOutcome cut = session.CutAtScene(event, next); !cut) {
        Say(cut.failure().Text());
        cutShort = true;
        stopSignal = -1;
        return;
      }
      ++part;
      return;
    }
    if (event.kind == graph::GraphEvent::Kind::Element && event.notification == kNotifyWaveFileFull) {
      waveFull = true;
      return;
    }
    if (session.SpillDue(event)) {
      spillDue = true;
      return;
    }
    if (const std::optional<TCaptureFailure> failure = session.HandleEvent(event)) {
      Say(failure->Text());
      // A camcorder or camera pulled out may come back: it is waited for.
      if (failure->reason == TCaptureFailure::Reason::DeviceLost && videoSource && lostAt < 0) {
        lostAt = clock.elapsed();
        return;
      }
      cutShort = true;
      stopSignal = -1;
      return;
    }
    if (event.kind != graph::GraphEvent::Kind::Error && event.kind != graph::GraphEvent::Kind::DeviceLost) return;
    graphError = true;
    Say(QStringLiteral("Erreur de %1 : %2")
            .arg(QString::fromStdString(event.source), QString::fromStdString(event.message)));
  };
  const auto fail = [](const TOutcome& outcome) {
    Say(outcome.failure().Text());
    return 1;
  };
  if (const TOutcome started = session.Start(formatCode, file, settings); !started) return fail(started);
  auto dropped = std::make_unique<graph::DroppedFrameCounter>(CurrentCaptureBranch(engine)->entries.front().get());
  // What the recordings before a lost device wrote.
  std::uint64_t writtenBefore = 0, droppedBefore = 0;
  std::int64_t damagedBefore = 0;
  QStringList partsBefore;
  // The lost device listed again: its sources are made anew and the
  // recording goes on in the next part.
  const auto takeUp = [&]() -> bool {
    const std::optional<std::vector<TDeviceMoniker>> listed = enumerator.Devices();
    if (!listed) return false;
    const QString videoName = videoSource->Name, audioName = audioSource ? audioSource->Name : QString();
    TCaptureDeviceList nowVideo;
    nowVideo.Refresh(*listed, [](TDeviceKind k) { return k == dkDV || k == dkVideo; });
    if (!Find(VideoSourcesOf(nowVideo), videoName)) return false;
    DeactivateVideoSource(engine, *videoSource, true);
    if (audioSource) DeactivateAudioSource(engine, *audioSource, true);
    videoDevices.Refresh(*listed, [](TDeviceKind k) { return k == dkDV || k == dkVideo; });
    audioDevices.Refresh(*listed, [](TDeviceKind k) { return k == dkAudio; });
    videoSources = VideoSourcesOf(videoDevices);
    audioSources = AudioSourcesOf(videoDevices);
    for (auto& source : AudioSourcesOf(audioDevices)) audioSources.push_back(std::move(source));
    videoSource = Find(videoSources, videoName);
    audioSource = audioName.isEmpty() ? nullptr : Find(audioSources, audioName);
    if (!videoSource || !ActivateVideoSource(engine, *videoSource) ||
        (audioSource && !ActivateAudioSource(engine, *audioSource)))
      return false;
    writtenBefore += session.framesWritten();
    droppedBefore += dropped->dropped();
    damagedBefore += std::max<std::int64_t>(0, session.damagedFramesFinished());
    partsBefore += session.files();
    const QString next = session.spilled() ? session.InSpillFolder(PartName(file, part + 1)) : PartName(file, part + 1);
    if (!session.Start(formatCode, next, settings)) return false;
    ++part;
    dropped = std::make_unique<graph::DroppedFrameCounter>(CurrentCaptureBranch(engine)->entries.front().get());
    Say(QString::fromUtf8(texts::kCaptureResumed).arg(videoName, next));
    return true;
  };

  // Image/Image: one frame let through per interval.
  QTimer grab;
  if (formatCode == fcImageByImage) {
    QObject::connect(&grab, &QTimer::timeout, [&engine] { engine.dm().ControlFilter().pass = true; });
    grab.start(intervalMs);
    engine.dm().ControlFilter().pass = true;
  }
  // SIGTERM, SIGINT and SIGHUP end the recording with its files finished.
  TSignalWatcher watcher;
  QObject::connect(&watcher, &TSignalWatcher::received, [&stopSignal](int signal) { stopSignal = signal; });
  bool allFinished = true;
  clock.start();
  while (clock.elapsed() < totalMs && !stopSignal && !sourceEnded) {
    if (lostAt >= 0) {
      RunFor(250, stopSignal, sourceEnded);
      if (stopSignal) break;
      if (takeUp()) {
        lostAt = -1;
      } else if (clock.elapsed() - lostAt > TReconnection::kWaitSeconds * 1000) {
        Say(QString::fromUtf8(texts::kCaptureNotResumed).arg(videoSource->Name));
        cutShort = true;
        break;
      }
      continue;
    }
    const qint64 untilCut = cutMs > 0 ? cutMs * part - clock.elapsed() : totalMs;
    RunFor(static_cast<int>(std::max<qint64>(1, std::min<qint64>({untilCut, totalMs - clock.elapsed(), qint64{200}}))),
           stopSignal, sourceEnded);
    const bool cutDue = cutMs > 0 && clock.elapsed() >= cutMs * part;
    const bool spilling = std::exchange(spillDue, false);
    if (!stopSignal && !sourceEnded && (cutDue || spilling || std::exchange(waveFull, false)) &&
        clock.elapsed() < totalMs) {
      ++part;
      // Once in the spill folder, the parts stay there.
      const QString next = spilling || session.spilled() ? session.InSpillFolder(PartName(file, part))
                                                          : PartName(file, part);
      if (spilling) Say(QString::fromUtf8(texts::kCaptureSpilled).arg(spillFolder));
      if (const TOutcome cut = session.Cut(next); !cut) {
        Say(cut.failure().Text());
        allFinished = false;
        break;
      }
    }
  }
  if (stopSignal > 0)
    Say(QStringLiteral("Signal %1 reçu : la capture s'arrête et ses fichiers sont terminés.").arg(stopSignal));
  grab.stop();
  const std::uint64_t droppedFrames = droppedBefore + dropped->dropped();
  // Stopped already when the graph reported a full disk or a failed writer.
  const TOutcome stopped = session.recording() ? session.Stop() : TOutcome::Success();
  if (!stopped) Say(stopped.failure().Text());
  const std::uint64_t written = writtenBefore + session.framesWritten();
  allFinished = allFinished && stopped.ok() && !graphError;
  // Every finished part of a time-lapse plays at 25 frames a second (those
  // before the last were finished by their cut, or by their lost device).
  const QStringList parts = partsBefore + session.files();
  if (formatCode == fcImageByImage)
    for (qsizetype n = 0; n < parts.size(); ++n)
      if (n + 1 < parts.size() || stopped.ok()) SetAviFrameRate(parts[n], 25);
  // The damaged passages read again from the tape, while the sources run.
  TTapeReread::TResult reread;
  const int rereadTries = parser.value(rereadOption).toInt();
  const std::shared_ptr<IDeckTransport> deck =
      videoSource && videoSource->Device && videoSource->Device->settings() ? videoSource->Device->settings()->Transport()
                                                                             : nullptr;
  if (rereadTries > 0 && deck && session.damagedFramesFinished() > 0 && !stopSignal)
    reread = TTapeReread(engine, deck).Run(parts, rereadTries, [](int tried, int left) {
      Say(QStringLiteral("Relecture %1 : %2 images encore abîmées.").arg(tried).arg(left));
    });
  if (videoSource) DeactivateVideoSource(engine, *videoSource, true);
  if (audioSource) DeactivateAudioSource(engine, *audioSource, true);
  std::printf("images écrites : %llu\nimages perdues : %llu\nfichiers : %d\n", static_cast<unsigned long long>(written),
              static_cast<unsigned long long>(droppedFrames), part);
  // The camcorder's own frames: what the tape gave damaged.
  if (session.damagedFramesFinished() >= 0)
    std::printf("images abîmées : %lld\n", static_cast<long long>(damagedBefore + session.damagedFramesFinished()));
  if (reread.damaged > 0)
    std::printf("images réparées : %d\nimages encore abîmées : %d\n", reread.mended, reread.remaining);
  if (!allFinished) Say("Un fichier n'a pas pu être terminé.");
  return allFinished && !cutShort ? 0 : 1;
}
