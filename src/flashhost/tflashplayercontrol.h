#pragma once

#include <QObject>

namespace flashhost {

/// The Flash hosting component's player control. So far it only exists: it has no window and
/// plays nothing. Start-up creates one, owned by nothing, and keeps it for the whole run.
class TFlashPlayerControl : public QObject {
  Q_OBJECT
 public:
  /// A control owned by `owner`, which may be nullptr.
  explicit TFlashPlayerControl(QObject* owner = nullptr);
};

}  // namespace flashhost
