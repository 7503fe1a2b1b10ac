#include "media/formats/dvreport.h"

#include "media/formats/dvframesource.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

QString Time(double seconds) {
  const auto micro = static_cast<std::int64_t>(seconds * 1e6 + 0.5);
  return QString::asprintf("%02lld:%02lld:%02lld.%06lld", static_cast<long long>(micro / 3600000000LL),
                           static_cast<long long>(micro / 60000000LL % 60), static_cast<long long>(micro / 1000000 % 60),
                           static_cast<long long>(micro % 1000000));
}

QString TimeCodeText(const dv::TimeCode& code) {
  return QString::asprintf("%02d:%02d:%02d:%02d", code.hours, code.minutes, code.seconds, code.frames);
}

QString DateText(const dv::DateTime& date) {
  return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day, date.hour, date.minute,
                           date.second);
}

void Counts(QXmlStreamWriter& xml, const dv::FrameHealth& health, int from, int step, bool withEven) {
  // The STA values other than 0, then the audio errors.
  for (int value = 1; value < dv::kStaValues; ++value) {
    int count = 0, even = 0;
    for (int s = from; s < health.sequences; s += step) {
      count += health.sta[s][value];
      if (s % 2 == 0) even += health.sta[s][value];
    }
    if (count == 0) continue;
    xml.writeEmptyElement("sta");
    xml.writeAttribute("t", QString::number(value));
    xml.writeAttribute("n", QString::number(count));
    if (withEven) xml.writeAttribute("n_even", QString::number(even));
  }
  int errors = 0, even = 0;
  for (int s = from; s < health.sequences; s += step) {
    errors += health.audioErrors[s];
    if (s % 2 == 0) even += health.audioErrors[s];
  }
  if (errors == 0) return;
  xml.writeEmptyElement("aud");
  xml.writeAttribute("t", "1");
  xml.writeAttribute("n", QString::number(errors));
  if (withEven) xml.writeAttribute("n_even", QString::number(even));
}

}  // namespace

QString HealthReportPathOf(const QString& mediaFile) { return mediaFile + ".dvrescue.xml"; }

std::int64_t CountDamagedFrames(const QString& mediaFile) {
  TDvFrameSource source(mediaFile);
  if (!source.ok()) return -1;
  std::int64_t damaged = 0;
  std::vector<std::uint8_t> frame;
  while (source.Next(frame)) damaged += dv::AnalyseFrame(frame.data(), frame.size()).damaged() ? 1 : 0;
  return damaged;
}

bool RebuildHealthReport(const QString& mediaFile, const QString& creatorVersion) {
  TDvFrameSource source(mediaFile);
  if (!source.ok()) return false;
  TDvHealthReport report(QFileInfo(mediaFile).fileName(), source.kind() == TDvFrameSource::Kind::Avi ? "AVI" : "DV",
                         creatorVersion);
  std::vector<std::uint8_t> frame;
  while (source.Next(frame)) report.Add(frame.data(), frame.size());
  return report.Write(HealthReportPathOf(mediaFile), QFileInfo(mediaFile).size());
}

TDvHealthReport::TDvHealthReport(QString mediaRef, QString format, QString creatorVersion)
    : ref_(std::move(mediaRef)), format_(std::move(format)), version_(std::move(creatorVersion)) {}

TDvHealthReport::Group TDvHealthReport::GroupOf(const std::uint8_t* frame, std::size_t length) {
  Group group;
  const bool ntsc = dv::ReadVideoSystem(frame, length) == dv::kSystem525;
  group.size = ntsc ? "720x480" : "720x576";
  group.videoRate = ntsc ? "30000/1001" : "25";
  group.frameSeconds = ntsc ? 1001.0 / 30000 : 0.04;
  group.chroma = ntsc ? "4:1:1" : "4:2:0";
  group.aspect = dv::IsWideScreen(frame, length) ? "16/9" : "4/3";
  const int rate = dv::ReadAudioSampleRate(frame, length);
  group.audioRate = rate > 0 ? rate : 0;
  group.channels = rate > 0 ? 2 : 0;
  return group;
}

