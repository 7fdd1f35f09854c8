import flash.display.GradientType;
import flash.display.Shape;
import flash.display.Sprite;
import flash.events.MouseEvent;
import flash.geom.Matrix;
import Levels.Board;

/** The lanterns of a board, centred on the design's middle; a click presses one. **/
class BoardView extends Sprite {
  public static inline var kCentreX = 683;
  public static inline var kCentreY = 400;
  static inline var kSpan = 460;

  public var cell(default, null):Float;

  var m_board:Board;
  var m_lanterns:Array<Shape> = [];
  // How lit each lantern looks, 0 to 1, easing towards its state.
  var m_glow:Array<Float> = [];
  var m_hint:Shape;
  var m_onPress:Int->Int->Void;

  public function new(board:Board, onPress:Int->Int->Void) {
    super();
    m_board = board;
    m_onPress = onPress;
    cell = Math.min(120, kSpan / board.size);
    var half = cell * board.size / 2;
    var tray = new Shape();
    tray.graphics.beginFill(0x0A0820, 0.55);
    tray.graphics.drawRoundRect(-half - 20, -half - 20, 2 * half + 40, 2 * half + 40, 30, 30);
    tray.graphics.endFill();
    addChild(tray);
    for (row in 0...board.size) {
      for (col in 0...board.size) {
        var s = new Shape();
        s.x = -half + (col + 0.5) * cell;
        s.y = -half + (row + 0.5) * cell;
        addChild(s);
        m_lanterns.push(s);
        m_glow.push(board.lit(row, col) ? 1 : 0);
        draw(s, m_glow[m_glow.length - 1]);
      }
    }
    m_hint = new Shape();
    m_hint.graphics.lineStyle(4, 0x7FE0FF);
    m_hint.graphics.drawCircle(0, 0, cell * 0.46);
    m_hint.visible = false;
    addChild(m_hint);
    x = kCentreX;
    y = kCentreY;
    buttonMode = true;
    addEventListener(MouseEvent.CLICK, function(e:MouseEvent) {
      var col = Math.floor((e.localX + half) / cell);
      var row = Math.floor((e.localY + half) / cell);
      if (row >= 0 && col >= 0 && row < board.size && col < board.size)
        m_onPress(row, col);
    });
  }

  public function showHint(row:Int, col:Int):Void {
    var half = cell * m_board.size / 2;
    m_hint.x = -half + (col + 0.5) * cell;
    m_hint.y = -half + (row + 0.5) * cell;
    m_hint.visible = true;
  }

  public function hideHint():Void {
    m_hint.visible = false;
  }

  /** Eases every lantern towards its state by `dt` seconds. **/
  public function step(dt:Float):Void {
    for (i in 0...m_lanterns.length) {
      var target = m_board.lit(Std.int(i / m_board.size), i % m_board.size) ? 1.0 : 0.0;
      var glow = m_glow[i];
      if (glow == target)
        continue;
      glow += (target > glow ? 1 : -1) * dt * 5;
      glow = glow < 0 ? 0 : (glow > 1 ? 1 : glow);
      m_glow[i] = glow;
      draw(m_lanterns[i], glow);
    }
  }

  function draw(s:Shape, glow:Float):Void {
    var r = cell * 0.36;
    var g = s.graphics;
    g.clear();
    // The hit area: the whole cell, so a press between lanterns still counts.
    g.beginFill(0x000000, 0.01);
    g.drawRect(-cell / 2, -cell / 2, cell, cell);
    g.endFill();
    if (glow > 0) {
      var halo = new Matrix();
      halo.createGradientBox(r * 3.2, r * 3.2, 0, -r * 1.6, -r * 1.6);
      g.beginGradientFill(GradientType.RADIAL, [0xFFC260, 0xFFC260], [0.45 * glow, 0], [0, 255],
        halo);
      g.drawCircle(0, 0, r * 1.6);
      g.endFill();
    }
    g.lineStyle(2, 0x2A1A10);
    g.moveTo(0, -r * 1.15);
    g.lineTo(0, -r * 0.95);
    g.lineStyle();
    var body = new Matrix();
    body.createGradientBox(r * 2, r * 2.2, 0, -r, -r * 1.1);
    g.beginGradientFill(GradientType.RADIAL, [mix(0x5A4A6A, 0xFFF1B0, glow),
      mix(0x2C2340, 0xF07A28, glow)], [1, 1], [0, 255], body);
    g.drawEllipse(-r, -r * 0.95, r * 2, r * 1.9);
    g.endFill();
    g.lineStyle(1.5, mix(0x1A1426, 0xA4471A, glow), 0.8);
    g.drawEllipse(-r * 0.45, -r * 0.95, r * 0.9, r * 1.9);
    g.lineStyle();
    g.beginFill(0x2A1A10);
    g.drawRect(-r * 0.45, -r * 1.05, r * 0.9, r * 0.16);
    g.drawRect(-r * 0.45, r * 0.9, r * 0.9, r * 0.16);
    g.endFill();
  }

  static function mix(a:Int, b:Int, t:Float):Int {
    var r = Std.int(((a >> 16) & 255) * (1 - t) + ((b >> 16) & 255) * t);
    var gr = Std.int(((a >> 8) & 255) * (1 - t) + ((b >> 8) & 255) * t);
    var bl = Std.int((a & 255) * (1 - t) + (b & 255) * t);
    return (r << 16) | (gr << 8) | bl;
  }
}
