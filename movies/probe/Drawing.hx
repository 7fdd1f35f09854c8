import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.DisplayObjectContainer;
import flash.display.Shape;
import flash.geom.ColorTransform;
import flash.geom.Rectangle;

/**
  Paints one area of the stage the way a test asks, each way reaching the screen by another path
  of the engine's renderer: a vector fill, the pixels of a bitmap, a colour transform, or only
  the position of a shape drawn once. Draws above everything else and logs nothing, so the
  frame changes only where the test changed it.
**/
class Drawing {
  public static inline var kLeft = 600;
  public static inline var kTop = 300;
  public static inline var kSize = 200;
  // The stripes that "offset" moves: offset 0 shows the first over the whole area, offset
  // -kSize the second.
  public static inline var kFirstStripe = 0xCC3300;
  public static inline var kSecondStripe = 0x0033CC;

  var m_shape = new Shape();
  var m_bitmap = new Bitmap(new BitmapData(kSize, kSize, false, 0));
  var m_tinted = new Shape();
  var m_stripes = new Shape();

  public function new(parent:DisplayObjectContainer) {
    m_tinted.graphics.beginFill(0xFFFFFF);
    m_tinted.graphics.drawRect(0, 0, kSize, kSize);
    m_tinted.graphics.endFill();
    m_stripes.graphics.beginFill(kFirstStripe);
    m_stripes.graphics.drawRect(0, 0, kSize, kSize);
    m_stripes.graphics.beginFill(kSecondStripe);
    m_stripes.graphics.drawRect(kSize, 0, kSize, kSize);
    m_stripes.graphics.endFill();
    // The area clips the stripes, so that what lies beside it never changes.
    var clip = new Shape();
    clip.graphics.beginFill(0);
    clip.graphics.drawRect(kLeft, kTop, kSize, kSize);
    clip.graphics.endFill();
    m_stripes.mask = clip;
    parent.addChild(clip);
    for (o in [m_shape, m_bitmap, m_tinted, m_stripes]) {
      o.x = kLeft;
      o.y = kTop;
      o.visible = false;
      parent.addChild(o);
    }
  }

  /** kind "shape", "bitmap" or "tint" with an RGB colour, or "offset" with pixels; an error
      text for anything else, else null. **/
  public function draw(kind:String, value:Int):String {
    m_shape.visible = kind == "shape";
    m_bitmap.visible = kind == "bitmap";
    m_tinted.visible = kind == "tint";
    m_stripes.visible = kind == "offset";
    switch (kind) {
      case "shape":
        m_shape.graphics.clear();
        m_shape.graphics.beginFill(value);
        m_shape.graphics.drawRect(0, 0, kSize, kSize);
        m_shape.graphics.endFill();
      case "bitmap":
        m_bitmap.bitmapData.fillRect(new Rectangle(0, 0, kSize, kSize), value);
      case "tint":
        m_tinted.transform.colorTransform =
          new ColorTransform(0, 0, 0, 1, (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, 0);
      case "offset":
        m_stripes.x = kLeft + value;
      default:
        return "unknown kind " + kind;
    }
    return null;
  }
}
