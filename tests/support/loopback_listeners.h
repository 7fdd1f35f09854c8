#pragma once

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

// Listeners on the loopback interface that note whatever reaches them, for end-to-end tests
// that show a program sends nothing out: one UDP port (STUN, QUIC) and one TCP port (TURN over
// TCP, HTTP, WebSocket). They hear only while the event loop runs.
namespace test {

class LoopbackListeners {
 public:
  LoopbackListeners() {
    m_udp.bind(QHostAddress::LocalHost, 0);
    m_tcp.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_udp, &QUdpSocket::readyRead, [this] {
      while (m_udp.hasPendingDatagrams())
        m_arrivals << "udp " + Summary(m_udp.receiveDatagram().data());
    });
    QObject::connect(&m_tcp, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* connection = m_tcp.nextPendingConnection()) {
        const qsizetype index = m_arrivals.size();
        m_arrivals << "tcp connection";
        QObject::connect(connection, &QTcpSocket::readyRead, [this, connection, index] {
          m_arrivals[index] = "tcp " + Summary(connection->readAll());
        });
      }
    });
  }

  bool Listening() const {
    return m_udp.state() == QAbstractSocket::BoundState && m_tcp.isListening();
  }
  quint16 UdpPort() const { return m_udp.localPort(); }
  quint16 TcpPort() const { return m_tcp.serverPort(); }

  /// One line per datagram or connection: "udp ..." or "tcp ...", with the start of its bytes.
  QStringList Arrivals() const { return m_arrivals; }

 private:
  // Printable text stays readable (an HTTP request line); anything else shows as hex.
  static QString Summary(const QByteArray& bytes) {
    const QByteArray head = bytes.left(40);
    for (char c : head) {
      if ((c < 0x20 || c > 0x7e) && c != '\r' && c != '\n')
        return QString::fromLatin1(head.toHex());
    }
    return QString::fromLatin1(head).section("\r\n", 0, 0);
  }

  QUdpSocket m_udp;
  QTcpServer m_tcp;
  QStringList m_arrivals;
};

}  // namespace test
