#include "platform/flash/content_scheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineUrlRequestJob>

namespace flash {
namespace {

// `path` (absolute, any form) inside `folder`, both resolved to their real locations.
std::optional<QString> Confine(const QString& folder, const QString& path) {
  const QString root = QFileInfo(folder).canonicalFilePath();
  const QFileInfo target(QDir::cleanPath(path));
  const QString real = target.canonicalFilePath();  // empty when missing
  if (root.isEmpty() || real.isEmpty() || !target.isFile()) return std::nullopt;
  const QString prefix = root.endsWith('/') ? root : root + '/';
  if (!real.startsWith(prefix)) return std::nullopt;
  return real;
}

}  // namespace

std::optional<QString> ResolveContentPath(const ContentRoots& roots, const QString& urlPath) {
  // ".." segments are refused outright rather than resolved: nothing legitimate uses them.
  if (urlPath.contains(QChar(0)) || urlPath.split('/').contains("..")) return std::nullopt;

  static const QString kEngine = "/engine/";
  static const QString kFile = "/file/";
  if (urlPath.startsWith(kEngine)) {
    if (roots.engineFolder.isEmpty()) return std::nullopt;
    return Confine(roots.engineFolder, roots.engineFolder + '/' + urlPath.mid(kEngine.size()));
  }
  if (urlPath.startsWith(kFile)) {
    const QString local = '/' + urlPath.mid(kFile.size());
    for (const QString& folder : roots.allowedFolders) {
      if (auto real = Confine(folder, local)) return real;
    }
  }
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
  const QUrl url = job->requestUrl();
  if (url.host() != "app" || job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const auto path = ResolveContentPath(m_roots, url.path(QUrl::FullyDecoded));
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
