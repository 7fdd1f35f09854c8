import flash.external.ExternalInterface;

/**
  The game's side of the host: the callbacks the host calls and the one function, "command",
  through which the game asks for everything (saves, speech, full screen, exit). Without a host
  (the movie opened on its own) every call is a quiet no-op, so the game still plays.
**/
class HostLink {
  public static var available(default, null) = false;

  /** Registers `fn` under `name`; it gets the first argument as text ("" when there is none). **/
  public static function expose(name:String, fn:String->Void):Void {
    try {
      ExternalInterface.addCallback(name, function(?arg:Dynamic):Void {
        fn(arg == null ? "" : Std.string(arg));
      });
      available = true;
    } catch (e:Dynamic) {
      available = false;
    }
  }

  /** Saves `<data fileName="..." attributes>body</data>` as that file of the save folder. **/
  public static function save(fileName:String, attributes:String, body:String):Void {
    // The host recognises a save by its head: the root must be "data" and its file name must
    // come first, so it is written here and nowhere else.
    command('<data fileName="' + Xmlish.attr(fileName) + '"' + attributes + '>' + body + '</data>');
  }

  public static function delete(fileName:String):Void {
    command('<delete fileName="' + Xmlish.attr(fileName) + '"/>');
  }

  public static function speech(text:String):Void {
    command('<speech param="' + Xmlish.attr(text) + '"/>');
  }

  public static function fullScreen():Void {
    // "true": if the host cannot give the window back, it tells the player why.
    command('<fullscreen param="true"/>');
  }

  public static function beforeLoad():Void {
    command('<beforeLoad/>');
  }

  public static function music(level:Int):Void {
    command('<music level="' + level + '"/>');
  }

  public static function playSound(name:String):Void {
    command('<playSound fileName="sounds/' + Xmlish.attr(name) + '"/>');
  }

  public static function stopPlay():Void {
    command('<stopPlay/>');
  }

  public static function surveyUrl(url:String):Void {
    command('<setSurveyURL param="' + Xmlish.attr(url) + '"/>');
  }

  public static function exit():Void {
    command('<exit/>');
  }

  static function command(xml:String):Void {
    if (!available)
      return;
    try {
      ExternalInterface.call("command", xml);
    } catch (e:Dynamic) {}
  }
}
