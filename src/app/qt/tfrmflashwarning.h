#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;

namespace app {

/// The dialog shown instead of the game when no usable Flash engine is there: the configured
/// warning text, "Ok", and a "Cancel" that start-up makes visible. Ok accepts; Cancel and the
/// window's close button reject.
class TfrmFlashWarning : public QDialog {
  Q_OBJECT
 public:
  /// Opens an address in the browser.
  using OpenAddress = std::function<void(const QString& address)>;

  /// A fixed 326 x 95 dialog with a blank caption, centred on the primary screen.
  explicit TfrmFlashWarning(QWidget* parent = nullptr);

  /// Makes the label a red link with a pointing hand: a click opens `link` through `open` and
  /// then rejects the dialog, so a caller that opens the link on Ok does not open it twice.
  /// An empty link leaves the label as it is.
  void SetDownloadLink(const QString& link, OpenAddress open);

  /// The warning text.
  QLabel* const lbText;
  /// Accepts the dialog; the default button and first in tab order.
  QPushButton* const btnOk;
  /// Closes the dialog, which rejects it; hidden until shown on purpose.
  QPushButton* const btnCancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LabelClick();

  QString m_link;
  OpenAddress m_open;
  bool m_label_pressed = false;
};

}  // namespace app
