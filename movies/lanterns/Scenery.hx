import flash.display.GradientType;
import flash.display.Shape;
import flash.display.Sprite;
import flash.geom.Matrix;

/**
  The night behind every screen: sky, moon, stars and hills, drawn far beyond the 1366 by 768
  design so that a wider or taller stage (full screen) never shows an edge; and paper lanterns
  drifting up, which stop while the game is paused.
**/
class Scenery extends Sprite {
  var m_drifting:Array<{shape:Shape, speed:Float, sway:Float, phase:Float, baseX:Float}> = [];
  var m_seed = 7;

  public function new() {
    super();
    mouseEnabled = false;
    mouseChildren = false;
    var sky = new Shape();
    var m = new Matrix();
    m.createGradientBox(1366, 768, Math.PI / 2, 0, 0);
    sky.graphics.beginGradientFill(GradientType.LINEAR, [0x0B1030, 0x241A52, 0x4A2D6B],
      [1, 1, 1], [0, 150, 255], m);
    sky.graphics.drawRect(-4096, -4096, 1366 + 8192, 768 + 8192);
    sky.graphics.endFill();
    addChild(sky);

    var stars = new Shape();
    for (i in 0...140) {
      var size = random() < 0.85 ? 1.2 : 2.2;
      stars.graphics.beginFill(0xFFFFFF, 0.4 + random() * 0.6);
      stars.graphics.drawCircle(-300 + random() * 1966, -200 + random() * 700, size);
      stars.graphics.endFill();
    }
    addChild(stars);

    var moon = new Shape();
    moon.graphics.beginFill(0xFFF4D6, 0.12);
    moon.graphics.drawCircle(1120, 130, 90);
    moon.graphics.endFill();
    moon.graphics.beginFill(0xFFF4D6);
    moon.graphics.drawCircle(1120, 130, 52);
    moon.graphics.endFill();
    moon.graphics.beginFill(0xE8DDBE);
    moon.graphics.drawCircle(1104, 118, 9);
    moon.graphics.drawCircle(1134, 148, 6);
    moon.graphics.endFill();
    addChild(moon);

    for (i in 0...9)
      addDrifting(random() * 900 + 100);

    hills(0x1A1436, 640, 70);
    hills(0x0E0B22, 690, 50);
  }

  /** Moves the drifting lanterns on by `dt` seconds. **/
  public function step(dt:Float):Void {
    for (d in m_drifting) {
      d.phase += dt;
      d.shape.y -= d.speed * dt;
      d.shape.x = d.baseX + Math.sin(d.phase * 0.8) * d.sway;
      if (d.shape.y < -120) {
        d.shape.y = 900 + random() * 200;
        d.baseX = -200 + random() * 1766;
      }
    }
  }

  function addDrifting(y:Float):Void {
    var s = new Shape();
    var scale = 0.5 + random() * 0.7;
    var g = s.graphics;
    g.beginFill(0xFFB347, 0.18);
    g.drawCircle(0, 0, 26 * scale);
    g.endFill();
    g.beginFill(0xFF9A3C, 0.9);
    g.drawRoundRect(-10 * scale, -14 * scale, 20 * scale, 28 * scale, 10 * scale, 10 * scale);
    g.endFill();
    g.beginFill(0xFFE2A0, 0.9);
    g.drawEllipse(-5 * scale, -6 * scale, 10 * scale, 14 * scale);
    g.endFill();
    var x = -200 + random() * 1766;
    s.x = x;
    s.y = y;
    addChild(s);
    m_drifting.push({shape: s, speed: 12 + random() * 18, sway: 10 + random() * 20,
      phase: random() * 6, baseX: x});
  }

  function hills(color:Int, top:Float, height:Float):Void {
    var s = new Shape();
    var g = s.graphics;
    g.beginFill(color);
    g.moveTo(-4096, top);
    var x = -600.0;
    g.lineTo(x, top);
    while (x < 2000) {
      var next = x + 160 + random() * 160;
      g.curveTo((x + next) / 2, top - height * (0.4 + random() * 0.6), next, top);
      x = next;
    }
    g.lineTo(1366 + 4096, top);
    g.lineTo(1366 + 4096, 768 + 4096);
    g.lineTo(-4096, 768 + 4096);
    g.endFill();
    addChild(s);
  }

  // The same night every time: a small generator of our own instead of Math.random.
  function random():Float {
    m_seed = Std.int((m_seed * 16807.0) % 2147483647.0);
    return m_seed / 2147483647.0;
  }
}
