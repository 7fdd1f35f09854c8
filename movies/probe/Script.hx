import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.SecurityErrorEvent;
import flash.net.URLLoader;
import flash.net.URLRequest;

/**
  The test script beside the movie:
  {"registerDelayMs": N, "onStart": [ACTION...], "on": {"<callback>": [ACTION...]}}.
  A missing file means no script; an unreadable one is logged and treated as missing.
**/
class Script {
  public var registerDelayMs(default, null):Null<Int>;
  public var onStart(default, null):Dynamic;
  var m_on:Dynamic = {};
  // Held so the loader is not collected while the file is read.
  var m_loader:URLLoader;

  public function new() {}

  /** The actions bound to a host callback name, or null. **/
  public function actionsFor(name:String):Dynamic {
    return Reflect.field(m_on, name);
  }

  /** Takes over registerDelayMs and the "on" bindings (by name); returns an error text or null. **/
  public function merge(json:Dynamic):String {
    if (untyped __global__["flash.utils.getQualifiedClassName"](json) != "Object")
      return "script must be a JSON object";
    var delay:Dynamic = Reflect.field(json, "registerDelayMs");
    if (delay != null) {
      if (!Std.isOfType(delay, Float) || delay < 0)
        return "registerDelayMs must be a number >= 0";
      registerDelayMs = Std.int(delay);
    }
    var on:Dynamic = Reflect.field(json, "on");
    if (on != null) {
      if (untyped __global__["flash.utils.getQualifiedClassName"](on) != "Object")
        return "on must be an object of action lists";
      for (k in Reflect.fields(on))
        Reflect.setField(m_on, k, Reflect.field(on, k));
    }
    return null;
  }

  /** Loads url; done(error) runs once, error null on success, "missing: ..." for no file. **/
  public function load(url:String, done:String->Void):Void {
    var loader = new URLLoader();
    m_loader = loader;
    var finished = false;
    var finish = function(error:String) {
      if (finished)
        return;
      finished = true;
      done(error);
    };
    loader.addEventListener(Event.COMPLETE, function(_) {
      var json:Dynamic = null;
      try {
        json = haxe.Json.parse(Describe.text(loader.data));
      } catch (e:Dynamic) {
        finish("invalid: " + Describe.text(e));
        return;
      }
      var error = merge(json);
      if (error == null)
        onStart = Reflect.field(json, "onStart");
      finish(error == null ? null : "invalid: " + error);
    });
    loader.addEventListener(IOErrorEvent.IO_ERROR,
                            function(e:IOErrorEvent) finish("missing: " + e.text));
    loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR,
                            function(e:SecurityErrorEvent) finish("missing: " + e.text));
    try {
      loader.load(new URLRequest(url));
    } catch (e:Dynamic) {
      finish("missing: " + Describe.text(e));
    }
  }
}
