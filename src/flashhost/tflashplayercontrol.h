#pragma once

#include <QIODevice>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flashhost/flash_forwards.h"
#include "flashhost/iflashplayercontrolbase.h"

namespace flash {
class FlashObject;
class RuffleFlashObject;
}  // namespace flash

namespace flashhost {

class EngineFlashAccess;
class MemoryReply;
class TContentManager;
class TFlashOCXCodeProvider;

/// The Flash hosting component's player control on the engine: a widget showing the Flash
/// object a code provider made, which plays movies that the program writes into a stream. Such
/// a movie plays at a fake path of its own; its requests for further files (its relative
/// loads) come to OnLoadExternalResourceEx, then to OnLoadExternalResource, then to the Base
/// folder, and fail at once when none answers.
///
/// The engine plays one movie at a time, on what the control knows as layer 0; the host has no
/// way to load a movie onto another layer of it, so the layer operations take layer 0 only.
///
/// The Flash object's properties and methods are the control's own (FlashForwards): the engine
/// presents a Flash newer than 8, so each one reaches it, and what the engine does not offer
/// (EngineFlashAccess lists it) is refused as an object refuses a call: getters give the value
/// last set, methods throw E_NOTIMPL. A control without a Flash object paints itself in the
/// system's window colour, and its forwards keep their values and do nothing.
/// GUI thread only, but for the streams it hands out.
class TFlashPlayerControl : public QWidget, public IFlashPlayerControlBase, public FlashForwards {
  Q_OBJECT
 public:
  /// `url`: the resource as the movie named it, relative to the movie's folder. What the
  /// handler writes into `stream` is the resource; nothing written answers nothing.
  using LoadExternalResourceHandler =
      std::function<void(TFlashPlayerControl& sender, const QString& url, QIODevice& stream)>;
  /// As above; a handler that sets `handled` answers the request. It may take the stream over
  /// (move it out), write the resource later, from any thread, and complete it by closing or
  /// destroying the stream; until then the movie waits for it. A stream left in place is
  /// completed when the handler returns.
  using LoadExternalResourceExHandler =
      std::function<void(TFlashPlayerControl& sender, const QString& url,
                         std::unique_ptr<QIODevice>& stream, bool& handled)>;

  /// A control without a Flash object, as a code provider without a module gives one too: it
  /// shows and plays nothing.
  /// `contentManager` (the component's) must outlive it.
  TFlashPlayerControl(QWidget* parent, TContentManager& contentManager);
  /// A control with a Flash object of `codeProvider` (the installed engine's), as start-up makes
  /// one; its movies from memory go through `contentManager`. Both must outlive the control.
  TFlashPlayerControl(QWidget* parent, TFlashOCXCodeProvider& codeProvider,
                      TContentManager& contentManager);
  /// Its fake paths fail from now on; the movies written for it that its engine never asked for
  /// are dropped, and so is what it still answers from memory: the streams that carry it take
  /// nothing more.
  ~TFlashPlayerControl() override;

  /// The Flash object the control shows; nullptr when the code provider made none.
  flash::FlashObject* FlashObject() const { return m_flash.get(); }

  /// Plays the movie `source` holds, read whole from its start (a sequential device from where
  /// it is). False when it cannot be read; the control then plays what it played.
  bool PlayStream(QIODevice& source);
  /// PlayStream onto `layer`; false for any layer but 0.
  bool PlayLayerStream(int layer, QIODevice& source);
  /// A stream to write a movie into. The control asks for the movie at once, its bytes reach
  /// the engine as they are written, and the movie is complete when the stream is closed or
  /// destroyed; the engine starts the movie once it is complete.
  std::unique_ptr<QIODevice> OpenMovieStream();
  /// OpenMovieStream onto `layer`; nullptr for any layer but 0.
  std::unique_ptr<QIODevice> OpenLayerStream(int layer);

  // Of the properties: Movie, the movie's path or URL (a movie from memory has its fake path
  // here); Base, the folder the resources of a movie from memory come from when no event
  // answered (a path or a file URL; only files that really lie inside it are served; empty:
  // the current directory).

  /// The Flash object's ready state changed: 0 loading, 4 complete (the engine has the whole
  /// movie before it starts).
  std::function<void(TFlashPlayerControl& sender, std::int32_t newState)> OnReadyStateChange;
  /// How much of the movie is loaded, in percent.
  std::function<void(TFlashPlayerControl& sender, std::int32_t percentDone)> OnProgress;
  /// The movie's fscommand.
  std::function<void(TFlashPlayerControl& sender, const QString& command, const QString& args)>
      OnFSCommand;
  /// The movie's ExternalInterface call, as invoke XML; SetReturnValue inside the handler gives
  /// the call its value.
  std::function<void(TFlashPlayerControl& sender, const QString& request)> OnFlashCall;
  LoadExternalResourceHandler OnLoadExternalResource;
  LoadExternalResourceExHandler OnLoadExternalResourceEx;

  // The content manager's way in.
  /// Sets Movie. A fake path plays the movie from memory; a local file (a path or a file URL)
  /// plays that file. Anything else shows no movie: the engine reads nothing from other places.
  HResult PutMovie(const std::string& url) override;
  /// The LoadMovie forward, whose failure this drops (FlashForwards::LoadMovie throws it).
  HResult LoadMovie(std::int32_t layer, const std::string& url) override;
  /// Base.
  HResult GetBase(std::string* base) override;
  HResult CallOnLoadExternalResource(const std::string& url,
                                     std::vector<std::uint8_t>* bytes) override;
  HResult CallOnLoadExternalResourceEx(const std::string& url,
                                       std::unique_ptr<TContentProviderStream>* stream,
                                       bool* handled) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool PlayFromStream(bool useLayer, int layer, QIODevice& source);
  // Shows `url` on the engine: the movie from memory of a fake path, or a local file.
  void PlayMovieOnEngine(const std::string& url);
  // Drops the movie from memory that the control played last, when its engine never asked.
  void DropUnrequestedMovie();

  TContentManager& m_contentManager;
  std::unique_ptr<flash::FlashObject> m_flash;
  flash::RuffleFlashObject* m_engine = nullptr;  // m_flash, when it is the engine's own
  std::unique_ptr<EngineFlashAccess> m_access;   // over m_engine
  std::string m_memoryMovie;  // the fake path of the movie from memory playing, if one is
  // What the control answers from memory and its engine may still wait for.
  std::vector<std::weak_ptr<MemoryReply>> m_replies;
};

}  // namespace flashhost
