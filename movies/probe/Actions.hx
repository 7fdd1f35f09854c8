import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.SecurityErrorEvent;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.net.URLRequestMethod;
import flash.net.URLVariables;

/**
  Runs script actions: calls into the host, text loads, navigations, fscommands and delays. Actions come from JSON, so any
  field may be missing or of the wrong type; such an action is logged and skipped.
**/
class Actions {
  var m_log:String->Void;
  // URLLoaders in flight are kept here so nothing collects them before they report.
  var m_loaders:Array<URLLoader> = [];

  public function new(log:String->Void) {
    m_log = log;
  }

  /** Runs a list of actions (or a single action object), "$arg" replaced by arg and "$frames" by
      the frames entered so far everywhere. **/
  public function run(actions:Dynamic, arg:String):Void {
    var list = asList(actions);
    if (list == null) {
      m_log("! actions must be a list, got " + Describe.value(actions));
      return;
    }
    for (a in list)
      execute(substitute(a, arg == null ? "" : arg));
  }

  // Already substituted: nested "then" lists must not be substituted a second time, or an
  // argument that itself contains "$arg" would expand again.
  function executeAll(actions:Dynamic):Void {
    var list = asList(actions);
    if (list == null) {
      m_log("! then must be a list, got " + Describe.value(actions));
      return;
    }
    for (a in list)
      execute(a);
  }

  function execute(a:Dynamic):Void {
    if (!isObject(a)) {
      m_log("! not an action: " + Describe.value(a));
      return;
    }
    if (Reflect.hasField(a, "callThenLoad")) {
      var name = stringField(a, "callThenLoad");
      var url = stringField(a, "load");
      if (name == null || url == null) {
        m_log("! callThenLoad needs string callThenLoad and load: " + Describe.value(a));
        return;
      }
      var result = callHost(name, a);
      load(url);
      reportReturn(name, result, a);
    } else if (Reflect.hasField(a, "call")) {
      var name = stringField(a, "call");
      if (name == null) {
        m_log("! call needs a string name: " + Describe.value(a));
        return;
      }
      reportReturn(name, callHost(name, a), a);
    } else if (Reflect.hasField(a, "load")) {
      var url = stringField(a, "load");
      if (url == null) {
        m_log("! load needs a string url: " + Describe.value(a));
        return;
      }
      load(url);
    } else if (Reflect.hasField(a, "navigate")) {
      var url = stringField(a, "navigate");
      if (url == null) {
        m_log("! navigate needs a string url: " + Describe.value(a));
        return;
      }
      navigate(url, stringField(a, "window"), Reflect.field(a, "post"));
    } else if (Reflect.hasField(a, "fscommand")) {
      var command = stringField(a, "fscommand");
      var args = stringField(a, "args");
      if (command == null) {
        m_log("! fscommand needs a string command: " + Describe.value(a));
        return;
      }
      m_log("fscommand " + command + " " + args);
      flash.Lib.fscommand(command, args == null ? "" : args);
    } else if (Reflect.hasField(a, "delayMs")) {
      var ms:Dynamic = Reflect.field(a, "delayMs");
      if (!Std.isOfType(ms, Float) || ms < 0) {
        m_log("! delayMs needs a number >= 0: " + Describe.value(a));
        return;
      }
      var then:Dynamic = Reflect.field(a, "then");
      Delay.atLeast(Std.int(ms), function() executeAll(then));
    } else {
      m_log("! unknown action: " + Describe.value(a));
    }
  }

  function callHost(name:String, a:Dynamic):Dynamic {
    var raw:Dynamic = Reflect.field(a, "args");
    var args:Array<Dynamic> = raw == null ? [] : (Std.isOfType(raw, Array) ? raw : [raw]);
    var result = Host.call(name, args);
    m_log("call " + name + " " + Describe.all(args).join(" ") + " -> " + Describe.value(result));
    return result;
  }

  function reportReturn(name:String, result:Dynamic, a:Dynamic):Void {
    if (Reflect.field(a, "report") == true)
      Host.call("probeReturned", [name, Describe.value(result)]);
  }

  function load(url:String):Void {
    var loader = new URLLoader();
    m_loaders.push(loader);
    var done = function() m_loaders.remove(loader);
    loader.addEventListener(Event.COMPLETE, function(_) {
      done();
      var text:String = Describe.text(loader.data);
      m_log("loaded " + url + " (" + text.length + " chars)");
      Host.call("probeLoaded", [url, text]);
    });
    var fail = function(error:String) {
      done();
      m_log("load failed " + url + ": " + error);
      Host.call("probeLoadFailed", [url, error]);
    };
    loader.addEventListener(IOErrorEvent.IO_ERROR, function(e:IOErrorEvent) fail(e.text));
    loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR,
                            function(e:SecurityErrorEvent) fail(e.text));
    m_log("load " + url);
    try {
      loader.load(new URLRequest(url));
    } catch (e:Dynamic) {
      fail(Describe.text(e));
    }
  }

  // The player decides what a navigation does; the movie only asks for it.
  function navigate(url:String, window:String, post:Dynamic):Void {
    var request = new URLRequest(url);
    if (isObject(post)) {
      var vars = new URLVariables();
      for (k in Reflect.fields(post))
        Reflect.setField(vars, k, Reflect.field(post, k));
      request.method = URLRequestMethod.POST;
      request.data = vars;
    }
    m_log("navigate " + url + (window == null ? "" : " in " + window));
    try {
      flash.Lib.getURL(request, window);
    } catch (e:Dynamic) {
      m_log("navigate failed " + url + ": " + Describe.text(e));
    }
  }

  static function asList(v:Dynamic):Array<Dynamic> {
    if (Std.isOfType(v, Array))
      return v;
    if (isObject(v))
      return [v];
    return null;
  }

  static function isObject(v:Dynamic):Bool {
    return untyped __global__["flash.utils.getQualifiedClassName"](v) == "Object";
  }

  static function stringField(a:Dynamic, name:String):String {
    var v:Dynamic = Reflect.field(a, name);
    return Std.isOfType(v, String) ? v : null;
  }

  static function substitute(v:Dynamic, arg:String):Dynamic {
    if (Std.isOfType(v, String))
      return StringTools.replace(StringTools.replace(v, "$frames", "" + Probe.frames), "$arg", arg);
    if (Std.isOfType(v, Array)) {
      var src:Array<Dynamic> = v;
      return [for (item in src) substitute(item, arg)];
    }
    if (isObject(v)) {
      var out:Dynamic = {};
      for (k in Reflect.fields(v))
        Reflect.setField(out, k, substitute(Reflect.field(v, k), arg));
      return out;
    }
    return v;
  }
}
