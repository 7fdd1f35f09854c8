#include "bridge/protocol_trace.h"

#include "common/log.h"

namespace bridge {
namespace {

constexpr vorn::LogChannel kLog{"trace"};

constexpr char kEnvironmentVariable[] = "VORN_TRACE";

QString EscapeLine(const QString& request) {
  QString escaped;
  escaped.reserve(request.size());
  for (const QChar c : request) {
    switch (c.unicode()) {
      case u'\\':
        escaped += QStringLiteral("\\\\");
        break;
      case u'\r':
        escaped += QStringLiteral("\\r");
        break;
      case u'\n':
        escaped += QStringLiteral("\\n");
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::unique_ptr<ProtocolTrace> ProtocolTrace::FromEnvironment() {
  const QString path = qEnvironmentVariable(kEnvironmentVariable);
  if (path.isEmpty()) return nullptr;
  auto trace = std::make_unique<ProtocolTrace>(path);
  if (!trace->IsOpen()) return nullptr;
  return trace;
}

ProtocolTrace::ProtocolTrace(const QString& path) : m_file(path) {
  // Unbuffered append: each line goes to the file in one write at the current end, so runs
  // sharing the file do not interleave within a line and live readers see it at once.
  if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
    kLog.Error(
        QStringLiteral("cannot open the protocol trace %1: %2").arg(path, m_file.errorString()));
  }
}

bool ProtocolTrace::IsOpen() const { return m_file.isOpen(); }

void ProtocolTrace::ToMovie(const QString& request) { WriteLine(u"> ", request); }

void ProtocolTrace::FromMovie(const QString& request) { WriteLine(u"< ", request); }

void ProtocolTrace::WriteLine(QStringView prefix, const QString& request) {
  if (!m_file.isOpen()) return;
  QByteArray line = (prefix.toString() + EscapeLine(request)).toUtf8();
  line.append('\n');
  // A failed write (disk full) only loses trace lines; the protocol itself goes on.
  m_file.write(line);
  m_file.flush();
}

}  // namespace bridge
