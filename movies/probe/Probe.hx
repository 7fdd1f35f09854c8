import flash.display.MovieClip;
import flash.display.Sprite;
import flash.display.Stage;
import flash.events.Event;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;
import flash.external.ExternalInterface;
import flash.system.Capabilities;

/**
  Test partner movie for the host: exposes the game's callbacks, reports every call and input
  event back to the host, and runs scripted host calls and loads (see README.md beside this file).
**/
class Probe {
  static var kHostCallbacks = [
    "setAppPath", "useCheats", "setOptions", "checkFullScreen", "setWidth", "externalPause",
    "externalUnPause", "externalEscape", "externalExit", "rightclick"
  ];
  static inline var kScriptUrl = "probe-script.json";
  static inline var kBackground = 0x336699;

  var m_root:MovieClip;
  var m_stage:Stage;
  var m_view:LogView;
  var m_drawing:Drawing;
  var m_actions:Actions;
  var m_script = new Script();
  var m_scriptState = "loading";
  var m_registered = false;
  // Host calls that arrived before the script was read; their bound actions run once it is.
  var m_pending:Array<{name:String, args:Array<Dynamic>}> = [];

  /** The frames the movie has entered so far: its own clock, which stops while the engine
      does. **/
  public static var frames(default, null) = 0;

  static function main() {
    var root = flash.Lib.current;
    if (root.stage != null) {
      new Probe(root);
      return;
    }
    var onStage:Event->Void = null;
    onStage = function(_) {
      root.removeEventListener(Event.ADDED_TO_STAGE, onStage);
      new Probe(root);
    };
    root.addEventListener(Event.ADDED_TO_STAGE, onStage);
  }

  function new(root:MovieClip) {
    m_root = root;
    m_stage = root.stage;
    buildDisplay();
    m_root.addEventListener(Event.ENTER_FRAME, function(_) frames++);
    Host.log = log;
    m_actions = new Actions(log);
    listenForInput();

    var delay = flashVarDelay();
    if (delay == null) {
      register();
      loadScript(function() {
        if (m_script.registerDelayMs != null)
          log("registerDelayMs in the script has no effect without the registerDelayMs FlashVar");
      });
    } else {
      log("registration waits for the script, then " + delay + " ms unless the script says");
      loadScript(function() {
        var ms:Int = m_script.registerDelayMs != null ? m_script.registerDelayMs : delay;
        if (ms <= 0)
          register();
        else
          Delay.atLeast(ms, register);
      });
    }
  }

  function buildDisplay():Void {
    // A filled sprite far beyond the stage edges, so every click on the stage hits something
    // whatever the scale mode, and mouse events reach the stage listeners.
    var background = new Sprite();
    background.graphics.beginFill(kBackground);
    background.graphics.drawRect(-4096, -4096, 1366 + 8192, 768 + 8192);
    background.graphics.endFill();
    m_root.addChild(background);
    m_view = new LogView(1366, 768);
    m_root.addChild(m_view);
    m_drawing = new Drawing(m_root);
    updateStatus();
  }

  function listenForInput():Void {
    m_stage.addEventListener(KeyboardEvent.KEY_DOWN,
                             function(e:KeyboardEvent) input("keyDown", [e.keyCode]));
    m_stage.addEventListener(KeyboardEvent.KEY_UP,
                             function(e:KeyboardEvent) input("keyUp", [e.keyCode]));
    m_stage.addEventListener(MouseEvent.MOUSE_DOWN, function(e:MouseEvent) {
      m_stage.focus = m_stage;
      input("mouseDown", [e.stageX, e.stageY]);
    });
    m_stage.addEventListener(MouseEvent.MOUSE_UP,
                             function(e:MouseEvent) input("mouseUp", [e.stageX, e.stageY]));
    // Right-button events exist from player 11.2 on; the names keep older targets compiling.
    m_stage.addEventListener("rightMouseDown",
                             function(e:MouseEvent) input("rightMouseDown", [e.stageX, e.stageY]));
    m_stage.addEventListener("rightMouseUp",
                             function(e:MouseEvent) input("rightMouseUp", [e.stageX, e.stageY]));
    m_stage.focus = m_stage;
  }

  function input(kind:String, values:Array<Dynamic>):Void {
    log("input " + kind + " " + values.join(" "));
    var report:Array<Dynamic> = [kind];
    Host.call("probeInput", report.concat(values));
  }

  function register():Void {
    if (m_registered)
      return;
    if (!Host.available())
      log("! ExternalInterface is not available");
    for (name in kHostCallbacks)
      exposeHostCallback(name);
    Host.expose("probeEcho", function(args) {
      var out = Describe.all(args);
      log("probeEcho -> " + out.join(" "));
      return out;
    });
    Host.expose("probeReturn", function(args) {
      log("probeReturn " + Describe.all(args).join(" "));
      return args.length > 0 ? args[0] : Undefined.value;
    });
    Host.expose("probeCall", probeCall);
    Host.expose("probeRun", probeRun);
    Host.expose("probeBench", probeBench);
    // Neither logs: the log on screen would change the frame, and these tests need to be the
    // only ones that do.
    Host.expose("probeFrames", function(_) return frames);
    Host.expose("probeDraw", function(args) {
      var value:Dynamic = args[1];
      if (!Std.isOfType(args[0], String) || !Std.isOfType(value, Float))
        return "error: probeDraw needs a kind and a number";
      var error = m_drawing.draw(args[0], Std.int(value));
      return error == null ? "ok" : "error: " + error;
    });
    m_registered = true;
    updateStatus();
    log("callbacks registered");
    Host.call("probeReady", [
      Capabilities.version, Capabilities.playerType, m_stage.stageWidth, m_stage.stageHeight
    ]);
  }

