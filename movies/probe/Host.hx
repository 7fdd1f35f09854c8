import flash.external.ExternalInterface;

/**
  Calls into the host. Every call is guarded: the probe must keep running and logging when the
  external interface is missing or a host function throws, because that is what a test inspects.
**/
class Host {
  public static var log:String->Void = function(_) {};

  /** ExternalInterface.call(name, ...args); undefined when the call could not be made. **/
  public static function call(name:String, args:Array<Dynamic>):Dynamic {
    if (args == null)
      args = [];
    try {
      var ei:Dynamic = ExternalInterface;
      var callArgs:Array<Dynamic> = [name];
      return ei.call.apply(ei, callArgs.concat(args));
    } catch (e:Dynamic) {
      log("! call " + name + " failed: " + Describe.text(e));
      return Undefined.value;
    }
  }

  public static function available():Bool {
    try {
      return ExternalInterface.available;
    } catch (e:Dynamic) {
      return false;
    }
  }

  /** Registers fn for name; fn receives all arguments as one array. **/
  public static function expose(name:String, fn:Array<Dynamic>->Dynamic):Bool {
    var guarded = function(args:Array<Dynamic>):Dynamic {
      try {
        return fn(args);
      } catch (e:Dynamic) {
        log("! callback " + name + " threw: " + Describe.text(e));
        return Undefined.value;
      }
    };
    try {
      ExternalInterface.addCallback(name, Reflect.makeVarArgs(guarded));
      return true;
    } catch (e:Dynamic) {
      log("! addCallback " + name + " failed: " + Describe.text(e));
      return false;
    }
  }
}
