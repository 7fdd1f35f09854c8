/**
  Waits at least the given wall-clock time. The engine's timers follow its own frame clock, which
  runs ahead after a stall (the first frames often are one), so a timer alone fired a 1000 ms
  wait after about 800 ms; a test measuring the wait from outside must not see it short.
**/
class Delay {
  public static function atLeast(ms:Int, fn:Void->Void):Void {
    var due = Date.now().getTime() + ms;
    var wait:Void->Void = null;
    wait = function() {
      var left = due - Date.now().getTime();
      if (left > 0)
        haxe.Timer.delay(wait, Std.int(Math.ceil(left)));
      else
        fn();
    };
    haxe.Timer.delay(wait, ms);
  }
}