  function exposeHostCallback(name:String):Void {
    Host.expose(name, function(args) {
      log(name + " <- " + Describe.all(args).join(" "));
      var report:Array<Dynamic> = [name];
      Host.call("probeReceived", report.concat(args));
      if (m_scriptState == "loading") {
        m_pending.push({name: name, args: args});
        log("  (bound actions wait for the script)");
      } else {
        runBound(name, args);
      }
      return Undefined.value;
    });
  }

  function runBound(name:String, args:Array<Dynamic>):Void {
    var actions = m_script.actionsFor(name);
    if (actions != null)
      m_actions.run(actions, args.length > 0 ? Describe.text(args[0]) : "");
  }

  // probeCall(name, args): the host call a test asks for, answered with what the host returned.
  function probeCall(args:Array<Dynamic>):Dynamic {
    var name:Dynamic = args[0];
    if (!Std.isOfType(name, String))
      return "error: probeCall needs a function name";
    var raw:Dynamic = args[1];
    var callArgs:Array<Dynamic> = raw == null ? [] : (Std.isOfType(raw, Array) ? raw : [raw]);
    var result = Host.call(name, callArgs);
    var text = Describe.value(result);
    log("probeCall " + name + " " + Describe.all(callArgs).join(" ") + " -> " + text);
    return text;
  }

  // probeBench(name, n): n host calls name(i) in a row, timed on the movie's own clock, so the
  // host can see what one call costs the movie. Logs once, not per call, to keep the loop bare.
  function probeBench(args:Array<Dynamic>):Dynamic {
    var name:Dynamic = args[0];
    if (!Std.isOfType(name, String))
      return "error: probeBench needs a function name";
    var n = Std.parseInt(Describe.text(args[1]));
    if (n == null || n < 0)
      return "error: probeBench needs a count >= 0";
    var start = flash.Lib.getTimer();
    for (i in 0...n)
      ExternalInterface.call(name, i);
    var elapsed = flash.Lib.getTimer() - start;
    log("probeBench " + name + " x" + n + " -> " + elapsed + " ms");
    return elapsed;
  }

  // probeRun(actions[, arg]): a JSON text (or the value itself) holding an action, a list of
  // actions or a whole script, whose "on" bindings then replace the loaded ones by name.
  function probeRun(args:Array<Dynamic>):Dynamic {
    var source:Dynamic = args[0];
    var arg:String = args.length > 1 ? Describe.text(args[1]) : "";
    log("probeRun " + Describe.text(source));
    var parsed:Dynamic = source;
    if (Std.isOfType(source, String)) {
      try {
        parsed = haxe.Json.parse(source);
      } catch (e:Dynamic) {
        log("! probeRun: invalid JSON: " + Describe.text(e));
        return "error: invalid JSON: " + Describe.text(e);
      }
    }
    if (isScript(parsed)) {
      var error = m_script.merge(parsed);
      if (error != null) {
        log("! probeRun: " + error);
        return "error: " + error;
      }
      var onStart:Dynamic = Reflect.field(parsed, "onStart");
      if (onStart != null)
        m_actions.run(onStart, arg);
    } else {
      m_actions.run(parsed, arg);
    }
    return "ok";
  }

  static function isScript(v:Dynamic):Bool {
    if (untyped __global__["flash.utils.getQualifiedClassName"](v) != "Object")
      return false;
    return Reflect.hasField(v, "on") || Reflect.hasField(v, "onStart")
      || Reflect.hasField(v, "registerDelayMs");
  }

  function loadScript(then:Void->Void):Void {
    m_script.load(kScriptUrl, function(error:String) {
      var status:String;
      var detail:String;
      if (error == null) {
        status = "loaded";
        detail = "";
      } else if (StringTools.startsWith(error, "missing: ")) {
        status = "missing";
        detail = error.substr("missing: ".length);
      } else {
        status = "invalid";
        detail = error.substr("invalid: ".length);
      }
      m_scriptState = status;
      updateStatus();
      log("script " + status + (detail == "" ? "" : ": " + detail));
      Host.call("probeScript", [status, detail]);
      if (m_script.onStart != null)
        m_actions.run(m_script.onStart, "");
      var pending = m_pending;
      m_pending = [];
      for (p in pending)
        runBound(p.name, p.args);
      then();
    });
  }

  function flashVarDelay():Null<Int> {
    var raw:Dynamic = null;
    try {
      raw = Reflect.field(m_root.loaderInfo.parameters, "registerDelayMs");
    } catch (e:Dynamic) {}
    if (raw == null)
      return null;
    var ms = Std.parseInt(Describe.text(raw));
    if (ms == null || ms < 0) {
      log("! FlashVar registerDelayMs is not a number >= 0: " + Describe.text(raw));
      return null;
    }
    return ms;
  }

  function updateStatus():Void {
    m_view.setStatus("vorn probe   callbacks: " + (m_registered ? "registered" : "waiting")
      + "   script: " + m_scriptState);
  }

  function log(line:String):Void {
    m_view.add(line);
  }
}
