/*
 * Passes each host request to the Flash object's CallFunction, unless the window's closing flag
 * reads true.
 */
#include "bridge/host_call_sender.h"

#include "bridge/tshockwaveflashex.h"

namespace bridge {

HostCallSender::HostCallSender(TShockwaveFlashEx& flash, const bool* closing)
    : m_flash(flash), m_closing(closing) {}

void HostCallSender::Send(const QString& request) {
  if (m_closing && *m_closing) return;
  m_flash.CallFunction(request);
}

}  // namespace bridge
