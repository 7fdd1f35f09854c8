#include "platform/flash/content_scheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineUrlRequestJob>

namespace flash {
namespace {

// Whether `path` is `folder` or lies below it as written; links are not looked at.
bool IsOrLiesBelow(const QString& folder, const QString& path) {
  if (folder.isEmpty() || path.isEmpty()) return false;
  const QString root = QDir::cleanPath(folder);
  const QString cleaned = QDir::cleanPath(path);
  return cleaned == root || cleaned.startsWith(root.endsWith('/') ? root : root + '/');
}

// The confined folder that `path` enters on its way, links followed: the first one in which
// one of its leading parts really lies. Empty when it enters none.
QString ConfinedFolderOnTheWay(const QStringList& confinedFolders, const QString& path) {
  QStringList realFolders;
  for (const QString& folder : confinedFolders)
    realFolders << QFileInfo(folder).canonicalFilePath();
  QString leading;
  for (const QString& part : QDir::cleanPath(path).split('/', Qt::SkipEmptyParts)) {
    leading += '/' + part;
    const QString real = QFileInfo(leading).canonicalFilePath();
    for (qsizetype i = 0; i < realFolders.size(); ++i) {
      if (IsOrLiesBelow(realFolders[i], real)) return confinedFolders[i];
    }
  }
  return QString();
}

// The file at the absolute `path`: inside the confined folder it passes into, if any, with its
// links resolved; else below one of the trusted folders as written.
std::optional<QString> ServedFile(const ContentRoots& roots, const QStringList& trustedFolders,
                                  const QString& path) {
  const QString confined = ConfinedFolderOnTheWay(roots.confinedFolders, path);
  if (!confined.isEmpty()) return ConfinedFile(confined, path);
  for (const QString& folder : trustedFolders) {
    if (IsOrLiesBelow(folder, path) && QFileInfo(path).isFile()) return QDir::cleanPath(path);
  }
  return std::nullopt;
}

}  // namespace

std::optional<QString> ConfinedFile(const QString& folder, const QString& path) {
  const QString root = QFileInfo(folder).canonicalFilePath();
  const QFileInfo target(path);
  const QString real = target.canonicalFilePath();  // empty when missing
  if (root.isEmpty() || real.isEmpty() || !target.isFile() || !IsOrLiesBelow(root, real))
    return std::nullopt;
  return real;
}

std::optional<QString> ResolveContentUrl(const ContentRoots& roots, const QUrl& url) {
  if (url.host() != "app") return std::nullopt;
  const QString path = url.path(QUrl::FullyDecoded);
  // ".." segments are refused outright rather than resolved: nothing legitimate uses them,
  // and below a trusted folder they would lead out of it.
  if (path.contains(QChar(0)) || path.split('/').contains("..")) return std::nullopt;

  static const QString kEngine = "/engine/";
  static const QString kFile = "/file/";
  if (path.startsWith(kEngine) && !roots.engineFolder.isEmpty()) {
    return ServedFile(roots, {roots.engineFolder},
                      roots.engineFolder + '/' + path.mid(kEngine.size()));
  }
  if (path.startsWith(kFile))
    return ServedFile(roots, roots.installFolders, '/' + path.mid(kFile.size()));
  return std::nullopt;
}

QString ContentMimeType(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == "html") return "text/html";
  if (suffix == "js") return "text/javascript";
  if (suffix == "wasm") return "application/wasm";
  if (suffix == "json") return "application/json";
  if (suffix == "xml") return "text/xml";
  if (suffix == "txt") return "text/plain";
  if (suffix == "png") return "image/png";
  if (suffix == "jpg" || suffix == "jpeg") return "image/jpeg";
  if (suffix == "mp3") return "audio/mpeg";
  // The movie itself often has no ending at all; the engine sniffs its content.
  return "application/x-shockwave-flash";
}

ContentSchemeHandler::ContentSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

void ContentSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  static const QString kMemory = "/memory/";
  const QUrl& url = job->requestUrl();
  const QString requested = url.path(QUrl::FullyDecoded);
  if (url.host() == "app" && requested.startsWith(kMemory)) {
    if (m_memoryHandler)
      m_memoryHandler(job, requested.mid(kMemory.size()));
    else
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  const auto path = ResolveContentUrl(m_roots, url);
  if (!path) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* file = new QFile(*path, job);
  if (!file->open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  job->reply(ContentMimeType(*path).toUtf8(), file);
}

}  // namespace flash