void TDvHealthReport::Add(const std::uint8_t* frame, std::size_t length) {
  const Group group = GroupOf(frame, length);
  if (groups_.empty() || !(groups_.back() == group)) {
    if (groups_.empty() || groups_.back().videoRate != group.videoRate)
      continuity_ = dv::ContinuityTracker(group.videoRate == "25" ? 25 : 30);
    groups_.push_back(group);
    groups_.back().first = frames_;
  }
  ++groups_.back().count;
  Noted noted;
  noted.n = frames_++;
  noted.health = dv::AnalyseFrame(frame, length);
  noted.continuity = continuity_.Next(noted.health);
  if (noted.health.damaged()) ++damaged_;
  if (noted.health.damaged() || noted.continuity.broken() || noted.health.noSubcodePack ||
      noted.health.noVideoPack || noted.health.noAudioPack)
    noted_.push_back(noted);
}

double TDvHealthReport::PtsOf(std::int64_t n) const {
  double pts = 0;
  for (const Group& group : groups_) {
    if (n < group.first + group.count) return pts + static_cast<double>(n - group.first) * group.frameSeconds;
    pts += static_cast<double>(group.count) * group.frameSeconds;
  }
  return pts;
}

QByteArray TDvHealthReport::Xml(std::int64_t mediaSize) const {
  QByteArray text;
  QXmlStreamWriter xml(&text);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(2);
  xml.writeStartDocument();
  xml.writeDefaultNamespace("https://mediaarea.net/dvrescue");
  xml.writeStartElement("dvrescue");
  xml.writeAttribute("version", "1.2");
  xml.writeStartElement("creator");
  xml.writeTextElement("program", "tessivo");
  xml.writeTextElement("version", version_);
  xml.writeEndElement();
  xml.writeStartElement("media");
  xml.writeAttribute("ref", ref_);
  xml.writeAttribute("format", format_);
  xml.writeAttribute("size", QString::number(mediaSize));
  auto noted = noted_.begin();
  for (const Group& group : groups_) {
    xml.writeStartElement("frames");
    xml.writeAttribute("count", QString::number(group.count));
    xml.writeAttribute("pts", Time(PtsOf(group.first)));
    xml.writeAttribute("end_pts", Time(PtsOf(group.first) + static_cast<double>(group.count) * group.frameSeconds));
    xml.writeAttribute("size", group.size);
    xml.writeAttribute("video_rate", group.videoRate);
    xml.writeAttribute("chroma_subsampling", group.chroma);
    xml.writeAttribute("aspect_ratio", group.aspect);
    if (group.audioRate > 0) xml.writeAttribute("audio_rate", QString::number(group.audioRate));
    xml.writeAttribute("channels", QString::number(group.channels));
    for (; noted != noted_.end() && noted->n < group.first + group.count; ++noted) {
      const dv::FrameHealth& health = noted->health;
      xml.writeStartElement("frame");
      xml.writeAttribute("n", QString::number(noted->n));
      xml.writeAttribute("pts", Time(PtsOf(noted->n)));
      if (health.timeCode.present()) xml.writeAttribute("tc", TimeCodeText(health.timeCode));
      if (noted->continuity.timeCodeRepeats) xml.writeAttribute("tc_r", "1");
      if (noted->continuity.timeCodeJumps) xml.writeAttribute("tc_nc", "1");
      if (health.recorded.present()) xml.writeAttribute("rdt", DateText(health.recorded));
      if (noted->continuity.dateJumps) xml.writeAttribute("rdt_nc", "1");
      if (health.noSubcodePack) xml.writeAttribute("no_pack_sub", "1");
      if (health.noVideoPack) xml.writeAttribute("no_pack_vid", "1");
      if (health.noAudioPack) xml.writeAttribute("no_pack_aud", "1");
      if (health.fullConcealVideo()) xml.writeAttribute("full_conceal_vid", "1");
      if (health.fullConcealAudio()) xml.writeAttribute("full_conceal_aud", "1");
      // Per DIF sequence, then for the whole frame.
      if (health.damaged())
        for (int s = 0; s < health.sequences; ++s) {
          bool any = health.audioErrors[s] > 0;
          for (int value = 1; value < dv::kStaValues && !any; ++value) any = health.sta[s][value] > 0;
          if (!any) continue;
          xml.writeStartElement("dseq");
          xml.writeAttribute("n", QString::number(s));
          Counts(xml, health, s, dv::kMaxSequences, false);
          xml.writeEndElement();
        }
      Counts(xml, health, 0, 1, true);
      xml.writeEndElement();
    }
    xml.writeEndElement();
  }
  xml.writeEndElement();  // media
  xml.writeEndElement();  // dvrescue
  xml.writeEndDocument();
  return text;
}

bool TDvHealthReport::Write(const QString& path, std::int64_t mediaSize) const {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray text = Xml(mediaSize);
  if (file.write(text) != text.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
