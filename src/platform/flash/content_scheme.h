#pragma once

#include <QString>
#include <QStringList>
#include <QWebEngineUrlSchemeHandler>
#include <optional>

namespace flash {

/// The folders the engine page may read from, and how our scheme's paths map onto them:
///   /engine/<relative path>   a file of the engine folder
///   /file/<absolute path>     a file below one of the allowed folders (the movie's own
///                             folder and those the host allows), reached by file URLs
struct ContentRoots {
  QString engineFolder;
  QStringList allowedFolders;
};

/// Maps a decoded URL path of our scheme to the local file it names, or std::nullopt when it
/// names nothing or leaves its folder (through "..", a symbolic link or otherwise).
std::optional<QString> ResolveContentPath(const ContentRoots& roots, const QString& urlPath);

/// The MIME type we serve a file with.
QString ContentMimeType(const QString& fileName);

/// Serves our scheme from the roots; every other request fails. Denied and missing files
/// answer "not found" alike, so the movie cannot probe what exists outside its folders.
class ContentSchemeHandler final : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  explicit ContentSchemeHandler(QObject* parent = nullptr);

  ContentRoots& roots() { return m_roots; }
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  ContentRoots m_roots;
};

}  // namespace flash
