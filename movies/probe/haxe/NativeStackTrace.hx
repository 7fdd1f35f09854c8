package haxe;

import haxe.CallStack.StackItem;

/**
  Replaces the standard library's version for this movie. That one formats
  Error.getStackTrace(), which release players (and the engine we run on) answer with null, so
  building any haxe.Exception failed with a null reference: every catch block and every
  `throw "text"` (haxe.Json does that on bad input) broke. Stacks are not needed here.
**/
@:dox(hide)
@:noCompletion
@:allow(haxe.Exception)
class NativeStackTrace {
  static public inline function saveStack(e:Any):Void {}

  static public inline function callStack():String {
    return "";
  }

  static public function exceptionStack():String {
    return "";
  }

  static public function toHaxe(native:String, skip:Int = 0):Array<StackItem> {
    return [];
  }

  static function normalize(stack:String, skipItems:Int = 0):String {
    return "";
  }
}
