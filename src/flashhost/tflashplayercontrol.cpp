#include "flashhost/tflashplayercontrol.h"

namespace flashhost {

TFlashPlayerControl::TFlashPlayerControl(QObject* owner) : QObject(owner) {}

}  // namespace flashhost
