/**
  Turns any value that crossed the external interface into a stable text, so a test can see the
  AS3 type the engine produced as well as the value ("int(1)" and "Number(1)" must differ).
**/
class Describe {
  // Values from the host cannot be cyclic, but probeRun scripts and odd engines might be.
  static inline var kMaxDepth = 16;

  public static function value(v:Dynamic):String {
    return describe(v, 0);
  }

  public static function all(values:Array<Dynamic>):Array<String> {
    var out = new Array<String>();
    for (v in values)
      out.push(describe(v, 0));
    return out;
  }

  /** AS3's own String(v), so numbers read as the engine prints them (NaN, 1e+21). **/
  public static function text(v:Dynamic):String {
    return untyped __global__["String"](v);
  }

  static function describe(v:Dynamic, depth:Int):String {
    var cls:String = untyped __global__["flash.utils.getQualifiedClassName"](v);
    if (cls == "null")
      return "null";
    if (cls == "void")
      return "undefined";
    if (depth >= kMaxDepth)
      return cls + "(...)";
    if (cls == "Array") {
      var items = new Array<String>();
      var a:Array<Dynamic> = v;
      for (i in 0...a.length)
        items.push(describe(a[i], depth + 1));
      return "Array[" + items.join(",") + "]";
    }
    if (cls == "Object") {
      var keys = Reflect.fields(v);
      keys.sort(function(a:String, b:String) return a < b ? -1 : (a > b ? 1 : 0));
      var items = new Array<String>();
      for (k in keys)
        items.push(k + ":" + describe(untyped v[k], depth + 1));
      return "Object{" + items.join(",") + "}";
    }
    return cls + "(" + text(v) + ")";
  }
}
