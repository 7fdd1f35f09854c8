/*
 * Builds the Flash warning dialog in code with fixed pixel geometry and can turn its text label
 * into a download link. SetDownloadLink stores the link and the opener and installs the dialog as
 * the label's event filter. eventFilter then pairs a left press with a left release inside the
 * label and calls LabelClick, which opens the link and rejects the dialog.
 */
#include "app/qt/tfrmflashwarning.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace app {

namespace {
constexpr QSize kClientSize(326, 95);
}

TfrmFlashWarning::TfrmFlashWarning(QWidget* parent)
    : QDialog(parent),
      lbText(new QLabel(this)),
      btnOk(new QPushButton("Ok", this)),
      btnCancel(new QPushButton("Cancel", this)) {
  // Qt puts the application name in place of an empty title; a blank keeps the caption empty
  // to the eye.
  setWindowTitle(" ");
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  QFont tahoma("Tahoma");  // where it is missing, font matching picks a sans-serif like it
  tahoma.setPointSize(8);
  setFont(tahoma);
  setFixedSize(kClientSize);
  // Centring uses the primary screen's whole geometry; with no primary screen the dialog keeps the
  // position Qt gives it.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, kClientSize, screen->geometry()));

  lbText->setObjectName("lbText");
  lbText->setGeometry(16, 8, 299, 41);
  lbText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lbText->setTextFormat(Qt::PlainText);
  lbText->setWordWrap(true);

  btnOk->setObjectName("btnOk");
  btnOk->setGeometry(245, 66, 73, 21);
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

  btnCancel->setObjectName("btnCancel");
  btnCancel->setGeometry(166, 66, 73, 21);
  // Hidden here, so the caller must show it; QDialog::close rejects the dialog, as the title bar's
  // close button does.
  btnCancel->hide();
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);

  setTabOrder(btnOk, btnCancel);
  btnOk->setFocus();
}

void TfrmFlashWarning::SetDownloadLink(const QString& link, OpenAddress open) {
  // Without a link nothing is stored and no filter is installed, so the label stays plain text and
  // clicks on it do nothing.
  if (link.isEmpty()) return;
  m_link = link;
  m_open = std::move(open);
  QPalette palette = lbText->palette();
  palette.setColor(QPalette::Window, QColor(255, 0, 0));
  lbText->setPalette(palette);
  lbText->setAutoFillBackground(true);
  lbText->setCursor(Qt::PointingHandCursor);
  lbText->installEventFilter(this);
}

bool TfrmFlashWarning::eventFilter(QObject* watched, QEvent* event) {
  if (watched != lbText) return QDialog::eventFilter(watched, event);
  // A click is a left press and release both on the label, as on a button.
  if (event->type() == QEvent::MouseButtonPress) {
    // A press of any other button clears the flag, so a right press followed by a left release is
    // no click.
    m_label_pressed = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
  } else if (event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const bool click = m_label_pressed && mouse->button() == Qt::LeftButton &&
                       lbText->rect().contains(mouse->position().toPoint());
    m_label_pressed = false;
    if (click) LabelClick();
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmFlashWarning::LabelClick() {
  if (m_open) m_open(m_link);
  reject();
}

}  // namespace app
