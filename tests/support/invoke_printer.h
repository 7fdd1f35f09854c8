#pragma once

#include <ostream>

#include "bridge/invoke/invoke_value.h"
#include "bridge/invoke/invoke_xml.h"

// Lets failing expectations show the protocol's values and calls as their invoke XML.
namespace bridge {

inline void PrintTo(const InvokeValue& value, std::ostream* os) {
  *os << EncodeValue(value).toStdString();
}

inline void PrintTo(const InvokeCall& call, std::ostream* os) {
  *os << EncodeInvoke(call).toStdString();
}

}  // namespace bridge
