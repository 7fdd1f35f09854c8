#pragma once

#include <QString>
#include <memory>

#include "flashhost/engine/memory_reply.h"
#include "flashhost/iflashplayercontrolbase.h"
#include "flashhost/tcontentmanager.h"

class QWebEngineUrlRequestJob;

// How the engine reaches the content of movies played from memory. A control's movie from
// memory plays at our scheme's URL of its fake path, vorn://app/memory/ followed by the fake
// path with forward slashes (Z:/FromMemory/<marker>/<number>/<movie file name>), so its
// relative loads land below the same folder; the scheme hands each such request here with that
// fake path back, as the content manager parses it.
namespace flashhost {

/// The path below our scheme's memory folder at which the engine asks for `fakePath`: the fake
/// path with its backslashes turned into slashes, which ParseMemoryPath reads as it reads the
/// fake path itself.
QString MemoryMoviePath(const std::string& fakePath);

/// The local file or folder `text` names: a path (a relative one from the current directory) or
/// a file URL of this machine. Empty for any other address: nothing leaves the process.
QString LocalPathOf(const QString& text);

/// Answers the request `job` of `control`'s engine for `path` (a fake path, as the scheme
/// hands it over): the movie written into the stream of that path, or the control's events, or
/// a file that really lies in the control's base folder; anything else fails at once. Only
/// `control`'s own fake paths are served: a movie reaches no other control's content, nor a
/// destroyed one's. The reply that carries content from memory comes back, for the control to
/// drop when it goes; nullptr when the request was answered otherwise. GUI thread.
std::shared_ptr<MemoryReply> ServeMemoryRequest(TContentManager& manager,
                                                IFlashPlayerControlBase& control,
                                                QWebEngineUrlRequestJob* job, const QString& path);

}  // namespace flashhost
