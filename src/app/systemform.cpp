// The main window's help panel: its links to the rest of the window, the
// report on the machine's media set-up, the source check list and the
// filter installation.
#include <QMessageBox>
#include <QUrl>

#include "app/aproposframe.h"
#include "app/optionspanel.h"
#include "app/captureform.h"
#include "app/erreurframe.h"
#include "app/helpframe.h"
#include "app/identity.h"
#include "control/layout.h"
#include "control/enginesession.h"
#include "app/raccourcisform.h"
#include "app/sourceselection.h"
#include "capture/plugins.h"
#include "control/sessioncontrol.h"
#include "help/filterinstall.h"
#include "help/versioninfo.h"
#include "media/formats/dsfunctions.h"
#include "platform/gstreamer.h"
#include "settings/conversions.h"
#include "texts.h"

void TCaptureForm::BuildHelp() {
  pluginProbe_ = std::make_unique<TPluginProbe>(
      environment_.pluginCheckHelper.isEmpty() ? TPluginProbe::DefaultHelperPath() : environment_.pluginCheckHelper);
  filterInstaller_ = std::make_unique<TFilterInstaller>(*pluginProbe_);
  THelpFrame& help = *helpFrame_;
  help.installer = filterInstaller_.get();
  help.shortcutsShown = [this] { return Command("taraccourcis")->IsChecked(); };
  help.raiseShortcuts = [this] {
    raccourcis_->show();
    raccourcis_->raise();
    raccourcis_->activateWindow();
  };
  help.toggleShortcuts = [this] { Command("taraccourcis")->Execute(); };
  help.openAddress = [this](const QByteArray& address) { desktop_.OpenDocument(QUrl::fromEncoded(address).toString()); };
  help.confirm = [this](const QString& text) {
    if (environment_.ask) return environment_.ask(text, false) == TAnswer::Yes;
    return QMessageBox::question(this, identity::kProductName, text) == QMessageBox::Yes;
  };
  help.inform = [this](const QString& text) { desktop_.ShowInformation(text); };
  // A changed tick takes effect at once: the sources are listed again. The
  // list is disabled while a capture runs, as the refresh button is, since
  // listing the sources again would take the recording's source away.
  help.sourceTicked = [this](const QString& driverName, bool ticked) {
    if (!selection_ || (session_ && session_->capturing())) return;
    selection_->checkList().SetTicked(driverName, ticked);
    selection_->ActualiserVideoBtnClick();
  };
  // The check list is shown again whenever the sources are listed again.
  if (selection_)
    connect(selection_.get(), &TSourceSelection::sourcesRebuilt, this,
            [this] { helpFrame_->ShowSources(selection_->checkList()); });
  aproposFrame_->reportForMail = [this] { return helpFrame_->mailCopy(); };
  erreurFrame_->reportForMail = [this] { return helpFrame_->mailCopy(); };
}

void TCaptureForm::AfficherSysteme() {
  TSystemFacts facts;
  facts.systemName = identity::SystemVersionName();
  facts.gstreamerVersion = GetMediaFrameworkVersionText();
  for (const QString& element : gst::MissingElements(gst::RequiredElements()))
    facts.missingElements.emplace_back(element, gst::PackageOfElement(element));
  facts.windowsMedia = options_->windowsMediaAvailable();
  facts.divx = options_->divxAvailable();
  for (const TCompressorEntry& entry : options_->compressors()) facts.divxEntries << entry.name;
  facts.mp3 = options_->mp3Available();
  if (const QString file = PluginFileOfElement("lamemp3enc"); options_->mp3Available() && !file.isEmpty()) {
    facts.mp3File = file;
    facts.mp3FileVersion =
        LireInfoVersion(file, [this](const QString& path) { return pluginProbe_->Facts(path); })
            .Entries[kFileVersionEntry];
  }
  if (selection_)
    for (const auto& [name, ticked] : selection_->checkList().items()) facts.sources.emplace_back(name, ticked);
  if (session_)
    for (int index = 0; index < session_->plugins().Count(); ++index) {
      const TpluginData& plugin = *session_->plugins().Item(index);
      facts.plugins.push_back({plugin.DriverName, plugin.LibraryPath, plugin.Enabled});
    }
  helpFrame_->ShowReport(BuildSystemReport(facts));
}
