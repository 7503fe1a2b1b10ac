// The main window's stills wired to their controller, the shape a still
// takes as the display shows the picture, and the filters' notifications.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QGroupBox>
#include <QPixmap>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include "app/captureform.h"
#include "app/picturedisplay.h"
#include "app/stillspanel.h"
#include "app/optionspanel.h"
#include "app/foldernaming.h"
#include "control/enginesession.h"
#include "capture/capturesources.h"
#include "control/sessioncontrol.h"
#include "control/stillgrab.h"
#include "media/filters/filtercontract.h"
#include "media/formats/dsfunctions.h"
#include "platform/graph.h"
#include "platform/shellutils.h"
#include "settings/conversions.h"
#include "texts.h"
#include "ui/extraireframe.h"
#include "ui/optionsframe.h"
#include "ui/listeframe.h"
#include "ui/sourcesframe.h"
#include "ui/videowindow.h"

void TCaptureForm::BuildGrab() {
  TGrabHooks hooks;
  hooks.imageByImage = [this] { return imageByImage_; };
  hooks.imageGrabbed = [this] {
    if (sessionControl()) sessionControl()->ImageGrabbed();
  };
  hooks.deinterlace = [this] { return !parameters_.InternalDeinterlacer || parameters_.InternalDeinterlacer->value; };
  hooks.aspect = [this] { return StillAspect(); };
  hooks.nomImage = [this] { return folderNaming_->NomImage(); };
  hooks.nomImageSuivant = [this] { return folderNaming_->NomImageSuivant(); };
  hooks.extension = [this] { return parameters_.ExtensionDesImages ? int(parameters_.ExtensionDesImages->value) : 0; };
  // The slider as it stands: the parameter takes it only at the save.
  hooks.quality = [this] { return optionsFrame_->tbQualite->value(); };
  hooks.confirmImage = [this] { return parameters_.ConfirmerImage && parameters_.ConfirmerImage->value; };
  hooks.clearConfirmImage = [this] { options_->ClearConfirmation(true); };
  hooks.ask = [this](const QString& text, bool withAll) { return desktop_.Ask(text, withAll); };
  hooks.tell = [this](const QString& text) { desktop_.Inform(text); };
  hooks.toTrash = [](const QString& file) { return shell::DeleteToRecycleBin(file); };
  hooks.panelTexts = [this] {
    return QStringList{sourcesFrame_->cboxvideo->currentText(), sourcesFrame_->cboxAudio->currentText(),
                       sourcesFrame_->cbEntries->isVisible() ? sourcesFrame_->cbEntries->currentText() : QString(),
                       sourcesFrame_->cbFormatCapture->currentText()};
  };
  hooks.listed = [this](const TDataFichier& file) { listeFrame_->Add(file); };
  stills_ = std::make_unique<TStillsPanel>(
      *extraireFrame_, *optionsFrame_, parameters_, *folderNaming_, TPictureEffects(environment_.engine),
      std::move(hooks),
      TStillsPanel::Links{[this](const char* name) { return al_.FindByObjectName(name); },
                          [this] { MajStatusTextes(); },
                          [this] { return sidePanels_->currentIndex() == pnImageExtraction; }, environment_.beep});
  if (videoWindow_) connect(videoWindow_, &TVideoWindow::clicked, this, [this] { stills_->Grab(); });
}


TStillGrabber* TCaptureForm::stillGrabber() const { return stills_->grabber(); }

// The shape a still takes, as the display shows the picture.
QSize TCaptureForm::StillAspect() const {
  const TStreamFormat format = session_ ? session_->Format() : TStreamFormat{};
  const TVideoSource* video = session_ ? session_->CurrentVideo() : nullptr;
  switch (parameters_.AspectRatio ? int(parameters_.AspectRatio->value) : 0) {
    case 1:
      return {4, 3};
    case 2:
      return {16, 9};
    case 3:
      return {format.width, format.height};
    default:
      if (video && video->SceneDetector)
        return display_->streamIsWide() ? QSize(16, 9) : QSize(4, 3);
      return {format.aspectX, format.aspectY};
  }
}

void TCaptureForm::HandleNotification(const graph::GraphEvent& event) {
  if (stills_->Notify(event)) return;
  switch (event.notification) {
    case kNotifyWideScreen: {
      const TVideoSource* video = session_ ? session_->CurrentVideo() : nullptr;
      if ((!video || video->SceneDetector) && event.first == 1) display_->SetStreamWide(event.second == 1);
      display_->LayOutVideo();
      break;
    }
    default:
      break;
  }
}
