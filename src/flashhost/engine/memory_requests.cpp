/*
 * Answers the engine's requests under the memory scheme. It first checks that the fake path
 * belongs to the asking control. It then binds the path through the content manager with a binding
 * that can resolve only files confined to that control's base folder. The request is answered
 * either with the MemoryReply device, which carries content from memory, or with the file the
 * binding found.
 */
#include "flashhost/engine/memory_requests.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <memory>

#include "common/log.h"
#include "platform/flash/content_scheme.h"

namespace flashhost {
namespace {

constexpr vorn::LogChannel kLog{"flashhost"};

// What the system's bind of a control's base folder does on the engine: it finds a file that
// really lies in that folder, for the request to be answered with. Nothing else is bound.
class BaseFolderBinding final : public SystemBinding {
 public:
  explicit BaseFolderBinding(QString folder) : m_folder(std::move(folder)) {}

  HResult BindToStorage(const std::string& url) override {
    const QString path = LocalPathOf(QString::fromStdString(url));
    // A non-local base or request URL turns into an empty path here, so it is refused rather than
    // fetched.
    if (m_folder.isEmpty() || path.isEmpty()) return kMkENoStorage;
    const std::optional<QString> file = flash::ConfinedFile(m_folder, path);
    if (!file) return kMkENoStorage;
    m_file = *file;
    return kSOk;
  }

  /// The file the bind found; empty when it found none.
  const QString& file() const { return m_file; }

 private:
  QString m_folder;
  QString m_file;
};

}  // namespace

QString MemoryMoviePath(const std::string& fakePath) {
  // For example, "Z:\a\b.swf" becomes "Z:/a/b.swf"; nothing else changes.
  return QString::fromStdString(fakePath).replace('\\', '/');
}

QString LocalPathOf(const QString& text) {
  if (text.startsWith("file:", Qt::CaseInsensitive)) {
    const QUrl url(text);
    // A file URL naming any other host gives an empty path.
    const bool thisMachine = url.host().isEmpty() || url.host() == "localhost";
    return url.isLocalFile() && thisMachine ? url.toLocalFile() : QString();
  }
  // Any other scheme is refused; a plain relative path such as "a.swf" resolves against the
  // current directory.
  if (text.isEmpty() || text.contains("://")) return QString();
  return QFileInfo(text).absoluteFilePath();
}

std::shared_ptr<MemoryReply> ServeMemoryRequest(TContentManager& manager,
                                                IFlashPlayerControlBase& control,
                                                QWebEngineUrlRequestJob* job, const QString& path) {
  const std::string url = path.toStdString();
  std::int32_t number = 0;
  std::string rest;
  if (!TContentManager::ParseMemoryPath(url, &number, &rest) ||
      manager.FindControl(number) != &control) {
    kLog.Info("refused " + path + ": no path of this player's movies");
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return nullptr;
  }

  BaseFolderBinding base(LocalPathOf(QString::fromStdString(manager.GetControlBase(control))));
  auto reply = std::make_shared<MemoryReply>();
  const HResult bound = manager.BindContent(base, reply, url);
  // An asynchronous bind counts as success: its bytes reach the reply later through
  // OnDataAvailable.
  if (bound != kMkSAsynchronous && bound != kSOk) {
    kLog.Info("refused " + path + ": nobody answered");
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return nullptr;
  }
  const QByteArray mimeType = flash::ContentMimeType(QString::fromStdString(rest)).toUtf8();
  // No file was found, so the content comes from memory; the reply is returned so the control can
  // Drop it when it goes.
  if (base.file().isEmpty()) {
    kLog.Info("answering " + path + " from memory");
    job->reply(mimeType, reply->CreateDevice(job));
    return reply;
  }
  // Parented to the job, so the job deletes the file; nullptr follows because there is no memory
  // reply to drop.
  auto* file = new QFile(base.file(), job);
  if (!file->open(QIODevice::ReadOnly)) {
    kLog.Info("refused " + path + ": " + base.file() + " does not open");
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return nullptr;
  }
  kLog.Info("answering " + path + " from the base folder's " + base.file());
  job->reply(mimeType, file);
  return nullptr;
}

}  // namespace flashhost
