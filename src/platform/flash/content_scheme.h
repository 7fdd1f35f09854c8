#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <functional>
#include <optional>

namespace flash {

/// The folders the engine page may read from, and how our scheme's paths map onto them:
///   /engine/<relative path>   a file of the engine folder
///   /file/<absolute path>     a file below one of the install folders or the confined
///                             folders, reached by file URLs
///   /memory/<path>            content the host answers itself (the scheme handler's memory
///                             handler), such as a movie played from memory and its resources
///
/// The install's own folders (the engine folder, the movie's folder) are trusted as
/// installed: whoever installed the game wrote them, and a packaged game may well be links
/// into a shared folder, so a path below one is served wherever its links lead. A confined
/// folder (the save folder, which other users may write to when it is shared) serves only
/// files that really lie inside it, and so does every path that passes into one on its way.
struct ContentRoots {
  QString engineFolder;
  QStringList installFolders;   // the movie's own folder
  QStringList confinedFolders;  // the other folders the host allows (the save folder)
};

/// The local file a request URL of our scheme names, or std::nullopt when it names nothing
/// or leaves its folder ("..", an encoded "..", NUL, or a link out of a confined folder).
std::optional<QString> ResolveContentUrl(const ContentRoots& roots, const QUrl& url);

/// The file at `path` when it really lies inside `folder`, links resolved on both sides, "."
/// and ".." too; std::nullopt when it is missing, is no file, or lies anywhere else.
std::optional<QString> ConfinedFile(const QString& folder, const QString& path);

/// The MIME type we serve a file with.
QString ContentMimeType(const QString& fileName);

/// Answers one GET request below /memory/: `path` is what follows "/memory/" in the URL's
/// path, decoded. It replies to or fails the job, at once or later on the GUI thread.
using MemoryRequestHandler = std::function<void(QWebEngineUrlRequestJob* job, const QString& path)>;

/// Serves our scheme from the roots and the memory handler; every other request fails. Denied
/// and missing files answer "not found" alike, so the movie cannot probe what exists outside
/// its folders.
class ContentSchemeHandler final : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  explicit ContentSchemeHandler(QObject* parent = nullptr);

  ContentRoots& roots() { return m_roots; }
  /// Without one, every request below /memory/ fails.
  void setMemoryHandler(MemoryRequestHandler handler) { m_memoryHandler = std::move(handler); }
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  ContentRoots m_roots;
  MemoryRequestHandler m_memoryHandler;
};

}  // namespace flash
