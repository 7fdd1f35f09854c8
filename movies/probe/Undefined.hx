/**
  AS3 undefined as a value. A game's void callbacks answer undefined, not null, and the host must
  see the same from the probe.
**/
class Undefined {
  public static var value(get, never):Dynamic;

  static function get_value():Dynamic {
    return untyped __global__["undefined"];
  }
}
